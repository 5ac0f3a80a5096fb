// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows window's report to keep and log for support: the report
// menu, the save dialog, the printed pages.
#include "window_test.h"

#include <cstdlib>
#include <filesystem>

namespace {

using namespace window_test;

// --- The report to keep and the log for support ------------------------------------

// A folder of its own, with a name beyond any code page's ASCII.
class ReportToKeep : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        folder_ = std::filesystem::temp_directory_path() /
                  (L"srsdiag Berichte \u00e4\u00f6\u00fc \u20ac " +
                   std::to_wstring(GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto& f : std::filesystem::directory_iterator(folder_, ignored))
            SetFileAttributesW(f.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(folder_, ignored);
        Form1->controller().State().Port = srs::CablePort{"\\\\.\\COM9", {}};
    }
    std::filesystem::path folder_;

    // A fault read of a 1998 Astra-F: from the built-in demo cable (5
    // faults), or from the missing COM9, which fails.
    static void Read(bool demo) {
        Form1->controller().State().Port =
            demo ? srs::DemoCable() : srs::CablePort{"\\\\.\\COM9", {}};
        Pick(Form1->metai, L"1998");
        Pick(Form1->model, L"Astra-F");
        SendMessageW(Form1->mfaults, BM_CLICK, 0, 0);
        srs::win32::ProcessPending();
        ASSERT_EQ(TextOf(Form1->errcnt), demo ? L"5 errors" : L"");
        ASSERT_EQ(messages.size(), demo ? 0u : 1u);
        messages.clear();
    }
    std::vector<std::wstring> Files() const {
        std::vector<std::wstring> names;
        for (const auto& f : std::filesystem::directory_iterator(folder_))
            names.push_back(f.path().filename().wstring());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct ShownMenu {
    bool found = false;
    std::vector<std::wstring> items; // "-" for a separator
    std::vector<bool> enabled;
};

// Reads the popup menu once it is up, then closes it.
void ReadMenu(ShownMenu& seen) {
    WhileWaiting([&seen] {
        const HWND w = FindWindowW(L"#32768", nullptr);
        if (w == nullptr || !IsWindowVisible(w)) return false;
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(w, MN_GETHMENU, 0, 0));
        for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
            wchar_t text[128] = {};
            const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
            seen.items.push_back(state & MF_SEPARATOR ? L"-" : text);
            seen.enabled.push_back((state & (MF_GRAYED | MF_DISABLED)) == 0);
        }
        seen.found = true;
        EndMenu();
        return true;
    });
}

// The main window's own WM_CONTEXTMENU, counted.
int mainContextMenus = 0;
LRESULT CALLBACK CountContextMenus(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_CONTEXTMENU) ++mainContextMenus;
    return DefSubclassProc(w, msg, wp, lp);
}

// Ctrl and a key, through the program's loop.
void PressCtrl(WPARAM key) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE before = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    PressKey(key);
    keys[VK_CONTROL] = before;
    SetKeyboardState(keys);
}

