// SPDX-License-Identifier: GPL-3.0-or-later
// Firmware files for every test that sends one, and what the cable holds
// after taking it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "cable/frame.h"
#include "update/loader.h"

namespace srs::test {

// A file of the given size: format mark, block count at byte 11, and bytes
// that differ from place to place everywhere else.
inline Bytes FileOf(std::size_t size, std::uint8_t mark, std::uint8_t blocks) {
    Bytes f(size);
    for (std::size_t i = 0; i < size; ++i)
        f[i] = static_cast<std::uint8_t>(i * 7 + i / 256 * 13 + 1);
    if (size > 0) f[0] = mark;
    if (size > RomBlockCountOffset) f[RomBlockCountOffset] = blocks;
    return f;
}

// A well-formed file of n blocks: header A1..AA, block k's lead byte 2k-1 and
// trail byte 2k, so block 1 opens with lead 01 and trail 02.
inline Bytes RomOf(std::uint8_t blocks) {
    Bytes f = FileOf(RomFirstBlock + RomBlockSize * blocks, RomFormatMark, blocks);
    for (std::size_t i = 0; i < RomHeaderSize; ++i)
        f[RomHeaderOffset + i] = static_cast<std::uint8_t>(0xA1 + i);
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::size_t o = RomFirstBlock + RomBlockSize * k;
        f[o] = static_cast<std::uint8_t>(2 * k + 1);
        f[o + RomBlockSize - 1] = static_cast<std::uint8_t>(2 * k + 2);
    }
    return f;
}

// What a cable that accepted the first n blocks of rom holds: the update
// header, then each block as the file has it; nothing before the first.
inline Bytes AcceptedOf(const Bytes& rom, std::size_t blocks) {
    if (blocks == 0) return {};
    const auto header = rom.begin() + RomHeaderOffset;
    Bytes out(header, header + RomHeaderSize);
    const auto first = rom.begin() + RomFirstBlock;
    out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(RomBlockSize * blocks));
    return out;
}

// What an update adds to its message when it stopped at block `block` of
// `blocks` after a block frame had gone out, for the file given as `file`.
inline std::string WayBack(int block, int blocks, const std::string& file) {
    return "The update stopped at block " + std::to_string(block) + " of " +
           std::to_string(blocks) +
           ". The cable's firmware is now incomplete.\nThe way back: switch the cable off and on, "
           "then run the update again with the same file: " +
           file;
}

inline std::string WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The whole file, or nothing when it does not exist.
inline Bytes ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

} // namespace srs::test
