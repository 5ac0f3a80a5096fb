// SPDX-License-Identifier: GPL-3.0-or-later
// Firmware files: their layout, the tests a file must pass before it is sent,
// and reading one whole into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "cable/frame.h"

namespace srs {

//   0            format mark 0xCD
//   1..10        update header: the data of every block's commit frame
//   11           block count N
//   12..15       reserved
//   16 + 258 k   block k+1: lead byte, 256 data bytes, trail byte
inline constexpr std::size_t RomMaxSize = 65535;
inline constexpr std::uint8_t RomFormatMark = 0xCD;
inline constexpr std::size_t RomHeaderOffset = 1;
inline constexpr std::size_t RomHeaderSize = 10;
inline constexpr std::size_t RomBlockCountOffset = 11;
inline constexpr std::size_t RomFirstBlock = 16;
inline constexpr std::size_t RomBlockDataSize = 256;
inline constexpr std::size_t RomBlockSize = 1 + RomBlockDataSize + 1;

// Why a file is not sent: the message box's text and its detail.
struct Refusal {
    std::string text;
    std::string detail;
};

// Tests a whole file as read: its size, its format mark, and that it holds
// its header and every block it counts, so that the transfer never reads
// past its end. Nothing when it can be sent.
std::optional<Refusal> CheckRomImage(const Bytes& image);

// Reads the file at path into image and tests it. The size is tested before
// anything is read, and a file that passes replaces the image with exactly its
// bytes, read in one go. A file that cannot be opened or read gives the
// system's reason. Nothing when the image can be sent.
std::optional<Refusal> LoadRomFile(const std::string& path, Bytes& image);

} // namespace srs
