// SPDX-License-Identifier: GPL-3.0-or-later
// The cable model as a line the link can talk over, inside the program: no
// port, no pseudo-terminal. With SteadyClock it behaves as a serial port with
// the cable on its far end; with VirtualClock waits take no time at all.
#pragma once

#include <cstdint>
#include <deque>

#include "cable/line.h"
#include "vcable/clock.h"
#include "vcable/model.h"

namespace srs::vcable {

class ModelLine : public Line {
public:
    // Like an opened port: it lives until the cable is next unplugged, after
    // which it stays dead even when the cable comes back. Nothing the cable
    // sent before is dropped.
    ModelLine(CableModel& model, Clock& clock);

    // ReadComByte's contract: a byte already on the line comes at once;
    // otherwise the read waits for the next one if it comes strictly before
    // the time-out, and fails (ComError) once the time-out has passed.
    // A dead line fails at once.
    ByteRead ReadByte(std::uint32_t timeoutMs) override;
    // Hands the byte to the cable at the clock's time; on a dead line it
    // fails instead.
    bool WriteByte(std::uint8_t b) override;
    // Drops what has come in and not been read, and tells the cable.
    void Purge() override;

    bool Alive() const { return alive_; }

private:
    void Pump(Time now);

    CableModel& model_;
    Clock& clock_;
    std::deque<Output> rx_; // bytes on the line, oldest first
    bool alive_;
};

} // namespace srs::vcable
