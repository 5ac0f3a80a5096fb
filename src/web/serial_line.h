// SPDX-License-Identifier: GPL-3.0-or-later
// The cable's line in the browser: a serial port through Web Serial, held by
// the Worker that runs the core (worker.js), where the window's own work
// cannot delay a byte. The user chooses the port in the window; each
// exchange opens it at 9600 baud 8N1 without flow control, DTR on and RTS
// off, and closes it again.
#pragma once

#include <cstdint>
#include <string>

#include "cable/line.h"
#include "cable/link.h"
#include "cable/messages.h"
#include "cable/userio.h"

namespace srs::web {

// Opens the port the user chose for this exchange: an empty text, or the
// browser's reason why not (unplugged, refused, open in another tab).
std::string OpenSerial();
// Closes it again and returns once it is closed, so that the next exchange
// can open it.
void CloseSerial();

class SerialLine final : public Line {
public:
    // A byte already received comes at once; otherwise the read waits for
    // the next one, and fails when the time-out has passed first or the port
    // is gone.
    ByteRead ReadByte(std::uint32_t timeoutMs) override;
    // Hands the byte to the port, which sends it in the pause that follows;
    // fails only once the port is known gone.
    bool WriteByte(std::uint8_t b) override;
    // Drops every byte received up to now.
    void Purge() override;
};

// Runs an exchange as every handler does: opens the chosen port, runs the
// exchange over it and closes it again. When the port cannot be had it
// shows "Can`t open COM1 port !" with the browser's reason, and runs nothing.
template <typename Exchange> void WithSerial(UserIO& ui, Exchange&& exchange) {
    const std::string reason = OpenSerial();
    if (!reason.empty()) {
        ui.ShowMessage(msg::CantOpenCom1, msg::Error, Icon::Error, reason);
        return;
    }
    SerialLine line;
    CableLink link(line, ui);
    exchange(link);
    CloseSerial();
}

} // namespace srs::web
