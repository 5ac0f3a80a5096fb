// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry of the Windows program. Of its command line it reads only
// --help and --version.
#include "controller/command_line.h"
#include "win32/main_window.h"
#include "win32/wait_window.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A window program gets no console. Its text goes where its output is
// redirected, or else to the console of the command prompt it was started
// from, if there is one.
void PrintText(const char* text) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const bool redirected =
        out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN;
    if (!redirected && AttachConsole(ATTACH_PARENT_PROCESS))
        (void)std::freopen("CONOUT$", "w", stdout);
    std::fputs(text, stdout);
    std::fflush(stdout);
}

} // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
    switch (srs::ReadWindowArguments(__argc, __argv)) {
    case srs::WindowStart::Help:
        PrintText(srs::WindowHelpText);
        return 0;
    case srs::WindowStart::Version:
        PrintText(srs::WindowVersionText().c_str());
        return 0;
    case srs::WindowStart::Window:
        break;
    }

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
