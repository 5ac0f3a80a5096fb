// SPDX-License-Identifier: GPL-3.0-or-later
// A UserIO that remembers what the core showed the user, in order, and every
// pause it asked for: for the tests, the fuzz targets and the benchmark.
// Header-only, so that a program may use it without srsdiag-sim.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "faults/fault_io.h"
#include "rs232/timing.h"
#include "support/protocol_timing.h"
#include "update/update_io.h"

namespace srs::test {

struct Message {
    std::string text, title;
    Icon icon;
    std::string detail;
};

struct RecordingOptions {
    // Pauses are waited out on the clock; otherwise they are only recorded,
    // and exchanges run at full speed.
    bool realTime = true;
    // Keeps the frame trace; a fuzz target that runs millions of inputs
    // does without.
    bool keepTrace = true;
    // When given, also receives every pause but the byte pacing, and "R" for
    // every repaint, so that a scripted line can interleave its own events.
    std::vector<std::string>* timeline = nullptr;
};

// What every procedure of the core reports through: the exchange's part, the
// fault read's and the update's.
class ProcedureIO : public FaultReadIO, public UpdateIO {};

class RecordingIO : public ProcedureIO {
public:
    using Options = RecordingOptions;

    RecordingIO() = default;
    explicit RecordingIO(Options options) : options_(options) {}

    // Every call but Pause, Trace and KeepAlive adds one event:
    //   msg:TEXT  id:TEXT  clear  line:TEXT  count:TEXT   messages, main window
    //   on  off                                           the cable buttons
    //   =N  pN  R                                         flash bar range, position; repaint
    //   wait shown  wN  wait hidden                       the wait window
    void ShowMessage(const std::string& text, const std::string& title, Icon icon,
                     const std::string& detail) override {
        messages.push_back({text, title, icon, detail});
        events.push_back("msg:" + text);
    }
    void Pause(unsigned ms) override {
        pauses.push_back(ms);
        if (options_.timeline != nullptr && ms != timing::BytePauseMs)
            options_.timeline->push_back(std::to_string(ms));
        if (options_.realTime) rs232::SleepMs(ms);
    }
    void Trace(const std::string& line) override {
        if (options_.keepTrace) trace.push_back(line);
    }
    void SetUnitId(const std::string& text) override {
        unitId = text;
        events.push_back("id:" + text);
    }
    void ClearReport() override {
        report.clear();
        events.push_back("clear");
    }
    void AppendReport(const std::string& line) override {
        report.push_back(line);
        events.push_back("line:" + line);
    }
    void SetFaultCount(const std::string& caption) override {
        count = caption;
        events.push_back("count:" + caption);
    }
    // "off" while the update holds the cable, "on" once it let it go.
    void UpdateHoldsCable(bool holds) override {
        buttonsEnabled = !holds;
        events.push_back(holds ? "off" : "on");
    }
    void SetFlashRange(int maximum) override {
        flashMax = maximum;
        events.push_back("=" + std::to_string(maximum));
    }
    void SetFlashPosition(int position) override {
        flashPosition = position;
        events.push_back("p" + std::to_string(position));
    }
    // "R": a point where a window paints at once, the one and the other.
    void RecoveryAttemptFailed() override { Repaint(); }
    void UpdateProgressed() override { Repaint(); }
    void Repaint() {
        events.push_back("R");
        if (options_.timeline != nullptr) options_.timeline->push_back("R");
    }
    void ShowWait() override {
        waitShown = true;
        events.push_back("wait shown");
    }
    void SetWaitPosition(int position) override {
        waitPositions.push_back(position);
        events.push_back("w" + std::to_string(position));
    }
    void HideWait() override {
        waitShown = false;
        events.push_back("wait hidden");
    }

    // The events that start with one of the prefixes, joined by spaces.
    std::string Events(std::initializer_list<const char*> prefixes) const {
        std::string out;
        for (const auto& e : events)
            if (Matches(e, prefixes)) out += (out.empty() ? "" : " ") + e;
        return out;
    }
    // How many events start with one of the prefixes.
    std::size_t Calls(std::initializer_list<const char*> prefixes) const {
        std::size_t n = 0;
        for (const auto& e : events)
            if (Matches(e, prefixes)) ++n;
        return n;
    }
    // The flash bar's range, positions and the repaints.
    std::string Progress() const { return Events({"=", "p", "R"}); }

    // Pauses other than the byte pacing, joined by spaces.
    std::string Pauses() const {
        std::string out;
        for (const unsigned ms : pauses)
            if (ms != timing::BytePauseMs) out += (out.empty() ? "" : " ") + std::to_string(ms);
        return out;
    }

    std::vector<Message> messages;
    std::vector<std::string> events;
    std::vector<unsigned> pauses;
    std::vector<std::string> trace;
    // What the main window shows; "(unchanged)" until the core sets it.
    std::string unitId = "(unchanged)";
    std::vector<std::string> report;
    std::string count = "(unchanged)";
    bool buttonsEnabled = true;
    int flashMax = -1, flashPosition = -1;
    bool waitShown = false;
    std::vector<int> waitPositions;

private:
    static bool Matches(const std::string& event, std::initializer_list<const char*> prefixes) {
        for (const char* p : prefixes)
            if (event.rfind(p, 0) == 0) return true;
        return false;
    }

    Options options_;
};

} // namespace srs::test
