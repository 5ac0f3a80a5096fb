// SPDX-License-Identifier: GPL-3.0-or-later
// The page's program, in its Worker: the controller behind the page's
// windows. The window (page.js) sends each user event here as one JSON
// object and draws what comes back; what a click does is the controller's.
//
// Events: {event: "start", browser, system, serial, usb, settings, languages}   once, first
//         {event: "click", name, model?, file?}          a button
//         {event: "year", index}                        an item of the year list
//         {event: "file", path, name}                   a firmware file chosen
//         {event: "menu"}                               the window's menu wanted
//         {event: "report-menu", selection, text}       the report area's menu wanted
//         {event: "port", value} / {event: "granted", index}   a port chosen
//         {event: "unknown-adapter", ids}               a USB device no driver takes
//         {event: "language", value}                    a language chosen
//         {event: "about" | "check" | "no-port" | "save-report" | "print" | "save-log"}
#include <emscripten.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "base/file_kind.h"
#include "base/i18n.h"
#include "cable/messages.h"
#include "cable/port_choice.h"
#include "controller/controller.h"
#include "controller/layout.h"
#include "report/report.h"
#include "rs232/ports.h"
#include "update/inhibit.h"
#include "web/bridge.h"
#include "web/layout_json.h"
#include "web/page_view.h"

