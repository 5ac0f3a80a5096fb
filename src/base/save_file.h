// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a file the user keeps (a report, a support log) so that a failure
// never costs the good file that was there before.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace srs {

// Writes bytes to a temporary file beside path and renames it over path: a
// reader sees the old file or the new one, never half of one, and a failed
// save leaves no temporary file behind. "" on success, otherwise the reason
// in the system's words ("No space left on device", "Access is denied.").
// Only a regular file is replaced: anything else that is there (a device, a
// FIFO, a folder) is refused, and so is a read-only file. A symbolic link is
// written through: its target is replaced, in its own folder, with its owner
// and permissions, and the link stays.
std::string WriteAtomically(const std::filesystem::path& path, std::string_view bytes);

// What a window says when a save failed: the heading ("The report was not
// saved."), a line break, then the path and the reason.
std::string NotSavedText(const std::string& heading, const std::string& path,
                         const std::string& reason);

// Why a file was not saved, for a line of its own: "cannot write PATH:
// REASON".
std::string CannotWriteText(const std::string& path, const std::string& reason);

#ifdef _WIN32
// The system's words for a Windows error code (GetLastError), in UTF-8 and
// in the system's language; "" when it has none.
std::string WindowsSystemText(unsigned long code);
// The same, or "error 5" when the system has no words for it.
std::string WindowsErrorText(unsigned long code);
#endif

} // namespace srs