// Before any read, after a failed one: nothing to save or print, by the menu
// or by the keys. After a decoded read both are offered; the log always is.
TEST_F(ReportToKeep, OfferedOnlyAfterADecodedRead) {
    SetWindowSubclass(Form1->Handle(), &CountContextMenus, 77, 0);
    mainContextMenus = 0;
    const std::vector<std::wstring> items{
        L"&Copy", L"Select &All",         L"-", L"&Save report...\tCtrl+S", L"&Print...\tCtrl+P",
        L"-",     L"Save support &log..."};
    for (const bool demo : {false, true, false}) {
        SCOPED_TRACE(demo ? "after the demo cable's read" : "after a failed read");
        Read(demo);
        EXPECT_EQ(Form1->controller().CanSaveReport(), demo);
        for (const bool byKeyboard : {false, true}) {
            SCOPED_TRACE(byKeyboard ? "Shift+F10" : "right click");
            ShownMenu seen;
            ReadMenu(seen);
            if (byKeyboard) {
                SetFocus(Form1->langas);
                SendMessageW(Form1->langas, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Form1->langas),
                             -1);
            } else {
                PostMessageW(Form1->langas, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
                PostMessageW(Form1->langas, WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
                srs::win32::ProcessPending();
            }
            StopWaiting();
            ASSERT_TRUE(seen.found) << "no menu came up";
            EXPECT_EQ(seen.items, items);
            EXPECT_EQ(seen.enabled,
                      (std::vector<bool>{false, demo, false, demo, demo, false, true}));
            // What the menu draws is the controller's entries, each once.
            std::vector<std::wstring> given;
            std::vector<bool> givenEnabled;
            for (const auto& e : Form1->controller().ReportMenu({false, demo, true})) {
                if (e.groupStart) {
                    given.push_back(L"-");
                    givenEnabled.push_back(false);
                }
                given.push_back(srs::win32::Wide(e.keyed));
                givenEnabled.push_back(e.enabled);
            }
            EXPECT_EQ(seen.items, given);
            EXPECT_EQ(seen.enabled, givenEnabled);
        }
        // Ctrl+S and Ctrl+P open their dialogs only when there is a report.
        for (const WPARAM key : {WPARAM{'S'}, WPARAM{'P'}}) {
            bool dialog = false;
            WhileWaiting([&dialog] {
                const HWND d = ShownDialog();
                if (d == nullptr) return false;
                dialog = true;
                PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                return true;
            });
            SetFocus(Form1->mfaults);
            PressCtrl(key);
            StopWaiting();
            // Wine without a printer may answer Print with a box, not a dialog.
            if (key == 'S') {
                EXPECT_EQ(dialog, demo);
            }
            if (!demo) {
                EXPECT_FALSE(dialog);
            }
            messages.clear();
        }
    }
    EXPECT_EQ(mainContextMenus, 0) << "the report area's menu is its own";
    RemoveWindowSubclass(Form1->Handle(), &CountContextMenus, 77);
}

// While an action runs (here the support log's save dialog stands open)
// every menu the window draws has its entries greyed: the report area's,
// the context menu and its submenus, and the system menu's, which cannot be
// refused; an About chosen there anyway shows nothing.
TEST_F(ReportToKeep, EveryMenuIsGreyedWhileAnActionRuns) {
    Read(true);
    const auto greyed = [](HMENU menu) {
        std::vector<std::wstring> on; // the entries not greyed
        for (const auto& item : ItemsOf(menu))
            if (item.sub == nullptr && !item.text.empty() && !item.grayed) on.push_back(item.text);
        return on;
    };
    struct Seen {
        std::vector<std::wstring> report, window, ports, languages, systemPorts, systemLanguages,
            systemAbout;
    };
    const auto look = [&greyed] {
        Seen seen;
        HMENU menu = srs::win32::MakeReportMenu(*Form1);
        seen.report = greyed(menu);
        DestroyMenu(menu);
        menu = Form1->BuildWindowMenu();
        seen.window = greyed(menu);
        seen.ports = greyed(GetSubMenu(menu, 0));
        seen.languages = greyed(GetSubMenu(menu, 1));
        DestroyMenu(menu);
        for (HMENU sub : {Form1->SystemPortMenu(), Form1->SystemLanguageMenu()})
            SendMessageW(Form1->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub),
                         MAKELPARAM(0, TRUE));
        const HMENU system = GetSystemMenu(Form1->Handle(), FALSE);
        SendMessageW(Form1->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(system),
                     MAKELPARAM(0, TRUE));
        seen.systemPorts = greyed(Form1->SystemPortMenu());
        seen.systemLanguages = greyed(Form1->SystemLanguageMenu());
        for (const auto& item : ItemsOf(system))
            if (item.text == L"About srsdiag" && !item.grayed)
                seen.systemAbout.push_back(item.text);
        return seen;
    };
    bool asked = false;
    Seen busy;
    WhileWaiting([&] {
        const HWND d = ShownDialog();
        if (d == nullptr) return false;
        asked = true;
        EXPECT_TRUE(Form1->controller().Busy());
        busy = look();
        SendMessageW(Form1->Handle(), WM_SYSCOMMAND, 0x0010, 0); // About, greyed
        PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    Form1->SaveLogClick();
    StopWaiting();
    ASSERT_TRUE(asked) << "no save dialog came up";
    const std::vector<std::wstring> none;
    EXPECT_EQ(busy.report, none);
    EXPECT_EQ(busy.window, none);
    EXPECT_EQ(busy.ports, none);
    EXPECT_EQ(busy.languages, none);
    EXPECT_EQ(busy.systemPorts, none);
    EXPECT_EQ(busy.systemLanguages, none);
    EXPECT_EQ(busy.systemAbout, none);
    EXPECT_TRUE(messages.empty()) << messages.front().text;

    // Once it is over, the same menus offer their entries again.
    const Seen idle = look();
    EXPECT_EQ(idle.report.size(), 4u); // all but Copy: nothing is selected
    EXPECT_EQ(idle.window,
              (std::vector<std::wstring>{L"Check the connection...", L"About srsdiag"}));
    EXPECT_FALSE(idle.ports.empty());
    EXPECT_FALSE(idle.languages.empty());
    EXPECT_FALSE(idle.systemPorts.empty());
    EXPECT_EQ(idle.systemAbout, (std::vector<std::wstring>{L"About srsdiag"}));
}

// The count "Not decoded" has a hint over it that tells where the bytes
// that were read are kept; a decoded read's count has none.
TEST_F(ReportToKeep, TheUndecodedCountsHintTellsWhereTheBytesAreKept) {
    const struct {
        const wchar_t* model;
        const wchar_t* count;
        std::string hint; // "" for none
    } cases[] = {
        {L"Movano", L"Not decoded",
         "This module type is not decoded; Save report... keeps the fault bytes that were read."},
        {L"Astra-F", L"5 errors", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(srs::win32::Utf8(c.model));
        Form1->controller().State().Port = srs::DemoCable();
        Pick(Form1->metai, L"1998");
        Pick(Form1->model, c.model);
        SendMessageW(Form1->mfaults, BM_CLICK, 0, 0);
        srs::win32::ProcessPending();
        ASSERT_EQ(TextOf(Form1->errcnt), c.count);
        wchar_t text[160] = {};
        TTTOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = Form1->Handle();
        ti.uId = static_cast<UINT_PTR>(GetDlgCtrlID(Form1->errcnt));
        ti.lpszText = text;
        const bool shown =
            SendMessageW(Form1->hints, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
        EXPECT_EQ(shown, !c.hint.empty());
        if (!shown) continue;
        EXPECT_EQ(srs::win32::Utf8(text), c.hint);
        const RECT count = ClientRectOf(Form1->errcnt);
        EXPECT_EQ(ti.rect.left, count.left);
        EXPECT_EQ(ti.rect.right, count.right);
    }
}

// Ctrl+S offers the native dialog with the suggested name; the content
// follows the suffix, and a name typed without one takes the chosen filter's.
TEST_F(ReportToKeep, SavedAsTextOrJsonThroughTheDialog) {
    Read(true);
    const struct {
        const wchar_t* typed;
        int filter; // chosen in the dialog, from 0
        const wchar_t* saved;
        std::string starts;
        std::vector<std::string> holds;
        bool crlf; // every line ends in "\r\n", or every one in '\n'
    } cases[] = {
        // Notepad's line ends for the text.
        {L"kept.txt",
         0,
         L"kept.txt",
         "srsdiag " SRSDIAG_VERSION ", SRS fault report\r\n",
         {"Vehicle:       1998 Astra-F (SRS module type 1)\r\n",
          "Port:          built-in demo cable\r\n",
          "\r\n21 - Driver airbag - short circuit to earth\r\n", "\r\nCount:         5 errors\r\n"},
         true},
        {L"kept.json",
         1,
         L"kept.json",
         "{\n",
         {"\"program\": \"srsdiag\"", "\"year\": 1998", "\"count\": 5,",
          "\"caption\": \"5 errors\""},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(srs::win32::Utf8(c.typed));
        bool found = false, asked = false;
        std::vector<std::wstring> filters;
        std::wstring offered;
        WhileWaiting([&, c] {
            const HWND dlg = ShownDialog();
            if (dlg == nullptr) return false;
            found = true;
            const HWND types = GetDlgItem(dlg, cmb1);
            filters = Items(types);
            wchar_t name[MAX_PATH] = {};
            if (GetDlgItemTextW(dlg, cmb13, name, MAX_PATH) == 0)
                GetDlgItemTextW(dlg, edt1, name, MAX_PATH);
            offered = name;
            SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(c.filter), 0);
            SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(types));
            const std::wstring path = (folder_ / c.typed).wstring();
            if (SetDlgItemTextW(dlg, cmb13, path.c_str()) == FALSE)
                SetDlgItemTextW(dlg, edt1, path.c_str());
            PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
            // A question after that (a file to replace) is a failure: answered
            // No, and the dialog cancelled, so that the test goes on.
            WhileWaiting([&asked, dlg, ticks = 0]() mutable {
                const HWND d = ShownDialog();
                if (d != nullptr && (d != dlg || ++ticks > 250)) {
                    asked = true;
                    PostMessageW(d, WM_COMMAND, IDNO, 0);
                    PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                }
                return false;
            });
            return true;
        });
        SetFocus(Form1->langas);
        PressCtrl('S');
        StopWaiting();
        ASSERT_TRUE(found) << "no save dialog came up";
        EXPECT_FALSE(asked) << "the dialog asked something more";
        EXPECT_EQ(filters,
                  (std::vector<std::wstring>{L"Text files (*.txt)", L"JSON files (*.json)"}));
        EXPECT_EQ(offered.rfind(L"srsdiag-1998-Astra-F-", 0), 0u) << srs::win32::Utf8(offered);
        EXPECT_EQ(offered.substr(offered.size() - 4), L".txt");
        EXPECT_TRUE(messages.empty()) << messages.front().text;
        const std::string saved = ReadAll(folder_ / c.saved);
        EXPECT_EQ(saved.rfind(c.starts, 0), 0u) << saved;
        for (const auto& part : c.holds)
            EXPECT_NE(saved.find(part), std::string::npos) << part << " in\n" << saved;
        std::size_t lines = 0, crlfs = 0;
        for (std::size_t i = 0; i < saved.size(); ++i)
            if (saved[i] == '\n') {
                ++lines;
                if (i > 0 && saved[i - 1] == '\r') ++crlfs;
            }
        EXPECT_EQ(crlfs, c.crlf ? lines : 0) << saved;
    }
    EXPECT_EQ(Files(), (std::vector<std::wstring>{L"kept.json", L"kept.txt"}));
}

// The folder the save dialog opens in, as it shows it; then the report is
// saved as saveAs, or without one the dialog is cancelled.
std::wstring SaveDialogFolder(const std::wstring& saveAs = {}) {
    std::wstring folder = L"(no dialog)";
    WhileWaiting([&] {
        const HWND dlg = ShownDialog();
        if (dlg == nullptr) return false;
        wchar_t path[MAX_PATH] = {};
        folder = SendMessageW(dlg, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(path)) > 0
                     ? path
                     : L"(none)";
        if (saveAs.empty()) {
            PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
        } else {
            if (SetDlgItemTextW(dlg, cmb13, saveAs.c_str()) == FALSE)
                SetDlgItemTextW(dlg, edt1, saveAs.c_str());
            PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
        }
        return true;
    });
    SetFocus(Form1->langas);
    PressCtrl('S');
    StopWaiting();
    return folder;
}

// The save dialog opens in the folder of the last save while that is there,
// otherwise in the user's Documents.
TEST_F(ReportToKeep, TheSaveDialogStartsInDocuments) {
    PWSTR found = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &found)));
    const std::filesystem::path documents = found;
    CoTaskMemFree(found);
    const auto same = [](const std::wstring& shown, const std::filesystem::path& wanted) {
        std::error_code ignored;
        return std::filesystem::equivalent(shown, wanted, ignored);
    };
    const std::filesystem::path last = folder_ / L"last", file = folder_ / L"file.txt";
    std::filesystem::create_directories(last);
    std::ofstream(file) << "x";
    const struct {
        const char* name;
        std::filesystem::path last, opens;
    } cases[] = {
        {"no save yet", {}, documents},
        {"the last save's folder", last, last},
        {"a folder that is gone", folder_ / L"gone", documents},
        {"a file, not a folder", file, documents},
    };
    for (const auto& c : cases)
        EXPECT_PRED2(same, srs::win32::SaveStartFolder(c.last.wstring()), c.opens) << c.name;

    // As the window opens it: after a save through it, in that folder, and
    // once that is gone in Documents.
    Read(true);
    SaveDialogFolder((last / L"kept.txt").wstring());
    EXPECT_TRUE(std::filesystem::exists(last / L"kept.txt"));
    EXPECT_PRED2(same, SaveDialogFolder(), last);
    std::filesystem::remove_all(last);
    EXPECT_PRED2(same, SaveDialogFolder(), documents);
    EXPECT_TRUE(messages.empty()) << messages.front().text;
}

