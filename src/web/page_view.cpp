// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/page_view.h"

#include "controller/layout.h"
#include "web/bridge.h"
#include "web/layout_json.h"

namespace srs::web {

namespace {

namespace names = layout::names;

const char* IconName(Icon icon) {
    switch (icon) {
    case Icon::Error:
        return "error";
    case Icon::Warning:
        return "warning";
    case Icon::Information:
        break;
    }
    return "information";
}

void SetText(std::string_view control, const std::string& text) {
    Post({{"ui", "text"}, {"id", control}, {"text", text}});
}

void SetProgress(std::string_view control, int position, int maximum) {
    Post({{"ui", "progress"}, {"id", control}, {"position", position}, {"maximum", maximum}});
}

} // namespace

void PageView::ShowMessage(const Message& m) {
    Ask({{"ui", "message"},
         {"title", m.title},
         {"icon", IconName(m.icon)},
         {"text", m.text},
         {"detail", m.detail}});
}

void PageView::SetCaption(const std::string& caption) {
    Post({{"ui", "caption"}, {"text", caption}});
}

void PageView::ShowLanguage() {
    Json m = LanguageTexts();
    m["ui"] = "language";
    Post(m);
}

void PageView::ClearReport() {
    Post({{"ui", "clear"}, {"id", names::Report}});
}

void PageView::AppendReportLine(const std::string& line) {
    Post({{"ui", "line"}, {"id", names::Report}, {"text", line}});
}

void PageView::SetFaultCount(const std::string& caption) {
    SetText(names::Count, caption);
}

void PageView::SetFaultCountHint(const std::string& hint) {
    Post({{"ui", "hint"}, {"id", names::Count}, {"text", hint}});
}

void PageView::SetUnitId(const std::string& text) {
    SetText(names::UnitId, text);
}

void PageView::SetModelItems(const std::vector<std::string>& models) {
    Post({{"ui", "items"}, {"id", names::Model}, {"items", models}});
}

void PageView::SetFirmwareFileText(const std::string& text) {
    SetText(names::RomFile, text);
}

void PageView::SetCableButtonsEnabled(bool enabled) {
    Post({{"ui", "enable"},
          {"ids", {names::ReadId, names::OpenFile, names::Flash}},
          {"enabled", enabled}});
}

void PageView::SetFlashProgress(int position, int maximum) {
    SetProgress(names::FlashProgress, position, maximum);
}

void PageView::SetReportActionsEnabled(bool enabled) {
    Post({{"ui", "report-actions"}, {"enabled", enabled}});
}

void PageView::ShowWait() {
    Post({{"ui", "wait"}, {"shown", true}});
}

void PageView::SetWaitProgress(int position) {
    SetProgress(names::WaitProgress, position, layout::ProgressMax);
}

void PageView::HideWait() {
    Post({{"ui", "wait"}, {"shown", false}});
}

void PageView::HoldInput(bool hold) {
    Post({{"ui", "hold"}, {"hold", hold}});
}

} // namespace srs::web
