// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/read.h"
#include "faults/messages.h"

#include <algorithm>

#include "cable/connection_check.h"
#include "faults/catalogue.h"

namespace srs {

namespace {

constexpr int PollsPerStep = 15;
constexpr int WaitBarMax = 100;

} // namespace

namespace {

FaultRead Said(FaultReadIO& ui, const char* text, const std::string& detail = {}) {
    ui.ShowMessage(tr(text), tr(msg::Error), Icon::Error, detail);
    FaultRead r;
    r.outcome = OutcomeOf(msg::FaultReadOutcomes, text);
    return r;
}

FaultRead StoppedRead() {
    FaultRead r;
    r.outcome = Outcome::Stopped;
    return r;
}

} // namespace

FaultRead FaultExchange(CableLink& link, FaultReadIO& ui, FaultBuffer& FaultData,
                        std::uint8_t type) {
    Line& line = link.line();
    // A stop is taken between two frames or polls, without a message.
    if (ui.StopRequested()) return StoppedRead();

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
    bool ready = false, anyByte = false;
    while (!ready) {
        ui.KeepAlive();
        if (ui.StopRequested()) return StoppedRead();
        const ByteRead read = line.ReadByte(ByteTimeoutMs);
        ++polls;
        ready = read.byte == LoneReady;
        if (polls == PollsPerStep) {
            position = std::min(position + 1, WaitBarMax);
            ui.SetWaitPosition(position);
            polls = 0;
        }
        if (read.ComError)
            return Said(ui, msg::NoModule, anyByte ? std::string() : NoByteDetail(ui.Where()));
        anyByte = true;
        // A cable that keeps talking but never gets through is given up
        // once the bar is full, rather than waited on for ever.
        if (!ready && position == WaitBarMax && polls == 0) return Said(ui, msg::NoModule);
    }

    ui.SetWaitPosition(WaitBarMax);
    const Received ack = link.GetDataFrame();
    if (ack.ComError || (ack.good() && ReplyCode(ack.frame) != ReplyOk))
        return Said(ui, msg::NoCommunication, SeenLineDetail(link.record(), ui.Where()));

    line.Purge();
    FaultData.fill(0);
    std::size_t at = 0;
    for (int request = 1; request <= 3; ++request) {
        if (ui.StopRequested()) return StoppedRead();
        link.SendDataFrame(CmdFaultData, {'O'});
        ui.Pause(1);
        const Received reply = link.GetDataFrame();
        // Only a whole, good frame is fault data: a damaged one would show
        // faults the module never reported, or silently drop some.
        if (reply.ComError || !reply.good() || ReplyCode(reply.frame) != CmdFaultData)
            return Said(ui, msg::NoCommunication, SeenLineDetail(link.record(), ui.Where()));
        for (const auto b : FrameData(reply.frame))
            if (at < FaultData.size()) FaultData[at++] = b;
    }
    FaultRead r;
    r.report = DecodeFaults(type, FaultData, ui);
    r.outcome = IsDecoded(type) ? Outcome::Done : Outcome::NotDecoded;
    r.bytes = FaultData;
    return r;
}

FaultRead ReadFaultCodes(const CablePort& port, FaultBuffer& FaultData, FaultReadIO& ui,
                         bool modelSelected, const std::string& modelName) {
    // A count beside an emptied report would pass for this read's result.
    ui.ClearReport();
    ui.SetFaultCount("");
    FaultRead none;
    none.outcome = Outcome::NoVehicle;
    if (!modelSelected) return none;
    const std::uint8_t type = ModuleTypeOf(modelName);
    if (type == 0) {
        ui.ShowMessage(tr(msg::SelectVehicle), tr(msg::Opel), Icon::Warning);
        none.outcome = OutcomeOf(msg::FaultReadOutcomes, msg::SelectVehicle);
        return none;
    }
    return WithPort(port, ui, [&](CableLink& link) {
        FaultRead r = FaultExchange(link, ui, FaultData, type);
        ui.HideWait();
        return r;
    });
}

} // namespace srs