// A save replaces a file whole, or fails with the reason and leaves the old
// one as it was, without a temporary file beside it.
TEST_F(ReportToKeep, ReplacedWholeOrNotAtAll) {
    Read(true);
    const std::string before = "the report of yesterday\n";
    const struct {
        const char* name;
        const wchar_t* file;
        bool exists, readOnly, saved;
        std::string reasonHas;
    } cases[] = {
        {"replacing", L"old.txt", true, false, true, ""},
        {"no such folder", L"missing\\report.txt", false, false, false, ""},
        {"read-only target", L"locked.txt", true, true, false, ""},
        {"PDF", L"report.pdf", true, false, false, "\"Microsoft Print to PDF\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const std::filesystem::path path = folder_ / c.file;
        if (c.exists) {
            std::ofstream(path, std::ios::binary) << before;
            if (c.readOnly) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
        }
        const auto t = std::chrono::steady_clock::now();
        const bool ok = Form1->controller().SaveReport(path);
        const double ms = MsSince(t);
        EXPECT_EQ(ok, c.saved);
        if (c.saved) {
            const std::string text = ReadAll(path);
            // In Windows' line ends.
            EXPECT_EQ(text, srs::report::WithLineEnds(
                                srs::report::Text(*Form1->controller().CurrentReport()), "\r\n"));
            std::printf("measured: report %zu bytes, saved in %.1f ms\n", text.size(), ms);
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            const std::string start = "The report was not saved.\r" + WindowsPath(path) + ": ";
            EXPECT_EQ(messages[0].text.rfind(start, 0), 0u) << messages[0].text;
            EXPECT_GT(messages[0].text.size(), start.size() + 3) << "a reason";
            EXPECT_NE(messages[0].text.find(c.reasonHas), std::string::npos) << messages[0].text;
            EXPECT_EQ(messages[0].title, "Error");
            EXPECT_EQ(messages[0].icon, srs::Icon::Error);
            if (c.exists) {
                EXPECT_EQ(ReadAll(path), before);
            }
        }
    }
    EXPECT_EQ(Files(), (std::vector<std::wstring>{L"locked.txt", L"old.txt", L"report.pdf"}))
        << "no temporary file left";
}

// The log holds the header and the last exchange's frames; saving it reads
// memory only, and SRSDIAG_TRACE got the same lines as they came.
TEST_F(ReportToKeep, TheSupportLogAndItsTrace) {
    Read(true);
    const srs::LogHeader header = Form1->controller().SupportLogHeader();
    EXPECT_EQ(header.toolkit, "Win32");
    EXPECT_EQ(header.port, "built-in demo cable, no serial port");
    const std::string log = Form1->controller().Log().Text(header);
    const std::size_t run = log.rfind("\n=== ");
    ASSERT_NE(run, std::string::npos) << log;
    const std::string last = log.substr(run + 1);
    EXPECT_EQ(log.rfind(srs::logline::Header(header), 0), 0u) << log;
    EXPECT_NE(last.find("  Read fault codes: 1998 Astra-F  [port built-in demo cable]\n"),
              std::string::npos)
        << last;
    EXPECT_NE(last.find("  > 2F 5A 47"), std::string::npos) << last;
    EXPECT_NE(last.find("  < 2F 5A 47"), std::string::npos) << last;

    // The port is unreachable now: saving does not need it.
    Form1->controller().State().Port = srs::CablePort{"\\\\.\\COM9", {}};
    const std::filesystem::path saved = folder_ / L"support.txt";
    ASSERT_TRUE(Form1->controller().SaveSupportLog(saved));
    EXPECT_TRUE(messages.empty());
    // For the driver on Linux, which replays it through srsdiag-cli.
    if (const char* keep = std::getenv("SRSDIAG_TEST_SAVED_LOG"); keep != nullptr && *keep) {
        std::error_code ec;
        std::filesystem::copy_file(saved, keep, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        EXPECT_FALSE(ec) << ec.message();
    }
    const std::string file = ReadAll(saved);
    const std::size_t savedRun = file.rfind("\n=== ");
    ASSERT_NE(savedRun, std::string::npos);
    EXPECT_EQ(file.substr(savedRun + 1), last);

    const std::string trace = ReadAll(TracePath());
    // Headed as the log, the port as it was at the trace's first line.
    const std::string head = srs::logline::Header(header);
    const std::string upToPort = head.substr(0, head.find("\nPort:     ") + 11);
    EXPECT_EQ(trace.rfind(upToPort, 0), 0u) << trace.substr(0, 400);
    ASSERT_GE(trace.size(), last.size());
    EXPECT_EQ(trace.substr(trace.size() - last.size()), last);
}

// The printed pages: each line of text one TextOutW, in order, inside the
// margins; a long text goes on to more pages, a long line is broken.
struct DrawnText {
    std::wstring text;
    POINTL at;
};

std::vector<std::vector<DrawnText>> Print(const std::string& text, int& lineHeight) {
    srs::win32::PageGeometry page;
    page.dpiX = page.dpiY = 300;
    page.text = RECT{236, 236, 2480 - 236, 3508 - 236}; // A4, 20 mm margins
    const HDC screen = GetDC(nullptr);
    std::vector<std::vector<DrawnText>> pages;
    const RECT frame{0, 0, 21000, 29700};
    const HDC measure = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
    const srs::win32::PrintedPages laid(measure, page, text);
    DeleteEnhMetaFile(CloseEnhMetaFile(measure));
    lineHeight = laid.LineHeight();
    for (int i = 0; i < laid.Count(); ++i) {
        const HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
        laid.Draw(dc, i);
        const HENHMETAFILE emf = CloseEnhMetaFile(dc);
        pages.emplace_back();
        EnumEnhMetaFile(
            nullptr, emf,
            [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM out) -> int {
                if (r->iType != EMR_EXTTEXTOUTW) return 1;
                const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(r);
                const auto* chars = reinterpret_cast<const wchar_t*>(
                    reinterpret_cast<const BYTE*>(r) + t->emrtext.offString);
                reinterpret_cast<std::vector<DrawnText>*>(out)->push_back(
                    {std::wstring(chars, t->emrtext.nChars), t->emrtext.ptlReference});
                return 1;
            },
            &pages.back(), nullptr);
        DeleteEnhMetaFile(emf);
    }
    ReleaseDC(nullptr, screen);
    return pages;
}

TEST_F(ReportToKeep, PrintedPagesHoldTheLines) {
    Read(true);
    std::string numbered;
    for (int i = 1; i <= 150; ++i)
        numbered += "line " + std::to_string(i) + "\n";
    const std::string longLine(300, 'x');
    const struct {
        const char* name;
        std::string text;
        std::size_t pages, lines; // lines drawn, at least
    } cases[] = {
        {"the report", srs::report::Text(*Form1->controller().CurrentReport()), 1, 10},
        {"150 lines", numbered, 2, 150},
        {"one long line", longLine + "\n", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int lineHeight = 0;
        const auto pages = Print(c.text, lineHeight);
        if (c.pages == 1)
            ASSERT_EQ(pages.size(), 1u);
        else
            ASSERT_GE(pages.size(), c.pages);
        std::size_t lines = 0;
        for (const auto& page : pages)
            lines += page.size();
        EXPECT_GE(lines, c.lines);
        EXPECT_GE(lineHeight, 10 * 300 / 72) << "10 pt at 300 dpi";
        std::wstring drawn;
        for (const auto& page : pages) {
            for (std::size_t i = 0; i < page.size(); ++i) {
                drawn += page[i].text + L"\n";
                EXPECT_EQ(page[i].at.x, 236);
                EXPECT_GE(page[i].at.y, 236);
                EXPECT_LE(page[i].at.y + lineHeight, 3508 - 236);
                if (i > 0) {
                    EXPECT_GT(page[i].at.y, page[i - 1].at.y);
                }
            }
        }
        std::wstring expected;
        for (std::size_t at = 0; at < c.text.size();) {
            const std::size_t end = c.text.find('\n', at);
            const std::string line = c.text.substr(at, end - at);
            if (!line.empty()) expected += Wide(line) + L"\n";
            at = end + 1;
        }
        // A line too long for the page goes on on the next.
        std::erase(drawn, L'\n');
        std::erase(expected, L'\n');
        EXPECT_EQ(drawn, expected);
    }
}

// Whether this thread is inside a menu's modal loop.
bool InMenuLoop() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) != FALSE &&
           (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0;
}

// Every entry of a menu that opens a dialog or a box, chosen with the mouse
// and with the keyboard, again and again: what it opens runs once the menu's
// loop is over, never inside it, and the dialog is cancelled or the box
// confirmed each time.
TEST_F(ReportToKeep, WhatAMenuEntryOpensRunsAfterTheMenu) {
    Read(true);
    const struct {
        const char* name;
        const char* menu;  // "report", "window" or "system"
        UINT position;     // of the entry in its menu
        WPARAM key;        // its access key, or 0: Up from the top, to the last entry
        const char* opens; // "dialog", "box" or "dialog or box" (Print without a printer)
    } cases[] = {
        {"Save report...", "report", 3, 'S', "dialog"},
        {"Print...", "report", 4, 'P', "dialog or box"},
        {"Save support log...", "report", 6, 'L', "dialog"},
        {"About srsdiag, the window's menu", "window", 4, 0, "box"},
        {"About srsdiag, the system menu", "system", 0, 0, "box"},
    };
    bool boxInMenu = false;
    Form1->setMessageSink([&boxInMenu](const srs::Message& m) {
        boxInMenu = boxInMenu || InMenuLoop();
        messages.push_back(m);
    });
    for (const auto& c : cases) {
        for (const bool mouse : {true, false}) {
            for (int round = 1; round <= 3; ++round) {
                SCOPED_TRACE(std::string(c.name) + (mouse ? ", mouse" : ", keyboard") + ", round " +
                             std::to_string(round));
                const std::string menu = c.menu;
                messages.clear();
                boxInMenu = false;
                bool chosen = false, dialog = false, dialogInMenu = false, seenInMenu = false;
                WhileWaiting([&] {
                    if (!chosen) {
                        const HWND popup = FindWindowW(L"#32768", nullptr);
                        if (popup == nullptr || !IsWindowVisible(popup)) return false;
                        const auto m =
                            reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
                        if (m == nullptr || GetMenuItemCount(m) == 0) return false;
                        // The system menu's own entries come first; ours close it.
                        const UINT at = menu == "system"
                                            ? static_cast<UINT>(GetMenuItemCount(m) - 1)
                                            : c.position;
                        chosen = true;
                        seenInMenu = InMenuLoop(); // the check below can tell
                        RECT r{};
                        if (mouse && GetMenuItemRect(nullptr, m, at, &r)) {
                            LeftClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
                        } else if (c.key != 0) {
                            PostMessageW(popup, WM_CHAR, c.key + ('a' - 'A'), 0);
                        } else {
                            PostMessageW(popup, WM_KEYDOWN, VK_UP, 0);
                            PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
                        }
                        return false;
                    }
                    const HWND d = ShownDialog();
                    if (d == nullptr) return false;
                    dialog = true;
                    dialogInMenu = InMenuLoop();
                    PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                    return true;
                });
                SetForegroundWindow(Form1->Handle());
                if (menu == "report") {
                    if (mouse) {
                        RECT r = ScreenRect(Form1->langas);
                        RightClickAt({r.left + 20, r.top + 20});
                    } else {
                        SetFocus(Form1->langas);
                        PostMessageW(Form1->langas, WM_CONTEXTMENU,
                                     reinterpret_cast<WPARAM>(Form1->langas), -1);
                    }
                } else if (menu == "window") {
                    if (mouse) {
                        RightClickAt(BackgroundOf(Form1->GroupBox2));
                    } else {
                        SetFocus(Form1->mgetid);
                        PostMessageW(Form1->Handle(), WM_CONTEXTMENU,
                                     reinterpret_cast<WPARAM>(Form1->mgetid), -1);
                    }
                } else {
                    // Alt+Space; the mouse then picks in it.
                    PostMessageW(Form1->Handle(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
                }
                const std::string opens = c.opens;
                for (int i = 0; i < 250; ++i) {
                    if ((opens != "box" && dialog) || (opens != "dialog" && !messages.empty()))
                        break;
                    srs::win32::ProcessPending();
                    Sleep(20);
                }
                StopWaiting();
                srs::win32::ProcessPending();
                EXPECT_TRUE(chosen) << "no menu came up";
                EXPECT_TRUE(seenInMenu) << "the menu's own loop does not show as one";
                if (opens == "dialog") {
                    EXPECT_TRUE(dialog) << "no dialog came up";
                } else if (opens == "box") {
                    EXPECT_EQ(messages.size(), 1u) << "no box came up";
                } else {
                    EXPECT_TRUE(dialog || messages.size() == 1u) << "nothing came up";
                }
                EXPECT_FALSE(dialogInMenu) << "the dialog ran inside the menu's loop";
                EXPECT_FALSE(boxInMenu) << "the box ran inside the menu's loop";
                EXPECT_EQ(FindWindowW(L"#32768", nullptr) != nullptr &&
                              IsWindowVisible(FindWindowW(L"#32768", nullptr)),
                          false);
                EXPECT_FALSE(Form1->controller().Busy());
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

} // namespace