namespace srs::web {

namespace {

namespace fs = std::filesystem;

// The settings file lives in the page's memory; the window keeps its text
// in the browser's storage between visits.
const fs::path SettingsFile = "/settings/srsdiag.ini";
// Where a report or a log is written before it goes out as a download.
const fs::path SaveFolder = "/save";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Page {
public:
    explicit Page(const Json& start)
        : webSerial_(start.value("serial", false)), webUsb_(start.value("usb", false)),
          controller_(view_, Options(start)) {}

    // The page was drawn in English before the program ran: its own texts
    // in the language the controller took, then the window's start.
    void Start() {
        view_.ShowLanguage();
        controller_.FormCreate();
    }

    void Handle(const Json& e) {
        const std::string event = e.value("event", "");
        if (event == "click") {
            Click(e.value("name", ""), e);
        } else if (event == "year") {
            controller_.YearChosen(e.value("index", -1));
        } else if (event == "file") {
            const ChosenFile file{e.value("path", ""), e.value("name", "")};
            controller_.ChooseFirmwareFile([&] { return std::optional<ChosenFile>(file); });
        } else if (event == "menu") {
            const MenuEntry about = controller_.AboutEntry();
            const MenuEntry check = controller_.CheckEntry();
            Post({{"ui", "menu"},
                  {"ports", PortMenu()},
                  {"languages", LanguageMenu()},
                  {"check", {{"label", check.label}, {"enabled", check.enabled}}},
                  {"about", {{"label", about.label}, {"enabled", about.enabled}}}});
        } else if (event == "report-menu") {
            Post({{"ui", "report-menu"}, {"entries", ReportMenu(e)}});
        } else if (event == "port") {
            ChoosePort(e.value("value", ""));
        } else if (event == "language") {
            TakeKeptSettings();
            controller_.ChooseLanguage(e.value("value", ""));
            KeepSettings();
        } else if (event == "granted") {
            const auto ports = rs232::ListSerialPorts();
            const int i = e.value("index", -1);
            if (i >= 0 && static_cast<std::size_t>(i) < ports.size())
                ChoosePort(ports[static_cast<std::size_t>(i)].value);
        } else if (event == "unknown-adapter") {
            UnknownAdapter(e.value("ids", ""));
        } else if (event == "about") {
            controller_.About();
        } else if (event == "check") {
            controller_.CheckConnection();
        } else if (event == "no-port") {
            controller_.NoPortChosen();
        } else if (event == "save-report") {
            Save(event, [&](const AskSavePath& ask) { return controller_.SaveReportAs(ask); });
        } else if (event == "save-log") {
            Save(event, [&](const AskSavePath& ask) { return controller_.SaveSupportLogAs(ask); });
        } else if (event == "print") {
            controller_.PrintReport([&](const report::Report& r) {
                Post({{"ui", "print"},
                      {"title", report::SuggestedName(r, "")},
                      {"text", report::Text(r)}});
                return std::string();
            });
        }
    }

private:
    static ControllerOptions Options(const Json& start) {
        ControllerOptions o;
        o.environment.settingsFile = SettingsFile;
        // navigator.languages, most wanted first ("de-DE", "pl").
        if (const auto l = start.find("languages"); l != start.end() && l->is_array())
            for (const auto& name : *l)
                if (name.is_string()) o.environment.languages.push_back(name.get<std::string>());
        // The browser and the system it runs on, as the window tells them
        // (browserAndSystem in page.js): the program's own system would be
        // emscripten's.
        o.toolkit = start.value("browser", std::string("a browser"));
        o.system = start.value("system", std::string("unknown"));
        // TRANSLATORS: Why a report was not saved (the page). "Save as PDF" is the browser's
        // printer of that name.
        o.pdfInstead = N_("this window saves text (.txt) or JSON (.json); for a PDF, print the "
                          "report and choose \"Save as PDF\" as the printer");
        return o;
    }

    void Click(const std::string& name, const Json& e) {
        if (name == layout::names::ReadId)
            controller_.ReadUnitId();
        else if (name == layout::names::ReadFaults)
            controller_.ReadFaults(e.value("model", -1));
        else if (name == layout::names::Flash)
            controller_.StartUpdate(e.value("file", ""));
    }

    // "USB serial port..." to ask the browser for a port, then the
    // controller's entries but "Automatic": a page sees only the ports the
    // user granted it, so there is nothing for it to look for.
    // The request stands where "Automatic" stands, and is on offer as it is.
    // Where the page drives USB chips itself (WebUSB), that chooser is the
    // USB one, and Web Serial's, where there is one too, is for Bluetooth.
    Json PortMenu() const {
        Json requests = Json::array();
        if (webUsb_)
            requests.push_back({{"label", Texts()["requestPort"]}, {"command", "request-usb"}});
        if (webSerial_)
            requests.push_back({{"label", Texts()[webUsb_ ? "requestBluetooth" : "requestPort"]},
                                {"command", "request"}});
        if (requests.empty())
            requests.push_back({{"label", Texts()["noWebSerial"]}, {"command", "request"}});
        bool enabled = false;
        Json menu = Json::array();
        for (const auto& entry : controller_.PortMenu())
            if (IsAutoValue(entry.value))
                enabled = (webSerial_ || webUsb_) && entry.enabled;
            else
                menu.push_back(EntryOf(entry));
        for (auto& r : requests)
            r["enabled"] = enabled;
        menu.insert(menu.begin(), requests.begin(), requests.end());
        return menu;
    }

    // A USB device the user chose whose chip none of the page's drivers
    // takes: it is not chosen, and the user learns its ids.
    void UnknownAdapter(const std::string& ids) {
        if (ids.size() != 9) return;
        // TRANSLATORS: The page: a message box after the user chose a USB device in the browser's
        // list whose chip the page has no driver for. %s is its USB ids (1a86:55d4).
        view_.ShowMessage({Format(tr("This page has no driver for the USB adapter %s. It drives "
                                     "adapters with an FTDI, CH340/CH341, PL2303 or CP210x chip, "
                                     "and CDC-ACM ones."),
                                  ids.c_str()),
                           tr(msg::Error),
                           Icon::Error,
                           {}});
    }

    // The report area's menu: Copy, the report's entries and the log's, each
    // named by the event that it sends. The page offers no Select All.
    Json ReportMenu(const Json& e) const {
        const ReportArea area{e.value("selection", false), e.value("text", false), false};
        Json menu = Json::array();
        for (const auto& entry : controller_.ReportMenu(area)) {
            const char* command = entry.command == ReportCommand::Copy         ? "copy"
                                  : entry.command == ReportCommand::SaveReport ? "save-report"
                                  : entry.command == ReportCommand::Print      ? "print"
                                                                               : "save-log";
            menu.push_back({{"command", command},
                            {"label", entry.label},
                            {"enabled", entry.enabled},
                            {"groupStart", entry.groupStart}});
        }
        return menu;
    }

    // "System", then each language by its own name.
    Json LanguageMenu() const {
        Json menu = Json::array();
        for (const auto& entry : controller_.LanguageMenu())
            menu.push_back(EntryOf(entry));
        return menu;
    }

    Json EntryOf(const MenuEntry& entry) const {
        return {{"label", entry.label},
                {"value", entry.value},
                {"checked", entry.checked},
                {"enabled", entry.enabled}};
    }

    // A choice is saved in the settings file; the window keeps its text.
    void ChoosePort(const std::string& value) {
        TakeKeptSettings();
        controller_.ChoosePort(value);
        KeepSettings();
    }
    // Another tab may have saved since this one started: the window locks
    // the kept text until KeepSettings hands it back, and the save changes
    // only its own setting of what is kept now.
    static void TakeKeptSettings() {
        const Json kept = Ask({{"ui", "settings-lock"}});
        if (kept.is_string())
            std::ofstream(SettingsFile, std::ios::binary) << kept.get<std::string>();
    }
    static void KeepSettings() { Post({{"ui", "keep-settings"}, {"text", ReadAll(SettingsFile)}}); }

    // The file the controller wrote goes to the window as a download.
    template <typename SaveAs> void Save(const std::string& what, SaveAs&& saveAs) {
        const bool report = what == "save-report";
        std::optional<fs::path> written;
        saveAs([&](const std::string& offered) -> std::optional<fs::path> {
            Json types = Json::array();
            for (const auto& type :
                 controller_.SaveFileTypes(report ? SavedFile::Report : SavedFile::SupportLog))
                types.push_back({{"label", type.label}, {"suffix", SuffixOf(type)}});
            const Json name = Ask({{"ui", "save"},
                                   {"title", report ? tr("Save report") : tr("Save support log")},
                                   {"offered", offered},
                                   {"types", types}});
            if (!name.is_string() || name.get<std::string>().empty()) return std::nullopt;
            written = SaveFolder / name.get<std::string>();
            return written;
        });
        if (!written || KindOf(*written) != FileKind::Regular) return;
        Download(written->filename().string(), ReadAll(*written));
        std::error_code ignored;
        fs::remove(*written, ignored);
    }

    bool webSerial_;
    bool webUsb_;
    PageView view_;
    Controller controller_;
};

std::unique_ptr<Page> page;

void Prepare(const Json& start) {
    std::error_code ignored;
    fs::create_directories(SettingsFile.parent_path(), ignored);
    fs::create_directories(SaveFolder, ignored);
    if (const auto kept = start.find("settings"); kept != start.end() && kept->is_string())
        std::ofstream(SettingsFile, std::ios::binary) << kept->get<std::string>();
}

} // namespace

} // namespace srs::web

extern "C" EMSCRIPTEN_KEEPALIVE void srsdiag_event(const char* text) {
    using srs::web::page;
    const auto event = srs::web::Json::parse(text, nullptr, false);
    if (!event.is_object()) return;
    if (!page) {
        if (event.value("event", "") != "start") return;
        srs::web::Prepare(event);
        srs::SetWakeLockRequest([](bool held) {
            srs::web::Post({{"ui", "wake-lock"}, {"held", held}});
        });
        page = std::make_unique<srs::web::Page>(event);
        page->Start();
        return;
    }
    page->Handle(event);
}
