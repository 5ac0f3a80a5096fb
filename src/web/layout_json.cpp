// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/layout_json.h"

#include "base/i18n.h"
#include "controller/layout.h"
#include "controller/port_menu.h"
#include "faults/catalogue.h"
#include "rs232/web_serial.h"

namespace srs::web {

namespace {

using Json = nlohmann::json;

const char* KindName(layout::Kind kind) {
    switch (kind) {
    case layout::Kind::Memo:
        return "Memo";
    case layout::Kind::Button:
        return "Button";
    case layout::Kind::GroupBox:
        return "GroupBox";
    case layout::Kind::Label:
        return "Label";
    case layout::Kind::Edit:
        return "Edit";
    case layout::Kind::ComboBox:
        return "ComboBox";
    case layout::Kind::ProgressBar:
        break;
    }
    return "ProgressBar";
}

Json FaceOf(layout::Face face) {
    const bool bold = face == layout::Face::WindowBold || face == layout::Face::TahomaBold;
    const bool tahoma = face == layout::Face::Tahoma || face == layout::Face::TahomaBold;
    return {{"family", tahoma ? layout::TahomaFamily : layout::WindowFamily}, {"bold", bold}};
}

Json FrameOf(const layout::Frame& f) {
    std::vector<std::string> chain;
    for (const layout::Control* c : layout::TabChain(f))
        chain.emplace_back(c->name);
    return {{"name", f.name},
            {"caption", f.caption},
            {"width", f.clientWidth},
            {"height", f.clientHeight},
            {"tabChain", chain}};
}

template <std::size_t N> void AddControls(const std::array<layout::Control, N>& table, Json& out) {
    for (const auto& c : table)
        out.push_back({{"name", c.name},
                       {"kind", KindName(c.kind)},
                       {"parent", c.parent},
                       {"left", c.left},
                       {"top", c.top},
                       {"width", c.width},
                       {"height", c.height},
                       {"text", c.text},
                       {"face", FaceOf(c.face)},
                       {"hint", c.hint}});
}

} // namespace

Json Texts() {
    return {
        {"portMenu", tr(PortMenuTitle)},
        {"languageMenu", tr(LanguageMenuTitle)},
        {"about", tr(AboutMenuTitle)},
        // TRANSLATORS: The page's message box: what opens the detail below the message.
        {"details", tr("Show Details...")},
        // TRANSLATORS: The page's message box: the button that closes it.
        {"ok", tr("OK")},
        // TRANSLATORS: The page's save dialog: the field with the name the download gets.
        {"fileName", tr("File name:")},
        // TRANSLATORS: The page's save dialog: the list of the file's types.
        {"fileType", tr("Save as type:")},
        // TRANSLATORS: The page's save dialog: its button that saves.
        {"save", tr("Save")},
        // TRANSLATORS: The page's save dialog: its button that saves nothing.
        {"cancel", tr("Cancel")},
        // TRANSLATORS: The page's Cable port menu: the browser's own list of serial ports opens.
        {"requestPort", tr("USB serial port...")},
        // TRANSLATORS: The page's Cable port menu on Android: the browser's own list of Bluetooth
        // serial adapters (and the USB ones it drives itself) opens.
        {"requestBluetooth", tr("Bluetooth serial port...")},
        // TRANSLATORS: The page's Cable port menu, in a browser without Web Serial.
        {"noWebSerial",
         tr("USB serial port: a real cable needs Chrome, Edge or Opera on a desktop")},
        {"noWebSerialNotice", tr(rs232::NoWebSerialText)},
        // TRANSLATORS: The page: the hint of the button that closes the line above its window.
        {"close", tr("Close")},
        // TRANSLATORS: The page on a phone, in a line above its window: what stops an update
        // there, and what to do then. "No communication !" is the program's own message.
        {"phoneNotice",
         tr("On a phone, keep this page in front and the screen on while an update runs: a "
            "call, the power button or another app stops the page, and the update then ends "
            "with \"No communication !\". Then switch the cable off and on and run the update "
            "again with the same file.")},
        // TRANSLATORS: The page on a phone held upright, in a line above its window.
        {"turnNotice", tr("Turn the phone on its side: the window gets more room.")},
    };
}

Json LanguageTexts() {
    Json controls = Json::array();
    const auto add = [&](const auto& table) {
        for (const auto& c : table)
            controls.push_back({{"name", c.name},
                                {"parent", c.parent},
                                {"text", std::string(tr(c.text))},
                                {"hint", std::string(tr(c.hint))}});
    };
    add(layout::MainControls);
    add(layout::WaitControls);
    return {{"language", std::string(i18n::CurrentLanguage())},
            {"controls", controls},
            {"texts", Texts()}};
}

// The names the page's script finds its controls by.
Json Names() {
    namespace n = layout::names;
    return {{"main", n::MainFrame},    {"wait", n::WaitFrame},
            {"report", n::Report},     {"readFaults", n::ReadFaults},
            {"readId", n::ReadId},     {"romFile", n::RomFile},
            {"openFile", n::OpenFile}, {"flash", n::Flash},
            {"year", n::Year},         {"model", n::Model}};
}

Json Layout() {
    Json controls = Json::array();
    AddControls(layout::MainControls, controls);
    AddControls(layout::WaitControls, controls);
    return {{"main", FrameOf(layout::MainFrame)},
            {"wait", FrameOf(layout::WaitFrame)},
            {"waitOffset", {layout::WaitOffsetLeft, layout::WaitOffsetTop}},
            {"controls", controls},
            {"names", Names()},
            {"years", YearItems()},
            {"emptyLabelWidth", layout::EmptyLabelWidth},
            {"texts", Texts()}};
}

} // namespace srs::web
