// SPDX-License-Identifier: GPL-3.0-or-later
// The USB serial adapter between the cable and the program's port, as an
// FTDI chip behaves: it holds what comes from the line until its latency
// timer runs out or a packet's worth waits, and on a K-line adapter every
// byte the program writes comes back to it through that same buffer.
//
// When the timer restarts. FTDI's note on latency (AN232B-04) says the timer
// measures the time since the chip last sent the host data, that every
// packet sent restarts it, and that when it runs out the chip sends its two
// status bytes with whatever it holds. It sends them with nothing held, too:
// the Linux driver (ftdi_sio) takes those status-only packets from an idle
// chip every period. So a byte that comes in does not restart the timer: it
// ticks a whole period after the last packet, and a byte waits anything from
// nothing to a whole period, however closely the line's bytes follow one
// another. A packet that fills, 62 bytes beside the 2 status bytes, goes at
// once and starts the next period.
//
// A purge does not reach the chip: ftdi_sio sends it nothing on tcflush,
// which empties only the host's buffers. What the chip holds then comes
// after the purge.
//
// Like the cable model it reads no clock: its caller says what time it is.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "cable/frame.h"
#include "vcable/model.h"

namespace srs::vcable {

struct AdapterOptions {
    std::chrono::milliseconds latency{0}; // 0: no timer, a byte passes as it comes
    bool echo = false;                    // the program's bytes come back, as on a K-line

    bool Direct() const { return latency.count() == 0 && !echo; }
};

// "off", "1" or "16" (milliseconds) for the latency; false for anything else.
bool ParseLatency(const std::string& text, std::chrono::milliseconds& latency);

class Adapter {
public:
    // The data bytes of one packet to the host.
    static constexpr std::size_t PacketBytes = 62;
    // Plugged in at start: its first period begins there.
    explicit Adapter(AdapterOptions options, Time start = Time{0});

    // A byte from the cable reached the chip at t. Times never go back.
    void FromCable(Time t, std::uint8_t byte);
    // The cable took a byte the program wrote at t. With echo the chip has
    // it back at the same time, ahead of any answer: on a K-line both see
    // the one wire.
    void FromProgram(Time t, std::uint8_t byte);

    // Sends the host everything due up to t. A byte that came at t' goes
    // with the first period that ends after t'.
    void AdvanceTo(Time t);
    // When the adapter next has something to do, if at all.
    std::optional<Time> NextWake() const;
    // What the host got since the last call, oldest first.
    Bytes TakeOutput();

    // Unplugged and plugged in again at t: what it held is gone.
    void Restart(Time t);

    const AdapterOptions& options() const { return options_; }

private:
    void Arrive(Time t, std::uint8_t byte);
    void Send(Time t);

    AdapterOptions options_;
    Bytes held_;      // in the chip, not yet sent to the host
    Bytes out_;       // sent to the host
    Time lastPacket_; // the period runs from here
};

} // namespace srs::vcable
