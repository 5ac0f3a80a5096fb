// A UserIO that remembers everything the core told the user, in order.
#pragma once

#include <string>
#include <vector>

#include "cable/userio.h"
#include "rs232/timing.h"

namespace srs::test {

struct Message {
    std::string text, title;
    Icon icon;
    std::string detail;
};

class RecordingIO : public UserIO {
public:
    // With realTime false, pauses are only recorded: exchanges run at full speed.
    explicit RecordingIO(bool realTime = true) : realTime_(realTime) {}

    void ShowMessage(const std::string& text, const std::string& title, Icon icon,
                     const std::string& detail) override {
        messages.push_back({text, title, icon, detail});
        events.push_back("message " + text);
    }
    void Pause(unsigned ms) override {
        pauses.push_back(ms);
        if (realTime_) rs232::SleepMs(ms);
    }
    void Trace(const std::string& line) override { trace.push_back(line); }
    void SetUnitId(const std::string& text) override {
        unitId = text;
        events.push_back("unitid " + text);
    }
    void ClearReport() override { report.clear(); }
    void AppendReport(const std::string& line) override { report.push_back(line); }
    void SetFaultCount(const std::string& caption) override { count = caption; }
    void SetCableButtonsEnabled(bool enabled) override {
        events.push_back(enabled ? "buttons on" : "buttons off");
    }
    void SetFlashRange(int maximum) override {
        flashMax = maximum;
        events.push_back("range " + std::to_string(maximum));
    }
    void SetFlashPosition(int position) override {
        flashPositions.push_back(position);
        flashPosition = position;
    }
    void RepaintMain() override { ++repaints; }
    void ShowWait() override {
        waitShown = true;
        events.push_back("wait shown");
    }
    void SetWaitPosition(int position) override { waitPositions.push_back(position); }
    void HideWait() override {
        waitShown = false;
        events.push_back("wait hidden");
    }

    std::vector<Message> messages;
    std::vector<std::string> events;
    std::vector<unsigned> pauses;
    std::vector<std::string> trace;
    std::string unitId = "(unchanged)";
    std::vector<std::string> report;
    std::string count = "(unchanged)";
    int flashMax = -1, flashPosition = -1;
    std::vector<int> flashPositions;
    int repaints = 0;
    bool waitShown = false;
    std::vector<int> waitPositions;

private:
    bool realTime_;
};

} // namespace srs::test
