// SPDX-License-Identifier: GPL-3.0-or-later
// Both windows as the program builds them, shown on the test's platform.
#pragma once

#include <QtTest>

#include "qt/wait_window.h"
#include "qt/look.h"
#include "qt/main_window.h"

namespace srs::test {

// The Wine faces, or none: then the windows fall back to the sans faces.
inline void CreateWindows() {
#ifdef SRSDIAG_TEST_FALLBACK_FONTS
    srs::ui::SetUpLook(QStringLiteral("/nonexistent"));
#else
    srs::ui::SetUpLook();
#endif
    Form1 = new TForm1;
    Form2 = new TForm2(Form1);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

inline void DestroyWindows() {
    delete Form1; // takes Form2 with it
}

} // namespace srs::test
