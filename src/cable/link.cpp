#include "link.h"

#include <string>

namespace srs {

namespace {
constexpr unsigned BytePauseMs = 3;
} // namespace

void CableLink::SendDataFrame(std::uint8_t command, const Bytes& data) {
    const Bytes frame = BuildFrame(command, data);
    ui_.Trace("> " + HexBytes(frame));
    for (std::size_t i = 0; i < frame.size(); ++i) {
        line_.WriteByte(frame[i]);
        if (i + 1 < frame.size()) ui_.Pause(BytePauseMs);
    }
}

void CableLink::GetDataFrame(std::uint8_t& status, Bytes& frame) {
    status = RxGood;
    frame.clear();
    ui_.KeepAlive();
    FrameParser p;
    bool done = false;
    while (!done) {
        const std::uint8_t b = line_.ReadByte(p.NextTimeout());
        done = p.Push(b, rs232::ComError == 1);
    }
    status = p.Status();
    frame = p.Text();
    ui_.Trace("< " + HexBytes(frame) + "  [status " + std::to_string(status) + "]");
}

std::uint8_t CableLink::WakeUp() {
    SendDataFrame(CmdWakeUp, {0x10});
    ui_.Pause(1);
    line_.Purge();
    ui_.Pause(10);
    std::uint8_t status = 0;
    Bytes reply;
    GetDataFrame(status, reply);
    return status;
}

void CableLink::RestartCommunication(std::uint8_t& LinkLost) {
    LinkLost = 0;
    std::uint8_t failures = 0;
    for (;;) {
        ui_.Pause((failures + 1u) * 200u);
        line_.Purge();
        if (WakeUp() != RxGood) {
            ++failures;
            ui_.RepaintMain();
            if (failures >= 3) {
                LinkLost = 1;
                return;
            }
            continue;
        }
        std::uint8_t status = 0;
        Bytes reply;
        SendDataFrame(CmdStatus, {0x10});
        GetDataFrame(status, reply);
        if (status == RxGood) return;
        ++failures;
        ui_.RepaintMain();
        if (failures >= 10) {
            LinkLost = 1;
            return;
        }
    }
}

} // namespace srs
