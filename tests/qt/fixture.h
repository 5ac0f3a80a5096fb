// SPDX-License-Identifier: GPL-3.0-or-later
// Both windows as the program builds them, shown on the test's platform.
#pragma once

#include <QtTest>

#include <string>
#include <vector>

#include "qt/look.h"
#include "qt/main_window.h"
#include "qt/wait_window.h"
#include "report/report_pdf.h"

namespace srs::test {

// What the program's start would find, for a machine without a cable: the
// port is missing, no settings file, no serial port plugged in.
inline ControllerOptions WindowOptions() {
    ControllerOptions o;
    o.environment.com1 = "/nonexistent";
    o.toolkit = "Qt " + std::string(qVersion());
    o.listPorts = [] { return std::vector<rs232::SerialPortInfo>{}; };
    o.pdf = report::PdfBytes;
    return o;
}

// The Wine faces, or none: then the windows fall back to the sans faces.
inline void CreateWindows(ControllerOptions options = WindowOptions()) {
#ifdef SRSDIAG_TEST_FALLBACK_FONTS
    srs::qt::SetUpLook(QStringLiteral("/nonexistent"));
#else
    srs::qt::SetUpLook();
#endif
    Form1 = new TForm1(std::move(options));
    Form2 = new TForm2(Form1);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

inline void DestroyWindows() {
    delete Form1; // takes Form2 with it
}

} // namespace srs::test
