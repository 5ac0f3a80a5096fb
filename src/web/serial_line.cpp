// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/serial_line.h"

#include <emscripten.h>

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

ByteRead SerialLine::ReadByte(std::uint32_t timeoutMs) {
    const double start = emscripten_get_now();
    int b = srsdiag_serial_take();
    if (b < 0) b = srsdiag_serial_wait(start + timeoutMs);
    // As on a serial port: a byte that came only as the time-out ran out
    // counts as none.
    if (b < 0 || emscripten_get_now() - start >= timeoutMs) return {0, true};
    return {static_cast<std::uint8_t>(b), false};
}

bool SerialLine::WriteByte(std::uint8_t b) {
    return srsdiag_serial_write(b) != 0;
}

void SerialLine::Purge() {
    srsdiag_serial_purge();
}

} // namespace srs::web
