// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/hex.h"

namespace srs {

namespace {
constexpr char Digits[] = "0123456789ABCDEF";
} // namespace

std::string WordToHex(std::uint16_t value) {
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i) {
        s[static_cast<std::size_t>(i)] = Digits[value & 0xF];
        value = static_cast<std::uint16_t>(value >> 4);
    }
    return s;
}

std::string ByteToHex(std::uint8_t value) {
    return WordToHex(value).substr(2);
}

std::string HexBytes(const Bytes& bytes) {
    std::string s;
    s.reserve(bytes.size() * 3);
    for (const auto b : bytes) {
        if (!s.empty()) s += ' ';
        s += ByteToHex(b);
    }
    return s;
}

} // namespace srs
