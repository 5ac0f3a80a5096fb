// A UserIO for the update's tests: remembers what the user would have seen,
// in order, and every pause asked for.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "cable/userio.h"
#include "rs232/timing.h"

namespace srs::test {

struct Shown {
    std::string text, title;
    Icon icon;
    std::string detail;
};

class RecordingUI final : public UserIO {
public:
    // With realTime false pauses are only recorded. A timeline, when given,
    // also receives the pauses (except the 3 ms byte pacing) and repaints, so
    // that a scripted line can interleave its own events.
    explicit RecordingUI(bool realTime, std::vector<std::string>* timeline = nullptr)
        : realTime_(realTime), timeline_(timeline) {}

    void ShowMessage(const std::string& text, const std::string& title, Icon icon,
                     const std::string& detail) override {
        messages.push_back({text, title, icon, detail});
        events.push_back("msg:" + text);
    }
    void Pause(unsigned ms) override {
        pauses.push_back(ms);
        if (timeline_ != nullptr && ms != BytePacingMs) timeline_->push_back(std::to_string(ms));
        if (realTime_) rs232::SleepMs(ms);
    }
    void SetCableButtonsEnabled(bool enabled) override { events.push_back(enabled ? "on" : "off"); }
    void SetFlashRange(int maximum) override { events.push_back("=" + std::to_string(maximum)); }
    void SetFlashPosition(int position) override {
        events.push_back("p" + std::to_string(position));
    }
    void RepaintMain() override {
        events.push_back("R");
        if (timeline_ != nullptr) timeline_->push_back("R");
    }

    // The events starting with one of the prefixes, joined by spaces.
    std::string Events(std::initializer_list<const char*> prefixes) const {
        std::string out;
        for (const auto& e : events)
            for (const char* p : prefixes)
                if (e.rfind(p, 0) == 0) {
                    out += (out.empty() ? "" : " ") + e;
                    break;
                }
        return out;
    }
    // Range "=N", positions "pN" and repaints "R".
    std::string Progress() const { return Events({"=", "p", "R"}); }

    // Pauses other than the byte pacing, joined by spaces.
    std::string Pauses() const {
        std::string out;
        for (const unsigned ms : pauses)
            if (ms != BytePacingMs) out += (out.empty() ? "" : " ") + std::to_string(ms);
        return out;
    }

    static constexpr unsigned BytePacingMs = 3;

    std::vector<Shown> messages;
    std::vector<std::string> events; // messages, buttons, progress, repaints
    std::vector<unsigned> pauses;

private:
    bool realTime_;
    std::vector<std::string>* timeline_;
};

} // namespace srs::test
