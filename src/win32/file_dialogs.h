// SPDX-License-Identifier: GPL-3.0-or-later
// The native open and save dialogs of the Windows window.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/win32.h"

namespace srs::win32 {

// A dialog's filter: a name and a pattern ("*.txt").
using FileFilter = std::pair<std::wstring, std::wstring>;

// The open dialog of the Open button: the layout's filter, the first entry
// chosen. Gives the full path of the file chosen, or nothing.
std::wstring ChooseFirmwareFile(HWND owner);

// The filter string of a dialog: pairs of name and pattern, each ended by a
// NUL, and a NUL at the end.
std::wstring FilterString(const std::vector<FileFilter>& filters);
// The open dialog's, from the layout.
std::wstring OpenFilterString();

// The extension the open dialog puts on a name typed without one: the
// layout's, without its "*."; none where that leaves a wildcard.
std::wstring OpenDefaultExtension();

// The folder a save dialog opens in: last (the last save's) while it is a
// folder, otherwise the user's Documents; "" where Windows names none.
std::wstring SaveStartFolder(const std::wstring& last);

// The save dialog: the first filter chosen, a name typed without a suffix
// takes the chosen filter's. Asks before it replaces a file. Opens in
// SaveStartFolder(folder). Gives the full path, or nothing.
std::wstring ChooseSaveFile(HWND owner, const std::wstring& title, const std::wstring& name,
                            const std::vector<FileFilter>& filters, const std::wstring& folder);

} // namespace srs::win32
