// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows window's buttons end to end, against the cable that
// wine_test.cpp puts on COM1.
#include "window_test.h"

namespace {

using namespace window_test;

// --- The roads, against the cable that wine_test.cpp puts on COM1 -------------------

class OnCom1 : public Window {
protected:
    // The base fixture points the port at COM9, so it has to run first; the other way round it
    // would overwrite COM1.
    void SetUp() override {
        Window::SetUp();
        Form1->controller().State().Port = srs::Com1Port();
    }
    // COM1 was given back: it opens again.
    static void ExpectPortFree() {
        // Share mode 0 asks for the port exclusively, so the open fails while a handle from the
        // exchange still holds it.
        const HANDLE h = CreateFileW(L"\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << "COM1 still held";
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// wine_test.cpp: srsdiag-sim --id "OPEL-SRS 1.0"
TEST_F(OnCom1, Identity) {
    // The second round shows that a finished exchange leaves the window and the port ready for
    // another. Clearing the id first keeps round one's text from passing for a new answer.
    for (int round = 0; round < 2; ++round) {
        Form1->controller().Core().SetUnitId("");
        SendMessageW(Form1->mgetid, BM_CLICK, 0, 0);
        // The streamed part is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(messages.empty()) << messages.front().text;
        EXPECT_EQ(TextOf(Form1->unitid), L"OPEL-SRS 1.0");
        const RECT r = ClientRectOf(Form1->unitid);
        // The label must be exactly as wide as its text in its own font.
        EXPECT_EQ(r.right - r.left, Measure(Form1->unitid, L"OPEL-SRS 1.0").extent.cx);
        EXPECT_FALSE(Form1->controller().Busy());
        ExpectPortFree();
    }
}

struct FaultRoad {
    std::wstring year, model;
    std::vector<std::wstring> lines; // the report's first lines
    std::wstring count;
};

// Seeds an old count and an old report, so that leftovers can't satisfy the checks, then clicks
// and compares what the window shows with road.
void ReadFaults(const FaultRoad& road) {
    Form1->controller().Core().SetFaultCount("earlier");
    SetWindowTextW(Form1->langas, L"an old report");
    Pick(Form1->metai, road.year);
    Pick(Form1->model, road.model);

    // Where the wait window shows, seen from the pump of the exchange.
    bool waitShown = false;
    RECT waitAt{};
    // The click below doesn't return until its handler is done, so a timer step has to look from
    // inside. It stops at the first sighting, which keeps the position the wait window opened at.
    WhileWaiting([&] {
        if (Form2->Visible()) {
            waitShown = true;
            waitAt = ScreenRect(Form2->Handle());
            return true;
        }
        return false;
    });
    SendMessageW(Form1->mfaults, BM_CLICK, 0, 0);
    // If the wait window never showed, the step is still armed and holds references to this
    // function's locals.
    StopWaiting();

    EXPECT_TRUE(messages.empty()) << messages.front().text;
    EXPECT_TRUE(waitShown);
    const RECT main = ScreenRect(Form1->Handle());
    // The offsets are layout pixels: at 144 dpi 150 becomes 225 and 200 becomes 300.
    EXPECT_EQ(waitAt.left, main.left + AtDpi(150));
    EXPECT_EQ(waitAt.top, main.top + AtDpi(200));
    EXPECT_FALSE(Form2->Visible());
    const std::wstring report = TextOf(Form1->langas);
    std::wstring expected;
    // Joins with CR LF between lines only, so a leading empty entry means the report must begin
    // with a line break. Just that beginning is compared; a shorter report fails the check without
    // throwing.
    for (std::size_t i = 0; i < road.lines.size(); ++i)
        expected += (i > 0 ? L"\r\n" : L"") + road.lines[i];
    EXPECT_EQ(report.substr(0, expected.size()), expected) << srs::win32::Utf8(report);
    EXPECT_EQ(TextOf(Form1->errcnt), road.count);
    EXPECT_FALSE(Form1->controller().Busy());
}

// wine_test.cpp: vehicle 1, data 1 0C 00 00 15 2C, data 2 59 38, data 3 00
TEST_F(OnCom1, FaultsOfAType1Vehicle) {
    // The count covers the whole report, while the lines need only match its start.
    ReadFaults({L"1998",
                L"Astra-F",
                {L"", L"21 - Driver airbag - short circuit to earth", L"",
                 L"44 - Warning lamp - open circuit/short circuit to earth"},
                L"5 errors"});
    ExpectPortFree();
}

// wine_test.cpp: vehicle 5, data 1 0A 86 70 00 90 00 00 A0 50 00
TEST_F(OnCom1, FaultsOfAType5Vehicle) {
    ReadFaults({L"2002",
                L"Corsa-C",
                {L"B0670   SRS warning lamp - circuit malfunction Fuse"},
                L"3 errors"});
    ExpectPortFree();
}

// wine_test.cpp: a plain cable; it keeps the firmware it took, for the driver
// to compare with the file.
TEST_F(OnCom1, AnUpdateOfTwoBlocks) {
    const std::string file = Env("SRSDIAG_TEST_FIRMWARE");
    ASSERT_FALSE(file.empty()) << "SRSDIAG_TEST_FIRMWARE names the file";
    SeenDialog seen;
    // The open dialog is modal and blocks the click, so its answer is armed beforehand.
    AnswerOpenDialog(seen, Wide(file));
    SendMessageW(Form1->mopen, BM_CLICK, 0, 0);
    ASSERT_TRUE(seen.found);
    ASSERT_EQ(srs::win32::Utf8(TextOf(Form1->romfile)), srs::text::FileNamePart(file));

    // The taskbar button as the window tells it, through a stand-in.
    struct Taskbar final : srs::win32::TaskbarProgress {
        // Points at the test's own vector, while the window owns this object.
        std::vector<std::string>* told;
        explicit Taskbar(std::vector<std::string>& t) : told(&t) {}
        void Show(HWND window, srs::OutsideProgress state, int percent) override {
            EXPECT_EQ(window, Form1->Handle());
            std::string e = state == srs::OutsideProgress::Normal
                                ? "normal " + std::to_string(percent)
                            : state == srs::OutsideProgress::Error ? "error"
                                                                   : "none";
            // Repeats in a row collapse into one entry, so the expected list doesn't depend on how
            // often the window reports the same state.
            if (told->empty() || told->back() != e) told->push_back(e);
        }
    };
    std::vector<std::string> taskbar;
    Form1->setTaskbar(std::make_unique<Taskbar>(taskbar));
    const std::wstring caption = TextOf(Form1->Handle());

    // The bar moves, the buttons are off and the caption tells how far it is
    // while it runs.
    int positions = 0;
    bool buttonsOff = false;
    std::wstring updatingCaption;
    WhileWaiting([&] {
        const auto pos = SendMessageW(Form1->flashprogress, PBM_GETPOS, 0, 0);
        // Keeps the highest position seen, whatever the bar does afterwards.
        positions = std::max(positions, static_cast<int>(pos));
        if (!IsWindowEnabled(Form1->mflash) && !IsWindowEnabled(Form1->mopen) &&
            !IsWindowEnabled(Form1->mgetid))
            buttonsOff = true;
        if (const std::wstring now = TextOf(Form1->Handle()); now != caption) updatingCaption = now;
        return !Form1->controller().Busy();
    });
    SendMessageW(Form1->mflash, BM_CLICK, 0, 0);
    StopWaiting();
    // Done before the first ASSERT that follows, since that could leave the test early and the
    // window with a pointer to a dead vector.
    Form1->setTaskbar(srs::win32::SystemTaskbar());
    // rfind from position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(updatingCaption.rfind(caption + L" - updating, ", 0), 0u)
        << srs::win32::Utf8(updatingCaption);
    EXPECT_NE(updatingCaption.find(L", do not close"), std::wstring::npos);
    EXPECT_EQ(TextOf(Form1->Handle()), caption);
    // With two blocks, each is worth 50 percent; the final "none" clears the button.
    EXPECT_EQ(taskbar, (std::vector<std::string>{"normal 0", "normal 50", "normal 100", "none"}));

    // ASSERT, because the lines below index the first message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Update completed successfully !");
    EXPECT_EQ(messages[0].title, "Info");
    EXPECT_EQ(messages[0].icon, srs::Icon::Information);
    EXPECT_TRUE(buttonsOff);
    EXPECT_GT(positions, 0);
    PBRANGE range{};
    SendMessageW(Form1->flashprogress, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    // The bar stays full after the update, at the top of its own range.
    EXPECT_EQ(SendMessageW(Form1->flashprogress, PBM_GETPOS, 0, 0), range.iHigh);
    for (const HWND b : {Form1->mgetid, Form1->mopen, Form1->mflash})
        EXPECT_TRUE(IsWindowEnabled(b));
    ExpectPortFree();
}

} // namespace
