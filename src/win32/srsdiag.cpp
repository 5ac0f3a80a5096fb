// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry of the Windows program. Of its command line it reads only
// --help and --version; what it takes from the environment it reads here,
// once.
#include "controller/command_line.h"
#include "settings/settings.h"
#include "win32/main_window.h"
#include "win32/wait_window.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A window program gets no console. Its text goes where its output is
// redirected, or else to the console of the command prompt it was started
// from, if there is one; that console shows the UTF-8 as it is, and gets its
// own code page back after.
void PrintText(const char* text) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const bool redirected =
        out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN;
    UINT codePage = 0;
    if (!redirected && AttachConsole(ATTACH_PARENT_PROCESS)) {
        (void)std::freopen("CONOUT$", "w", stdout);
        codePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
    std::fputs(text, stdout);
    std::fflush(stdout);
    if (codePage != 0) SetConsoleOutputCP(codePage);
}

} // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
    srs::Environment environment =
        srs::ReadEnvironment(std::getenv, _wgetenv, srs::WindowsUiLanguages());
    switch (srs::ReadWindowArguments(__argc, __argv)) {
    case srs::WindowStart::Help:
        srs::i18n::SetLanguage(srs::StartLanguage(environment));
        PrintText(srs::tr(srs::WindowHelpText));
        return 0;
    case srs::WindowStart::Version:
        PrintText(srs::WindowVersionText().c_str());
        return 0;
    case srs::WindowStart::Window:
        break;
    }
    srs::ControllerOptions options = srs::win32::WindowOptions(std::move(environment));
    const char* firstPaintExit = std::getenv("SRSDIAG_FIRST_PAINT_EXIT");

    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    // The taskbar's progress is a COM object of the window's thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    int code = 0;
    {
        TForm1 form1(std::move(options)); // runs FormCreate
        Form1 = &form1;
        Form2 = new TForm2(form1); // hidden until a fault read shows it; form1 ends it

        // For the start-up benchmark: say when the window was first painted, and leave.
        if (firstPaintExit != nullptr && *firstPaintExit != '\0') {
            form1.onFirstPaint = [&form1] {
                std::printf("first-paint\n");
                std::fflush(stdout);
                PostMessageW(form1.Handle(), WM_CLOSE, 0, 0);
            };
        }
        form1.Show();
        code = srs::win32::RunMessageLoop();
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return code;
}
