// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/identity.h"
#include "cable/connection_check.h"
#include "cable/messages.h"

#include "cable/port.h"

namespace srs {

std::string DisplayText(const Bytes& bytes) {
    std::string s;
    for (const auto b : bytes) {
        if (b >= 0x20 && b < 0x7F) {
            s += static_cast<char>(b);
        } else if (b >= 0xA0) {
            s += static_cast<char>(0xC0 | (b >> 6));
            s += static_cast<char>(0x80 | (b & 0x3F));
        } else {
            s += "\xEF\xBF\xBD";
        }
    }
    return s;
}

IdentityRead UnitIdExchange(CableLink& link) {
    IdentityRead r;
    r.outcome = Outcome::Stopped;
    if (link.ui().StopRequested()) return r;
    link.WakeUp(); // its status does not matter: the query is sent anyway
    if (link.ui().StopRequested()) return r;
    link.SendDataFrame(CmdUnitId, {0x10});
    const Received reply = link.GetDataFrame();
    if (!reply.good()) {
        link.ui().ShowMessage(tr(msg::IdentityNoReply), tr(msg::Error), Icon::Error,
                              SeenLineDetail(link.record(), link.ui().Where()));
        r.outcome = OutcomeOf(msg::IdentityOutcomes, msg::IdentityNoReply);
        return r;
    }
    r.outcome = Outcome::Done;
    r.unitId = DisplayText(FrameData(reply.frame));
    link.ui().SetUnitId(r.unitId);
    return r;
}

IdentityRead ReadUnitId(const CablePort& port, UserIO& ui) {
    return WithPort(port, ui, [](CableLink& link) { return UnitIdExchange(link); });
}

} // namespace srs
