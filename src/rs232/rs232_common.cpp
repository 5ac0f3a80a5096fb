// The parts of the serial line that are the same on every platform.
#include "rs232.h"

namespace rs232 {

int ComError = 0;

std::string WordToHex(std::uint16_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i) {
        s[static_cast<std::size_t>(i)] = digits[value & 0xF];
        value = static_cast<std::uint16_t>(value >> 4);
    }
    return s;
}

std::string ByteToHex(std::uint8_t value) {
    return WordToHex(value).substr(2);
}

} // namespace rs232
