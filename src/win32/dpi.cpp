// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/dpi.h"

namespace srs::win32 {

namespace {

// Looked up at run time: the program also starts on Windows versions
// that lack them.
template <typename F> F User32(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return nullptr;
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using MetricsForDpiFn = int(WINAPI*)(int, UINT);
using SetAwarenessFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
using GetThreadAwarenessFn = DPI_AWARENESS_CONTEXT(WINAPI*)();
using AwarenessFromContextFn = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);

UINT ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : BaseDpi;
}

} // namespace

UINT DpiOf(HWND window) {
    static const auto get = User32<GetDpiForWindowFn>("GetDpiForWindow");
    if (get != nullptr && window != nullptr) {
        const UINT dpi = get(window);
        if (dpi > 0) return dpi;
    }
    return ScreenDpi();
}

UINT SystemDpi() {
    static const auto get = User32<GetDpiForSystemFn>("GetDpiForSystem");
    if (get != nullptr) {
        const UINT dpi = get();
        if (dpi > 0) return dpi;
    }
    return ScreenDpi();
}

SIZE FrameSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
    static const auto adjust = User32<AdjustForDpiFn>("AdjustWindowRectExForDpi");
    RECT r{0, 0, width, height};
    if (adjust == nullptr || adjust(&r, style, FALSE, exStyle, dpi) == FALSE)
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return {r.right - r.left, r.bottom - r.top};
}

int MetricAt(int index, UINT dpi) {
    static const auto metric = User32<MetricsForDpiFn>("GetSystemMetricsForDpi");
    if (metric != nullptr) return metric(index, dpi);
    return GetSystemMetrics(index);
}

bool MakeDpiAware() {
    static const auto set = User32<SetAwarenessFn>("SetProcessDpiAwarenessContext");
    if (set == nullptr) return false;
    if (set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != FALSE) return true;
    // Already set, by a manifest or an earlier call.
    return PerMonitorAware();
}

bool PerMonitorAware() {
    static const auto context = User32<GetThreadAwarenessFn>("GetThreadDpiAwarenessContext");
    static const auto awareness =
        User32<AwarenessFromContextFn>("GetAwarenessFromDpiAwarenessContext");
    if (context == nullptr || awareness == nullptr) return false;
    return awareness(context()) == DPI_AWARENESS_PER_MONITOR_AWARE;
}

} // namespace srs::win32
