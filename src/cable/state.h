// What the main window keeps between two user actions, and the position of a
// running transfer. The window owns one of these; the procedures work on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frame.h"
#include "rs232.h"

namespace srs {

struct MainState {
    rs232::Handle ComHandle = rs232::InvalidHandle; // meaningful only while a handler runs
    std::array<std::uint8_t, 64> FaultData{};       // FaultData[0] is position 1
    std::string RomFileName;                        // full path of the chosen file
    Bytes RomImage;                                 // the whole file, read at each Start
    std::uint8_t LinkLost = 0;
    std::uint16_t BlockOffset = 0;
    std::uint8_t BlocksLeft = 0;
};

} // namespace srs
