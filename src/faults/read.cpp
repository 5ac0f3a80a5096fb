#include "read.h"

#include <algorithm>

#include "catalogue.h"
#include "decoder.h"
#include "port.h"

namespace srs {

namespace {

constexpr int PollsPerStep = 15;
constexpr int WaitBarMax = 100;

const char* const NoCommunication = "No communication !";
const char* const NoModule = "No communication, power OFF/ON !";

} // namespace

void FaultExchange(CableLink& link, MainState& s, std::uint8_t type) {
    UserIO& ui = link.ui();
    Line& line = link.line();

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
        const std::uint8_t b = line.ReadByte(ByteTimeoutMs);
        ++polls;
        ready = b == LoneReady;
        if (polls == PollsPerStep) {
            position = std::min(position + 1, WaitBarMax);
            ui.SetWaitPosition(position);
            polls = 0;
        }
        if (rs232::ComError == 1) {
            ui.ShowMessage(NoModule, "Error", Icon::Error);
            return;
        }
        // A cable that keeps talking but never gets through is given up
        // once the bar is full, rather than waited on for ever.
        if (!ready && position == WaitBarMax && polls == 0) {
            ui.ShowMessage(NoModule, "Error", Icon::Error);
            return;
        }
    }

    ui.SetWaitPosition(WaitBarMax);
    std::uint8_t status = 0;
    Bytes reply;
    link.GetDataFrame(status, reply);
    if (rs232::ComError == 1 || (status == RxGood && ReplyCode(reply) != ReplyOk)) {
        ui.ShowMessage(NoCommunication, "Error", Icon::Error);
        return;
    }

    line.Purge();
    s.FaultData.fill(0);
    std::size_t at = 0;
    for (int request = 1; request <= 3; ++request) {
        link.SendDataFrame(CmdFaultData, {'O'});
        ui.Pause(1);
        link.GetDataFrame(status, reply);
        // Only a whole, good frame is fault data: a damaged one would show
        // faults the module never reported, or silently drop some.
        if (rs232::ComError == 1 || status != RxGood || ReplyCode(reply) != CmdFaultData) {
            ui.ShowMessage(NoCommunication, "Error", Icon::Error);
            return;
        }
        for (const auto b : FrameData(reply))
            if (at < s.FaultData.size()) s.FaultData[at++] = b;
    }
    DecodeFaults(type, s, ui);
}

void ReadFaultCodes(MainState& s, UserIO& ui, bool modelSelected, const std::string& modelName) {
    ui.ClearReport();
    if (!modelSelected) return;
    const std::uint8_t type = ModuleTypeOf(modelName);
    if (type == 0) {
        ui.ShowMessage("Select vehicle type !", "Opel", Icon::Warning);
        return;
    }
    WithCom1(s, ui, [&](CableLink& link) {
        FaultExchange(link, s, type);
        ui.HideWait();
    });
}

} // namespace srs
