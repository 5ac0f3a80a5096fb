// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry of the Windows program. It reads no command line.
#include "win32/main_window.h"
#include "win32/wait_window.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    TForm1 form1; // runs FormCreate
    Form1 = &form1;
    TForm2 form2(form1.Handle()); // hidden until a fault read shows it
    Form2 = &form2;

    // For the start-up benchmark: say when the window was first painted, and leave.
    if (const char* v = std::getenv("SRSDIAG_FIRST_PAINT_EXIT"); v != nullptr && *v != '\0') {
        form1.onFirstPaint = [&form1] {
            std::printf("first-paint\n");
            std::fflush(stdout);
            PostMessageW(form1.Handle(), WM_CLOSE, 0, 0);
        };
    }
    form1.Show();
    return srs::win32::RunMessageLoop();
}
