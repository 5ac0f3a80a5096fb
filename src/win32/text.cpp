// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/text.h"

#include <vector>

namespace srs::win32 {

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n,
                        nullptr, nullptr);
    return s;
}

namespace {

// The path in the code page, or nothing when a character has no spelling there.
bool InCodePage(const std::wstring& path, std::string& out) {
    if (path.empty()) {
        out.clear();
        return true;
    }
    BOOL lossy = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(),
                                      static_cast<int>(path.size()), nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return false;
    out.assign(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()),
                        out.data(), n, nullptr, &lossy);
    return !lossy;
}

} // namespace

std::string NarrowPath(const std::wstring& path) {
    if (GetACP() == CP_UTF8) return Utf8(path);
    std::string out;
    if (InCodePage(path, out)) return out;
    const DWORD n = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (n > 0) {
        std::vector<wchar_t> shortName(n);
        const DWORD got = GetShortPathNameW(path.c_str(), shortName.data(), n);
        if (got > 0 && got < n && InCodePage(std::wstring(shortName.data(), got), out)) return out;
    }
    // The read fails then and says so, naming the file as well as it can.
    InCodePage(path, out);
    return out;
}

std::wstring BoxText(std::string_view utf8) {
    const std::wstring in = Wide(utf8);
    std::wstring out;
    out.reserve(in.size() + 8);
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == L'\r' || in[i] == L'\n') {
            out += L"\r\n";
            if (in[i] == L'\r' && i + 1 < in.size() && in[i + 1] == L'\n') ++i;
        } else {
            out += in[i];
        }
    }
    return out;
}

std::wstring TextOf(HWND w) {
    const int n = GetWindowTextLengthW(w);
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(w, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return s;
}

} // namespace srs::win32
