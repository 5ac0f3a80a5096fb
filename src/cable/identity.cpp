#include "identity.h"

#include "port.h"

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

void UnitIdExchange(CableLink& link) {
    link.WakeUp(); // its status does not matter: the query is sent anyway
    std::uint8_t status = 0;
    Bytes reply;
    link.SendDataFrame(CmdUnitId, {0x10});
    link.GetDataFrame(status, reply);
    if (status != RxGood)
        link.ui().ShowMessage("No communication. Turn power OFF/ON !", "Error", Icon::Error);
    else
        link.ui().SetUnitId(DisplayText(FrameData(reply)));
}

void ReadUnitId(MainState& s, UserIO& ui) {
    WithCom1(s, ui, [](CableLink& link) { UnitIdExchange(link); });
}

} // namespace srs
