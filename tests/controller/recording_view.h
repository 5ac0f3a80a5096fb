// SPDX-License-Identifier: GPL-3.0-or-later
// A MainView that draws nothing and remembers what it was told, in order.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "controller/view.h"

namespace srs::test {

class RecordingView final : public MainView {
public:
    // One event per call but Pump:
    //   msg:TEXT  caption:TEXT  clear  line:TEXT  count:TEXT  id:TEXT
    //   models:N  file:TEXT  buttons:on|off  bar:P/M  save:on|off  repaint
    //   wait shown  wait:N  wait hidden  hold  release  outside:normal N|error|none  language
    void ShowMessage(const Message& m) override {
        messages.push_back(m);
        Add("msg:" + m.text);
    }
    void SetCaption(const std::string& c) override {
        caption = c;
        Add("caption:" + c);
    }
    void ShowLanguage() override { Add("language"); }
    void ClearReport() override {
        report.clear();
        Add("clear");
    }
    void AppendReportLine(const std::string& line) override {
        report.push_back(line);
        Add("line:" + line);
    }
    void SetFaultCount(const std::string& c) override {
        count = c;
        Add("count:" + c);
    }
    void SetFaultCountHint(const std::string& h) override {
        countHint = h;
        Add("hint:" + h);
    }
    void SetUnitId(const std::string& text) override {
        unitId = text;
        Add("id:" + text);
    }
    void SetModelItems(const std::vector<std::string>& m) override {
        models = m;
        Add("models:" + std::to_string(m.size()));
    }
    void SetFirmwareFileText(const std::string& text) override {
        fileBox = text;
        Add("file:" + text);
    }
    void SetCableButtonsEnabled(bool enabled) override {
        Add(enabled ? "buttons:on" : "buttons:off");
    }
    void SetFlashProgress(int position, int maximum) override {
        Add("bar:" + std::to_string(position) + "/" + std::to_string(maximum));
    }
    void SetReportActionsEnabled(bool enabled) override {
        saveEnabled = enabled;
        Add(enabled ? "save:on" : "save:off");
    }
    void RepaintMain() override { Add("repaint"); }
    void ShowWait() override { Add("wait shown"); }
    void SetWaitProgress(int position) override { Add("wait:" + std::to_string(position)); }
    void HideWait() override { Add("wait hidden"); }
    void HoldInput(bool hold) override { Add(hold ? "hold" : "release"); }
    void Pump() override {
        ++pumps;
        if (onPump) onPump();
    }
    void SetOutsideProgress(OutsideProgress state, int percent) override {
        Add(state == OutsideProgress::Normal  ? "outside:normal " + std::to_string(percent)
            : state == OutsideProgress::Error ? "outside:error"
                                              : "outside:none");
    }

    // The events that start with one of the prefixes, joined by spaces.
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
    void Clear() {
        events.clear();
        messages.clear();
    }

    std::vector<std::string> events;
    std::vector<Message> messages;
    std::string caption, count = "(unset)", countHint, unitId = "(unset)", fileBox;
    std::vector<std::string> report, models;
    bool saveEnabled = false;
    int pumps = 0;
    std::function<void()> onPump;

private:
    void Add(std::string e) { events.push_back(std::move(e)); }
};

} // namespace srs::test
