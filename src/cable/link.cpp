// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/link.h"

#include <string>

#include "cable/hex.h"

namespace srs {

namespace {
constexpr unsigned BytePauseMs = 3;
} // namespace

void CableLink::SendDataFrame(std::uint8_t command, const Bytes& data) {
    const Bytes frame = BuildFrame(command, data);
    ui_.Trace("> " + HexBytes(frame));
    const std::size_t last = frame.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        line_.WriteByte(frame[i]); // a failed write shows as a missing reply
        ui_.Pause(BytePauseMs);
    }
    // Looked at before the last byte: the echo of the bytes so far is back,
    // and no reply can have begun, however long this program is held up
    // here. Nothing reads in between, so what waits now waits as it goes.
    const InputWaiting waiting = line_.BytesWaiting();
    echo_ = waiting.ComError || waiting.bytes > 0 ? frame : Bytes{};
    line_.WriteByte(frame[last]);
}

Received CableLink::ReceiveFrame() {
    FrameParser p;
    ByteRead read;
    bool done = false;
    while (!done) {
        read = line_.ReadByte(p.NextTimeout());
        done = p.Push(read.byte, read.ComError);
    }
    return {p.Status(), p.Text(), read.ComError};
}

Received CableLink::GetDataFrame() {
    ui_.KeepAlive();
    Received r = ReceiveFrame();
    if (r.good() && r.frame == echo_) {
        ui_.Trace("< " + HexBytes(r.frame) + "  [echo]");
        echo_.clear();
        r = ReceiveFrame();
    }
    ui_.Trace("< " + HexBytes(r.frame) + "  [status " +
              std::to_string(static_cast<unsigned>(r.status)) + "]");
    return r;
}

RxStatus CableLink::WakeUp() {
    SendDataFrame(CmdWakeUp, {0x10});
    ui_.Pause(1);
    line_.Purge();
    ui_.Pause(10);
    return GetDataFrame().status;
}

bool CableLink::RestartCommunication() {
    unsigned failures = 0;
    for (;;) {
        ui_.Pause((failures + 1u) * 200u);
        if (ui_.StopRequested()) return false;
        line_.Purge();
        if (WakeUp() != RxStatus::Good) {
            ++failures;
            ui_.RepaintMain();
            if (failures >= 3) return false;
            continue;
        }
        if (ui_.StopRequested()) return false;
        SendDataFrame(CmdStatus, {0x10});
        if (GetDataFrame().good()) return true;
        ++failures;
        ui_.RepaintMain();
        if (failures >= 10) return false;
    }
}

} // namespace srs
