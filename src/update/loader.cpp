// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/loader.h"
#include "update/messages.h"

#include "base/file_kind.h"

namespace srs {

namespace {

Refusal TooBig() {
    return {msg::FileTooBig, {}};
}

std::string FileDetail(const std::string& path) {
    return path.empty() ? "No file was chosen." : "File: " + path;
}

Refusal FileError(const std::string& path, const std::string& reason) {
    return {std::string(msg::CantReadFile) + "\r" + reason, FileDetail(path)};
}

} // namespace

std::optional<Refusal> CheckRomImage(const Bytes& image) {
    if (image.size() > RomMaxSize) return TooBig();
    if (image.empty() || image[0] != RomFormatMark) return Refusal{msg::UnknownFormat, {}};
    const std::string holds = "The file holds " + std::to_string(image.size()) + " bytes; ";
    if (image.size() < RomFirstBlock)
        return Refusal{msg::FileTooShort,
                       holds + "its header alone needs " + std::to_string(RomFirstBlock) + "."};
    const std::size_t blocks = image[RomBlockCountOffset];
    const std::size_t needed = RomFirstBlock + RomBlockSize * blocks;
    if (image.size() < needed)
        return Refusal{msg::FileTooShort, holds + "its header and " + std::to_string(blocks) +
                                              " blocks need " + std::to_string(needed) + "."};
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
