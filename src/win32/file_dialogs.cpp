// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/file_dialogs.h"

#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

#include "controller/layout.h"
#include "win32/text.h"

namespace srs::win32 {

namespace {

// Where the filter's pattern is "*.ext": "ext".
std::wstring SuffixOf(const std::wstring& pattern) {
    if (pattern.rfind(L"*.", 0) != 0 || pattern.find_first_of(L"*?;", 2) != std::wstring::npos)
        return {};
    return pattern.substr(2);
}

// What both dialogs fill alike: the owner, the filter, the first one chosen,
// the name's buffer (holding name) and the flags every dialog of the program
// has.
struct Dialog {
    std::wstring filter, file;
    OPENFILENAMEW ofn{};

    Dialog(HWND owner, const std::vector<FileFilter>& filters, const std::wstring& name)
        : filter(FilterString(filters)), file(32768, L'\0') {
        std::copy_n(name.begin(), std::min<std::size_t>(name.size(), file.size() - 1),
                    file.begin());
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = static_cast<DWORD>(file.size());
        ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    }
    std::wstring Path() const { return std::wstring(file.c_str()); }
};

// The layout's filters of the open dialog.
std::vector<FileFilter> OpenFilters() {
    std::vector<FileFilter> filters;
    for (const auto& entry : layout::OpenFilters)
        filters.emplace_back(Wide(tr(entry.name)), Wide(entry.pattern));
    return filters;
}

} // namespace

std::wstring FilterString(const std::vector<FileFilter>& filters) {
    std::wstring f;
    for (const auto& [name, pattern] : filters) {
        f += name;
        f += L'\0';
        f += pattern;
        f += L'\0';
    }
    f += L'\0';
    return f;
}

std::wstring OpenFilterString() {
    return FilterString(OpenFilters());
}

std::wstring OpenDefaultExtension() {
    return SuffixOf(Wide(layout::OpenDefaultExtension));
}

std::wstring ChooseFirmwareFile(HWND owner) {
    Dialog d(owner, OpenFilters(), {});
    const std::wstring ext = OpenDefaultExtension();
    d.ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    // A typed name need not exist: the Start button says so when it does not.
    if (GetOpenFileNameW(&d.ofn) == FALSE) return {};
    return d.Path();
}

std::wstring SaveStartFolder(const std::wstring& last) {
    if (!last.empty()) {
        const DWORD a = GetFileAttributesW(last.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0) return last;
    }
    PWSTR documents = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &documents)))
        folder = documents;
    CoTaskMemFree(documents);
    return folder;
}

std::wstring ChooseSaveFile(HWND owner, const std::wstring& title, const std::wstring& name,
                            const std::vector<FileFilter>& filters, const std::wstring& folder) {
    Dialog d(owner, filters, name);
    // A name typed without a suffix takes the chosen filter's.
    const std::wstring ext = filters.empty() ? std::wstring() : SuffixOf(filters.front().second);
    d.ofn.lpstrTitle = title.c_str();
    const std::wstring start = SaveStartFolder(folder);
    d.ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    d.ofn.lpstrDefExt = ext.c_str();
    d.ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (GetSaveFileNameW(&d.ofn) == FALSE) return {};
    return d.Path();
}

} // namespace srs::win32
