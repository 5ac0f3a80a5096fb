// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows window's keys: the tab order and the lists.
#include "window_test.h"

namespace {

using namespace window_test;

// --- Keys -------------------------------------------------------------------------

TEST_F(Keyboard, TabFollowsTheTable) {
    const std::vector<HWND> order{Form1->langas,  Form1->mfaults, Form1->mgetid,
                                  Form1->romfile, Form1->mopen,   Form1->mflash,
                                  Form1->metai,   Form1->model,   Form1->langas};
    SetFocus(Form1->langas);
    ASSERT_EQ(FocusedControl(), Form1->langas);
    for (std::size_t i = 1; i < order.size(); ++i) {
        PressKey(VK_TAB);
        EXPECT_EQ(FocusedControl(), order[i]) << "step " << i;
    }
    EXPECT_EQ(TextOf(Form1->langas), L"") << "the report area took no tab";
}

TEST_F(Keyboard, ArrowsEnterAndEscapeInTheLists) {
    SendMessageW(Form1->metai, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendMessageW(Form1->model, CB_RESETCONTENT, 0, 0);
    SetFocus(Form1->metai);
    PressKey(VK_DOWN); // the first year
    EXPECT_EQ(TForm1::SelectedIndex(Form1->metai), 0);
    EXPECT_EQ(TextOf(Form1->metai), L"1993");
    EXPECT_EQ(Items(Form1->model).size(), 4u) << "the year's models are offered";
    PressKey(VK_DOWN);
    EXPECT_EQ(TextOf(Form1->metai), L"1994");

    // With the model list open: the arrows move in it, Enter takes the item
    // and closes it, Escape closes it; the window stays.
    SetFocus(Form1->model);
    SendMessageW(Form1->model, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageW(Form1->model, CB_GETDROPPEDSTATE, 0, 0));
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    EXPECT_FALSE(SendMessageW(Form1->model, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(TForm1::SelectedIndex(Form1->model), 0);
    EXPECT_EQ(TextOf(Form1->model), Items(Form1->model).front());

    SendMessageW(Form1->model, CB_SHOWDROPDOWN, TRUE, 0);
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(SendMessageW(Form1->model, CB_GETDROPPEDSTATE, 0, 0));

    // Enter and Escape on a button: no click, no closing.
    SetFocus(Form1->mgetid);
    PressKey(VK_RETURN);
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(IsWindowVisible(Form1->Handle()));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(FocusedControl(), Form1->mgetid);
}

} // namespace
