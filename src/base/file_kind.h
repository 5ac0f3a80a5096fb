// SPDX-License-Identifier: GPL-3.0-or-later
// What a path names, for the files a user hands us or keeps: only a regular
// file is read or written. A FIFO would be waited on, a device read without
// end or, written as root, replaced by a file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace srs {

enum class FileKind { Missing, Regular, Folder, Pipe, Device, Other };

// What path names, symbolic links followed.
FileKind KindOf(const std::filesystem::path& path);

// The kind of a st_mode from stat.
FileKind KindOfMode(unsigned mode);

// Why it is not read or written as a file ("It is a device, not a file."),
// or nullptr for a regular file or nothing at all.
const char* NotAFileText(FileKind kind);

// A path as UTF-8 text, for a message.
std::string PathText(const std::filesystem::path& path);

enum class ReadStatus { Read, Missing, NotAFile, TooBig, Failed };

struct FileRead {
    ReadStatus status = ReadStatus::Read;
    std::string reason; // for NotAFile and Failed, in a user's words
};

// Reads a whole regular file of at most limit bytes into bytes. The kind is
// looked at before the open, since opening a device may act on it (a serial
// port's control lines), and again on what was opened. The open does not
// block, so a FIFO cannot hang it, and the size is tested before anything is
// read. bytes is only changed when the file was read.
FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes);
// The same for a path in the system's narrow encoding (on Windows its code
// page), as the windows hand over a firmware file's name.
FileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes);

} // namespace srs
