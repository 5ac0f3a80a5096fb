// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/loader.h"
#include "update/messages.h"

#include "base/file_kind.h"

namespace srs {

namespace {

Refusal TooBig() {
    return {tr(msg::FileTooBig), {}};
}

std::string FileDetail(const std::string& path) {
    // TRANSLATORS: Detail of "Can`t read file !".
    if (path.empty()) return tr("No file was chosen.");
    // TRANSLATORS: Detail of "Can`t read file !". %s is the file's full path.
    return Format(tr("File: %s"), path.c_str());
}

Refusal FileError(const std::string& path, const std::string& reason) {
    return {std::string(tr(msg::CantReadFile)) + "\r" + reason, FileDetail(path)};
}

} // namespace

std::optional<Refusal> CheckRomImage(const Bytes& image) {
    if (image.size() > RomMaxSize) return TooBig();
    if (image.empty() || image[0] != RomFormatMark) return Refusal{tr(msg::UnknownFormat), {}};
    // Far below RomMaxSize, which an int holds.
    const int size = static_cast<int>(image.size());
    if (image.size() < RomFirstBlock)
        return Refusal{tr(msg::FileTooShort),
                       // TRANSLATORS: Detail of "File is too short !": the file's size in bytes,
                       // then the header's (16). The first number may be 1: word it so that any
                       // number reads right.
                       Format(tr("The file holds %d bytes; its header alone needs %d."), size,
                              static_cast<int>(RomFirstBlock))};
    const std::size_t blocks = image[RomBlockCountOffset];
    const std::size_t needed = RomFirstBlock + RomBlockSize * blocks;
    if (image.size() < needed)
        return Refusal{tr(msg::FileTooShort),
                       // TRANSLATORS: Detail of "File is too short !": the file's size in bytes,
                       // the number of blocks its header announces (0 to 255), and the bytes
                       // that header and blocks need. Word it so that any number reads right.
                       Format(tr("The file holds %d bytes; its header and %d blocks need %d."),
                              size, static_cast<int>(blocks), static_cast<int>(needed))};
    return std::nullopt;
}

std::optional<Refusal> LoadRomFile(const std::string& path, Bytes& image) {
    std::string bytes;
    const FileRead read = ReadRegularFile(path, RomMaxSize, bytes);
    switch (read.status) {
    case ReadStatus::Read:
        break;
    case ReadStatus::TooBig:
        return TooBig();
    case ReadStatus::Missing:
    case ReadStatus::NotAFile:
    case ReadStatus::Failed:
        return FileError(path, read.reason);
    }
    image.assign(bytes.begin(), bytes.end());
    return CheckRomImage(image);
}

} // namespace srs
