// What the fuzz targets share: a check that stops the run when an invariant
// breaks, and a UserIO that never sleeps, so that every input runs at full
// speed, time-outs and recovery pauses included.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cable/userio.h"

// Aborts with the broken condition: libFuzzer keeps the input as a crash, and
// the corpus replay fails its test.
#define FUZZ_REQUIRE(cond)                                                                         \
    ((cond) ? static_cast<void>(0) : ::srs::fuzz::Broken(#cond, __FILE__, __LINE__))

namespace srs::fuzz {

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

struct Message {
    std::string text;
    Icon icon;
};

class QuietIO final : public UserIO {
public:
    void ShowMessage(const std::string& text, const std::string& /*title*/, Icon icon,
                     const std::string& /*detail*/) override {
        messages.push_back({text, icon});
    }
    void Pause(unsigned ms) override { pausedMs += ms; }
    void Trace(const std::string& line) override {
        if (keepTrace) trace.push_back(line);
    }
    void SetFaultCount(const std::string& caption) override {
        count = caption;
        ++countsSet;
    }
    void AppendReport(const std::string& /*line*/) override { ++reportLines; }
    void SetCableButtonsEnabled(bool enabled) override { buttonsEnabled = enabled; }
    void SetFlashRange(int maximum) override { flashMax = maximum; }
    void SetFlashPosition(int position) override { flashPosition = position; }
    void SetWaitPosition(int position) override { waitPosition = position; }

    bool keepTrace = false;
    std::vector<Message> messages;
    std::vector<std::string> trace;
    unsigned long long pausedMs = 0;
    std::string count;
    int countsSet = 0;
    int reportLines = 0;
    bool buttonsEnabled = true;
    int flashMax = -1, flashPosition = -1, waitPosition = -1;
};

} // namespace srs::fuzz
