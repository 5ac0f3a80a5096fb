// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows window given what it cannot use: typed text, a vanished file,
// a missing port.
#include "window_test.h"

namespace {

using namespace window_test;

// --- Bad input ------------------------------------------------------------------------

TEST_F(BadInput, TypedTextIsNoChoice) {
    Pick(Form1->metai, L"1998");
    Pick(Form1->model, L"Astra-F");
    ASSERT_GE(TForm1::SelectedIndex(Form1->model), 0);
    auto& io = Form1->controller().Core();
    io.AppendReport("earlier report");
    io.SetFaultCount("earlier");

    // A letter typed after the chosen model: that is no model any more.
    SetFocus(Form1->model);
    SendMessageW(GetFocus(), EM_SETSEL, 7, 7);
    PostMessageW(GetFocus(), WM_CHAR, 'x', 1);
    srs::win32::ProcessPending();
    ASSERT_EQ(TextOf(Form1->model), L"Astra-Fx");
    EXPECT_EQ(TForm1::SelectedIndex(Form1->model), -1);
    SendMessageW(Form1->mfaults, BM_CLICK, 0, 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(TextOf(Form1->langas), L"");
    EXPECT_EQ(TextOf(Form1->errcnt), L""); // cleared with the report

    // A year typed into the year box chooses nothing: the model list stays.
    const std::vector<std::wstring> models = Items(Form1->model);
    SetFocus(Form1->metai);
    SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
    for (const wchar_t c : std::wstring(L"2002"))
        PostMessageW(GetFocus(), WM_CHAR, c, 1);
    srs::win32::ProcessPending();
    EXPECT_EQ(TextOf(Form1->metai), L"2002");
    EXPECT_EQ(Items(Form1->model), models);
    EXPECT_TRUE(messages.empty());
    io.SetFaultCount("");
}

TEST_F(BadInput, AFirmwareFileThatVanished) {
    const std::filesystem::path file = MakeFirmwareFile("vanishing.bin", 1);
    SeenDialog seen;
    AnswerOpenDialog(seen, file.wstring());
    SendMessageW(Form1->mopen, BM_CLICK, 0, 0);
    ASSERT_EQ(TextOf(Form1->romfile), L"vanishing.bin");
    std::filesystem::remove(file);

    SendMessageW(Form1->mflash, BM_CLICK, 0, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.rfind("Can`t read file !\r", 0), 0u) << messages[0].text;
    EXPECT_EQ(messages[0].title, "Error");
    EXPECT_NE(messages[0].detail.find("vanishing.bin"), std::string::npos) << messages[0].detail;
    for (const HWND b : {Form1->mgetid, Form1->mopen, Form1->mflash})
        EXPECT_TRUE(IsWindowEnabled(b));
    EXPECT_FALSE(Form1->controller().Busy());

    // And with no file chosen at all.
    messages.clear();
    SetWindowTextW(Form1->romfile, L"");
    SendMessageW(Form1->mflash, BM_CLICK, 0, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Open file first !");
}

TEST_F(BadInput, AMissingPort) {
    Form1->controller().Core().SetUnitId("earlier");
    SendMessageW(Form1->mgetid, BM_CLICK, 0, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Can`t open COM1 port !");
    EXPECT_EQ(messages[0].title, "Error");
    EXPECT_EQ(messages[0].icon, srs::Icon::Error);
    EXPECT_NE(messages[0].detail.find("COM9"), std::string::npos) << messages[0].detail;
    EXPECT_EQ(TextOf(Form1->unitid), L"earlier");
    Form1->controller().Core().SetUnitId("");
}

} // namespace
