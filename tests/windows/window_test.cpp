// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows window in process, as a user meets it: the two windows built
// from the layout tables, the keys, the native message boxes and open
// dialog, and the buttons end to end against srsdiag-sim on COM1.
//
// wine_test.cpp runs this program under Wine on a virtual display: the tests
// without a cable at 96 and at 144 dpi (SRSDIAG_TEST_DPI), and each Road.*
// test on its own with the cable it needs. It also names
//   SRSDIAG_TEST_EXE       srsdiag.exe, whose resources are checked
//   SRSDIAG_TEST_FIRMWARE  the firmware file of the update road
#include "window_test.h"

namespace {

using namespace window_test;

class Windows : public ::testing::Environment {
public:
    void SetUp() override {
        // Before the window's first line, which opens the trace.
        std::filesystem::remove(TracePath());
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        MakeWindows(Options());
    }
    void TearDown() override {
        delete Form2;
        delete Form1;
        std::filesystem::remove(TracePath());
    }
};
[[maybe_unused]] const auto* const windows = ::testing::AddGlobalTestEnvironment(new Windows);

} // namespace
