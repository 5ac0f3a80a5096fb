// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/serial_line.h"

#include <emscripten.h>

#include "rs232/rs232.h"

namespace {

// The bodies are in worker.js, with the line's state.
EM_ASYNC_JS(int, srsdiag_serial_open, (), { return await srsdiagOpen(); });
EM_JS(void, srsdiag_serial_reason, (char* out, int size), { srsdiagReason(out, size); });
EM_ASYNC_JS(void, srsdiag_serial_close, (), { await srsdiagClose(); });
EM_JS(int, srsdiag_serial_take, (), { return srsdiagTake(); });
EM_ASYNC_JS(int, srsdiag_serial_wait, (double deadline), { return await srsdiagWait(deadline); });
EM_JS(int, srsdiag_serial_write, (int byte), { return srsdiagWrite(byte); });
EM_JS(void, srsdiag_serial_purge, (), { srsdiagPurge(); });

} // namespace

namespace srs::web {

std::string OpenSerial() {
    const int size = srsdiag_serial_open();
    std::string reason(static_cast<std::size_t>(size), '\0');
    // The terminating NUL goes to the string's own.
    srsdiag_serial_reason(reason.data(), size + 1);
    return reason;
}

void CloseSerial() {
    srsdiag_serial_close();
}

std::uint8_t SerialLine::ReadByte(std::uint32_t timeoutMs) {
    rs232::ComError = 0;
    const double start = emscripten_get_now();
    int b = srsdiag_serial_take();
    if (b < 0) b = srsdiag_serial_wait(start + timeoutMs);
    // As on a serial port: a byte that came only as the time-out ran out
    // counts as none.
    if (b < 0 || emscripten_get_now() - start >= timeoutMs) {
        rs232::ComError = 1;
        return 0;
    }
    return static_cast<std::uint8_t>(b);
}

void SerialLine::WriteByte(std::uint8_t b) {
    if (srsdiag_serial_write(b) == 0) rs232::ComError = 1;
}

void SerialLine::Purge() {
    srsdiag_serial_purge();
}

} // namespace srs::web
