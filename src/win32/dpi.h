// SPDX-License-Identifier: GPL-3.0-or-later
// Pixels per inch. The layout is drawn at 96; every size the windows use is
// scaled to the density of the screen they are on, so that nothing is
// stretched by the system (blurred) or drawn too small (clipped).
#pragma once

#include "base/win32.h"

namespace srs::win32 {

inline constexpr UINT BaseDpi = 96;

// A window's density: GetDpiForWindow where Windows has it (10, 1607 on),
// else the screen's.
UINT DpiOf(HWND window);

// The density of the primary screen, for what is placed before a window exists.
UINT SystemDpi();

// Pixels at 96 dpi to pixels at dpi.
inline int Scale(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(BaseDpi));
}

// The outer size of a window whose client area is width x height, at dpi.
SIZE FrameSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi);

// A system metric at dpi (GetSystemMetricsForDpi where Windows has it).
int MetricAt(int index, UINT dpi);

// Declares this process aware of each screen's density, for programs that
// start without the manifest that says so (the tests). False where Windows
// cannot.
bool MakeDpiAware();

// Whether this thread is aware of each screen's density (per-monitor).
bool PerMonitorAware();

} // namespace srs::win32
