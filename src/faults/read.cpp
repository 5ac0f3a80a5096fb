// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/read.h"
#include "faults/messages.h"

#include <algorithm>

#include "faults/catalogue.h"

namespace srs {

namespace {

constexpr int PollsPerStep = 15;
constexpr int WaitBarMax = 100;

} // namespace

void FaultExchange(CableLink& link, FaultReadIO& ui, FaultBuffer& FaultData, std::uint8_t type) {
    Line& line = link.line();
    // A stop is taken between two frames or polls, without a message.
    if (ui.StopRequested()) return;

    if (type <= 3) {
        link.SendDataFrame(CmdOpenTypes1to3, {'O'});
        ui.Pause(1);
        line.Purge();
    } else {
        link.SendDataFrame(CmdOpenTypes4to6, {'K'});
        ui.Pause(1);
        line.Purge();
        ui.Pause(10);
    }

    ui.ShowWait();
    ui.SetWaitPosition(0);
    int position = 0, polls = 0;
    bool ready = false;
    while (!ready) {
        ui.KeepAlive();
        if (ui.StopRequested()) return;
        const ByteRead read = line.ReadByte(ByteTimeoutMs);
        ++polls;
        ready = read.byte == LoneReady;
        if (polls == PollsPerStep) {
            position = std::min(position + 1, WaitBarMax);
            ui.SetWaitPosition(position);
            polls = 0;
        }
        if (read.ComError) {
            ui.ShowMessage(tr(msg::NoModule), tr(msg::Error), Icon::Error);
            return;
        }
        // A cable that keeps talking but never gets through is given up
        // once the bar is full, rather than waited on for ever.
        if (!ready && position == WaitBarMax && polls == 0) {
            ui.ShowMessage(tr(msg::NoModule), tr(msg::Error), Icon::Error);
            return;
        }
    }

    ui.SetWaitPosition(WaitBarMax);
    const Received ack = link.GetDataFrame();
    if (ack.ComError || (ack.good() && ReplyCode(ack.frame) != ReplyOk)) {
        ui.ShowMessage(tr(msg::NoCommunication), tr(msg::Error), Icon::Error);
        return;
    }

    line.Purge();
    FaultData.fill(0);
    std::size_t at = 0;
    for (int request = 1; request <= 3; ++request) {
        if (ui.StopRequested()) return;
        link.SendDataFrame(CmdFaultData, {'O'});
        ui.Pause(1);
        const Received reply = link.GetDataFrame();
        // Only a whole, good frame is fault data: a damaged one would show
        // faults the module never reported, or silently drop some.
        if (reply.ComError || !reply.good() || ReplyCode(reply.frame) != CmdFaultData) {
            ui.ShowMessage(tr(msg::NoCommunication), tr(msg::Error), Icon::Error);
            return;
        }
        for (const auto b : FrameData(reply.frame))
            if (at < FaultData.size()) FaultData[at++] = b;
    }
    DecodeFaults(type, FaultData, ui);
}

void ReadFaultCodes(const CablePort& port, rs232::Handle& ComHandle, FaultBuffer& FaultData,
                    FaultReadIO& ui, bool modelSelected, const std::string& modelName) {
    // A count beside an emptied report would pass for this read's result.
    ui.ClearReport();
    ui.SetFaultCount("");
    if (!modelSelected) return;
    const std::uint8_t type = ModuleTypeOf(modelName);
    if (type == 0) {
        ui.ShowMessage(tr(msg::SelectVehicle), tr(msg::Opel), Icon::Warning);
        return;
    }
    WithPort(port, ComHandle, ui, [&](CableLink& link) {
        FaultExchange(link, ui, FaultData, type);
        ui.HideWait();
    });
}

} // namespace srs
