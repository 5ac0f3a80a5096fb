// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows window's message boxes and open dialog, what it does while an
// exchange holds its thread, and the cable port from its menus.
#include "window_test.h"

namespace {

using namespace window_test;

// --- Messages and the open dialog -------------------------------------------------

// The system's icons of the message boxes.
const LPCWSTR ErrorIcon = MAKEINTRESOURCEW(32513);
const LPCWSTR WarningIcon = MAKEINTRESOURCEW(32515);
const LPCWSTR InformationIcon = MAKEINTRESOURCEW(32516);

struct SeenBox {
    bool found = false;
    std::wstring title, text;
    HICON icon = nullptr;
    HWND owner = nullptr;
    std::vector<int> buttons; // but "Show Details..."
    bool details = false;     // a "Show Details..." button
    std::wstring detail;      // what it then showed
};

// The text of the box's statics that show, the last one; a detail that
// shows, in its box of text, comes after them.
std::wstring ShownText(HWND box, HICON* icon) {
    std::wstring text;
    for (const HWND e : ChildrenOfClass(box, "Edit"))
        if (IsWindowVisible(e)) return TextOf(e);
    for (const HWND s : ChildrenOfClass(box, "Static")) {
        if ((StyleOf(s) & SS_TYPEMASK) == SS_ICON) {
            if (icon != nullptr)
                *icon = reinterpret_cast<HICON>(SendMessageW(s, STM_GETICON, 0, 0));
        } else if (!TextOf(s).empty() && IsWindowVisible(s)) {
            text = TextOf(s);
        }
    }
    return text;
}

// Answers the box once it is up, as a user would, and tells what it showed;
// a detail is asked for first.
void AnswerBox(SeenBox& seen) {
    WhileWaiting([&seen] {
        const HWND box = ShownDialog();
        if (box == nullptr) return false;
        seen.found = true;
        seen.title = TextOf(box);
        seen.owner = GetWindow(box, GW_OWNER);
        seen.text = ShownText(box, &seen.icon);
        HWND more = nullptr;
        for (const HWND b : ChildrenOfClass(box, "Button")) {
            if (TextOf(b) == L"Show Details...")
                more = b;
            else
                seen.buttons.push_back(GetDlgCtrlID(b));
        }
        if (more != nullptr) {
            seen.details = true;
            SendMessageW(more, BM_CLICK, 0, 0);
            seen.detail = ShownText(box, nullptr);
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return true;
    });
}

TEST_F(Exchange, MessagesAreNativeBoxes) {
    const struct {
        const char* name;
        bool viaButton; // else straight through the window's UserIO
        std::string text, title;
        srs::Icon icon;
        std::string detail;
        LPCWSTR systemIcon;
        std::wstring shownStart, shownEnd;
        // The detail, under "Show Details...": how it starts and ends; none
        // without a detail.
        std::wstring detailStart, detailEnd;
    } cases[] = {
        {"Read without COM1", true, "", "Error", srs::Icon::Error, "", ErrorIcon,
         L"Can`t open COM1 port !", L"Can`t open COM1 port !", L"Device: \\\\.\\COM9\r\nReason: ",
         L"Choose the cable's port with a right click on the window: Cable port."},
        {"two lines", false, "  Block CRC error !\r  File is corrupted.", "Error", srs::Icon::Error,
         "", ErrorIcon, L"  Block CRC error !\r\n  File is corrupted.", L"", L"", L""},
        {"warning", false, "Select vehicle type !", "Opel", srs::Icon::Warning, "", WarningIcon,
         L"Select vehicle type !", L"", L"", L""},
        {"information", false, "Update completed successfully !", "Info", srs::Icon::Information,
         "", InformationIcon, L"Update completed successfully !", L"", L"", L""},
        {"detail", false, "Can`t read file !", "Error", srs::Icon::Error,
         "Z:\\gone.bin: No such file", ErrorIcon, L"Can`t read file !", L"Can`t read file !",
         L"Z:\\gone.bin: No such file", L"Z:\\gone.bin: No such file"},
    };
    Form1->setMessageSink({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeenBox seen;
        AnswerBox(seen);
        if (c.viaButton)
            SendMessageW(Form1->mgetid, BM_CLICK, 0, 0);
        else
            Form1->controller().Core().ShowMessage(c.text, c.title, c.icon, c.detail);

        ASSERT_TRUE(seen.found) << "no message box came up";
        EXPECT_EQ(srs::win32::Utf8(seen.title), c.title);
        EXPECT_EQ(seen.text.rfind(c.shownStart, 0), 0u) << srs::win32::Utf8(seen.text);
        EXPECT_GE(seen.text.size(), c.shownEnd.size());
        EXPECT_EQ(
            seen.text.substr(seen.text.size() - std::min(seen.text.size(), c.shownEnd.size())),
            c.shownEnd);
        EXPECT_EQ(seen.icon, LoadIconW(nullptr, c.systemIcon));
        EXPECT_EQ(seen.owner, nullptr);
        EXPECT_EQ(seen.buttons, std::vector<int>{IDOK});
        EXPECT_EQ(seen.details, !c.detailStart.empty());
        EXPECT_EQ(seen.detail.rfind(c.detailStart, 0), 0u) << srs::win32::Utf8(seen.detail);
        EXPECT_GE(seen.detail.size(), c.detailEnd.size());
        EXPECT_EQ(seen.detail.substr(seen.detail.size() -
                                     std::min(seen.detail.size(), c.detailEnd.size())),
                  c.detailEnd);
        EXPECT_EQ(ShownDialog(), nullptr);
    }
}

TEST_F(Exchange, TheOpenDialogIsNative) {
    EXPECT_EQ(srs::win32::OpenFilterString(),
              std::wstring(L"All files\0*.*\0Bin files\0*.bin\0\0", 31));
    const std::filesystem::path file = MakeFirmwareFile("srsdiag cable.bin", 1);
    SetWindowTextW(Form1->romfile, L"earlier.bin");

    SeenDialog cancelled;
    AnswerOpenDialog(cancelled, L"");
    SendMessageW(Form1->mopen, BM_CLICK, 0, 0);
    ASSERT_TRUE(cancelled.found) << "no open dialog came up";
    EXPECT_EQ(cancelled.owner, Form1->Handle());
    EXPECT_EQ(cancelled.filters, (std::vector<std::wstring>{L"All files", L"Bin files"}));
    EXPECT_EQ(cancelled.filter, 0);
    EXPECT_EQ(TextOf(Form1->romfile), L"earlier.bin");

    SeenDialog chosen;
    AnswerOpenDialog(chosen, file.wstring());
    SendMessageW(Form1->mopen, BM_CLICK, 0, 0);
    ASSERT_TRUE(chosen.found);
    EXPECT_EQ(TextOf(Form1->romfile), L"srsdiag cable.bin");
    EXPECT_EQ(Form1->controller().State().Rom.RomFileName, WindowsPath(file));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(Form1->controller().Busy());
    std::filesystem::remove(file);
    SetWindowTextW(Form1->romfile, L"");
}

// --- What the window does while an exchange holds its one thread --------------------

// Counts what reaches a window of its own.
struct Counter {
    HWND hwnd = nullptr;
    int paints = 0, posts = 0;
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        auto* c = reinterpret_cast<Counter*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (c != nullptr && msg == WM_PAINT) ++c->paints;
        if (c != nullptr && msg == WM_APP) ++c->posts;
        return DefWindowProcW(w, msg, wp, lp);
    }
    Counter() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"srsdiag.test.Counter";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, L"", WS_POPUP, 0, 0, 50, 50,
                               nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        srs::win32::ProcessPending();
    }
    ~Counter() { DestroyWindow(hwnd); }
};

TEST_F(Exchange, ALongPauseKeepsPaintingAShortOneDoesNotLook) {
    Counter counter;
    const int before = counter.paints;
    int during = 0, postsDuringShort = -1;
    double elapsed = 0, shortElapsed = 0;
    ASSERT_TRUE(RunExclusive([&] {
        // Queued: only a look at the queue delivers them.
        PostMessageW(counter.hwnd, WM_APP, 0, 0);
        auto t = std::chrono::steady_clock::now();
        Form1->controller().Core().Pause(3);
        shortElapsed = MsSince(t);
        postsDuringShort = counter.posts;

        InvalidateRect(counter.hwnd, nullptr, TRUE);
        t = std::chrono::steady_clock::now();
        Form1->controller().Core().Pause(300);
        elapsed = MsSince(t);
        during = counter.paints;
    }));
    EXPECT_EQ(postsDuringShort, 0) << "a pause between bytes must not wait on the windows";
    EXPECT_GE(shortElapsed, 3.0);
    EXPECT_GT(during, before) << "nothing was painted during the long pause";
    EXPECT_EQ(counter.posts, 1);
    EXPECT_GE(elapsed, 300.0);
    EXPECT_LT(elapsed, 10000.0);
}

// While an exchange runs, no click, key, close or second call starts or
// changes anything, neither during it nor once it is over.
TEST_F(Exchange, NothingElseStartsWhileOneRuns) {
    auto& io = Form1->controller().Core();
    io.ClearReport();
    io.AppendReport("earlier report"); // a fault read that started would clear it
    SetWindowTextW(Form1->romfile, L"fw.bin");
    Pick(Form1->metai, L"1998");
    const auto year = SendMessageW(Form1->metai, CB_GETCURSEL, 0, 0);
    const auto models = SendMessageW(Form1->model, CB_GETCOUNT, 0, 0);

    bool nested = true, stillThere = false;
    ASSERT_TRUE(RunExclusive([&] {
        WhileWaiting([&] {
            SendMessageW(Form1->mgetid, BM_CLICK, 0, 0); // reaches the handler, which refuses
            PostClick(Form1->mfaults);
            PostClick(Form1->mflash);
            PostMessageW(Form1->romfile, WM_CHAR, 'x', 1);
            SendMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
            PostMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
            PostMessageW(Form1->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
            PostMessageW(Form1->Handle(), WM_NCLBUTTONDOWN, HTCLOSE, 0);
            nested = RunExclusive([] {});
            return true;
        });
        io.Pause(300);
        stillThere = IsWindow(Form1->Handle()) != FALSE;
        // Input of the last moments is still queued when the work ends.
        PostClick(Form1->mgetid);
        PostClick(Form1->mfaults);
        SetFocus(Form1->metai);
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(Form1->romfile, WM_CHAR, 'y', 1);
    }));
    srs::win32::ProcessPending();

    EXPECT_TRUE(stillThere);
    ASSERT_TRUE(IsWindow(Form1->Handle()));
    EXPECT_TRUE(IsWindowVisible(Form1->Handle()));
    EXPECT_FALSE(nested);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(TextOf(Form1->langas), L"earlier report");
    EXPECT_EQ(TextOf(Form1->romfile), L"fw.bin");
    EXPECT_EQ(SendMessageW(Form1->metai, CB_GETCURSEL, 0, 0), year);
    EXPECT_EQ(SendMessageW(Form1->model, CB_GETCOUNT, 0, 0), models);

    // The same click with no exchange running does start one.
    PostClick(Form1->mgetid);
    srs::win32::ProcessPending();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Can`t open COM1 port !");
    io.ClearReport();
    SetWindowTextW(Form1->romfile, L"");
}

// A message box of an exchange runs its own loop; input to the windows is
// dropped there too, while the box itself answers.
TEST_F(Exchange, InputDuringAMessageBoxOfAnExchangeIsDropped) {
    Form1->setMessageSink({});
    SetWindowTextW(Form1->romfile, L"fw.bin");
    bool answered = false;
    ASSERT_TRUE(RunExclusive([&] {
        WhileWaiting([&] {
            const HWND box = ShownDialog();
            if (box == nullptr) return false;
            PostMessageW(Form1->romfile, WM_CHAR, 'x', 1);
            PostClick(Form1->mgetid);
            WhileWaiting([&answered, box] {
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                answered = true;
                return true;
            });
            return true;
        });
        Form1->controller().Core().ShowMessage("Communication lost !", "Error", srs::Icon::Error,
                                               {});
    }));
    srs::win32::ProcessPending();
    EXPECT_TRUE(answered);
    EXPECT_EQ(TextOf(Form1->romfile), L"fw.bin");
    EXPECT_EQ(ShownDialog(), nullptr) << "the Read button started nothing";
    SetWindowTextW(Form1->romfile, L"");
}

TEST_F(Exchange, NoClosingWhileBusyClosingAfter) {
    // Closing is tried on a window of its own; the program's must stay.
    bool refused = false;
    ASSERT_TRUE(RunExclusive([&] {
        SendMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
        refused = IsWindow(Form1->Handle()) != FALSE;
    }));
    EXPECT_TRUE(refused);
}

// The cable's port from the system menu and from the context menu: the
// caption names it, the next Read talks to it, and the next start of the
// window remembers it.
TEST_F(Exchange, TheCablePortFromTheMenus) {
    const auto listing = [] {
        rs232::SerialPortInfo p;
        p.value = p.name = "COM7";
        p.device = "\\\\.\\COM7";
        p.friendly = "USB Serial Port (COM7)";
        return std::vector<rs232::SerialPortInfo>{p};
    };
    {
        OwnSettings settings;
        // A window started now, with the one port of the listing.
        srs::ControllerOptions options = Options();
        options.environment.com1.reset();
        options.environment.settingsFile = settings.File();
        options.listPorts = listing;
        RestartWindows(options);

        // The system menu's submenu is filled as it opens.
        const auto openPorts = [] {
            SendMessageW(Form1->Handle(), WM_INITMENUPOPUP,
                         reinterpret_cast<WPARAM>(Form1->SystemPortMenu()), MAKELPARAM(0, TRUE));
            return ItemsOf(Form1->SystemPortMenu());
        };
        const auto pick = [&](const std::wstring& label) {
            const auto items = openPorts();
            const MenuItem* item = Find(items, label);
            ASSERT_NE(item, nullptr) << srs::win32::Utf8(label);
            ASSERT_FALSE(item->grayed);
            SendMessageW(Form1->Handle(), WM_SYSCOMMAND, item->id, 0);
        };
        const auto readId = [] {
            messages.clear();
            Form1->controller().Core().SetUnitId("");
            SendMessageW(Form1->mgetid, BM_CLICK, 0, 0);
            return TextOf(Form1->unitid);
        };

        const auto system = ItemsOf(GetSystemMenu(Form1->Handle(), FALSE));
        const MenuItem* ports = Find(system, L"Cable port");
        ASSERT_NE(ports, nullptr);
        EXPECT_EQ(ports->sub, Form1->SystemPortMenu());
        EXPECT_NE(Find(system, L"About srsdiag"), nullptr);
        auto items = openPorts();
        EXPECT_EQ(TextsOf(items),
                  (std::vector<std::wstring>{L"Automatic", L"USB Serial Port (COM7)",
                                             L"Demo cable (no hardware)"}));
        EXPECT_TRUE(items[0].checked && !items[1].checked && !items[2].checked);

        pick(L"Demo cable (no hardware)");
        EXPECT_EQ(TextOf(Form1->Handle()), L"Opel - demo cable");
        EXPECT_EQ(readId(), L"DEMO 1.0");
        EXPECT_TRUE(messages.empty()) << messages.front().text;
        {
            std::ifstream ini(settings.File()); // closed before the next save replaces it
            const std::string saved{std::istreambuf_iterator<char>(ini),
                                    std::istreambuf_iterator<char>()};
            EXPECT_NE(saved.find("port=demo"), std::string::npos) << saved;
        }

        // The system menu's connection check: one box, the detail under it.
        messages.clear();
        const MenuItem* check =
            Find(ItemsOf(GetSystemMenu(Form1->Handle(), FALSE)), L"Check the connection...");
        ASSERT_NE(check, nullptr);
        SendMessageW(Form1->Handle(), WM_SYSCOMMAND, check->id, 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, "Check the connection");
        EXPECT_EQ(messages[0].text, "The cable answered: DEMO 1.0");
        EXPECT_NE(messages[0].detail.find("\nIdentity: DEMO 1.0\n"), std::string::npos)
            << messages[0].detail;

        messages.clear();
        pick(L"USB Serial Port (COM7)");
        EXPECT_TRUE(messages.empty()) << messages.front().text;
        EXPECT_EQ(TextOf(Form1->Handle()), L"Opel - COM7");
        EXPECT_TRUE(Find(openPorts(), L"USB Serial Port (COM7)")->checked);
        EXPECT_EQ(readId(), L"");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Can`t open COM1 port !");
        EXPECT_NE(messages[0].detail.find("COM7"), std::string::npos) << messages[0].detail;

        RestartWindows(options);
        EXPECT_EQ(TextOf(Form1->Handle()), L"Opel - COM7");
        EXPECT_EQ(Form1->controller().Port().choice.value, "COM7");

        // A right click on a group box's background opens the context menu;
        // the keyboard picks its last entry there.
        std::vector<std::wstring> shown;
        WhileWaiting([&shown] {
            const HWND popup = FindWindowW(L"#32768", nullptr);
            if (popup == nullptr || !IsWindowVisible(popup)) return false;
            const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
            shown = TextsOf(ItemsOf(menu));
            PostMessageW(popup, WM_KEYDOWN, VK_UP, 0);
            PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
            return true;
        });
        messages.clear();
        SetForegroundWindow(Form1->Handle());
        RightClickAt(BackgroundOf(Form1->GroupBox2));
        for (int i = 0; i < 100 && messages.empty(); ++i) {
            srs::win32::ProcessPending();
            Sleep(20);
        }
        StopWaiting();
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"Cable port", L"Language", L"",
                                                    L"Check the connection...", L"About srsdiag"}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, "About srsdiag");
        EXPECT_EQ(messages[0].text.rfind("srsdiag ", 0), 0u) << messages[0].text;
        EXPECT_NE(messages[0].text.find("\rCable port: COM7 ("), std::string::npos)
            << messages[0].text;

        pick(L"Automatic");
        EXPECT_EQ(TextOf(Form1->Handle()), L"Opel"); // Wine's COM1, which automatic finds
    }
    RestartWindows(Options());
}

} // namespace
