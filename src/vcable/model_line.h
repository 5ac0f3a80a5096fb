// SPDX-License-Identifier: GPL-3.0-or-later
// The cable model as a line the link can talk over, inside the program: no
// port, no pseudo-terminal. With SteadyClock it behaves as a serial port with
// the cable on its far end; with VirtualClock waits take no time at all.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

#include "cable/line.h"
#include "vcable/adapter.h"
#include "vcable/clock.h"
#include "vcable/model.h"

namespace srs::vcable {

class ModelLine : public Line {
public:
    // Like an opened port: it lives until the cable is next unplugged, after
    // which it stays dead even when the cable comes back. Nothing the cable
    // sent before is dropped. With an adapter, what the cable sends and the
    // adapter's echo reach the line through it.
    ModelLine(CableModel& model, Clock& clock, Adapter* adapter = nullptr);

    // ReadComByte's contract: a byte already on the line comes at once;
    // otherwise the read waits for the next one if it comes strictly before
    // the time-out, and fails (ComError) once the time-out has passed.
    // A dead line fails at once.
    ByteRead ReadByte(std::uint32_t timeoutMs) override;
    // Hands the byte to the cable at the clock's time; on a dead line it
    // fails instead. On a line with echo (the scenario's echo) the byte
    // first crosses the line, as at 9600 baud: the cable takes it, and the
    // echo hands it back, EchoDelay after the write.
    bool WriteByte(std::uint8_t b) override;
    // Drops what has come in and not been read, and tells the cable. A byte
    // still crossing the line goes on.
    void Purge() override;
    // The bytes that have come, which a read would take at once. A dead line
    // cannot tell.
    InputWaiting BytesWaiting() override;

    bool Alive() const { return alive_; }

    // A byte's ten bits at 9600 baud take a little over this.
    static constexpr std::chrono::milliseconds EchoDelay{1};

private:
    struct Crossing {
        Time arrives;
        std::uint8_t byte;
    };

    void Pump(Time now);

    CableModel& model_;
    Clock& clock_;
    Adapter* adapter_;
    std::deque<Output> rx_;         // bytes on the line, oldest first
    std::deque<Crossing> crossing_; // bytes written, not yet at the cable
    bool alive_;
};

} // namespace srs::vcable
