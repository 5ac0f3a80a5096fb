// SPDX-License-Identifier: GPL-3.0-or-later
// The fault read's data gathering on any sequence of replies. The first
// input byte picks the module type 1..6; the rest is what the cable sends
// after the opening command, replayed until it runs out and then silent.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "faults/read.h"
#include "fuzz/fuzz.h"
#include "support/replay_line.h"

using namespace srs;

namespace {

// The frames the link received, from its trace: "< 2F 5A ...  [status 0]".
// An echo or early bytes it dropped ("< 2F 5A ...  [echo]", "[dropped]"),
// bytes polled alone, purged or left at the close are none of them.
std::vector<Received> ReceivedFrames(const std::vector<std::string>& trace) {
    std::vector<Received> out;
    for (const std::string& line : trace) {
        if (line.rfind("< ", 0) != 0 || line.ends_with("  [echo]") ||
            line.ends_with("  [dropped]") || line.ends_with("  [polled]") ||
            line.ends_with("  [purged]") || line.ends_with("  [at close]"))
            continue;
        const auto mark = line.find("  [status ");
        FUZZ_REQUIRE(mark != std::string::npos);
        Received r;
        std::istringstream hex(line.substr(2, mark - 2));
        std::string b;
        while (hex >> b)
            if (b != "none" && b[0] != '+') // no byte; a gap between two
                r.frame.push_back(static_cast<std::uint8_t>(std::stoul(b, nullptr, 16)));
        r.status = static_cast<RxStatus>(std::stoi(line.substr(mark + 10)));
        out.push_back(r);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto type = static_cast<std::uint8_t>(data[0] % 6 + 1);
    test::ReplayLine line(Bytes(data + 1, data + size));
    auto io = fuzz::QuietIO(true);
    CableLink link(line, io);

    FaultBuffer FaultData;
    FaultData.fill(0xA5);

    FaultExchange(link, io, FaultData, type);

    // The wait for 0x07 gives up once its bar is full: 100 steps of 15 polls.
    // Then at most four frames follow.
    FUZZ_REQUIRE(line.timeouts.size() <= 1500 + 4 * FrameParser::MaxFrameBytes);
    FUZZ_REQUIRE(!io.waitPositions.empty());
    for (const int p : io.waitPositions)
        FUZZ_REQUIRE(p >= 0 && p <= 100);

    // Either a message, or the report: never both, never neither.
    FUZZ_REQUIRE(io.Calls({"msg:", "count:"}) == 1);
    const auto received = ReceivedFrames(io.trace);
    if (!io.messages.empty()) {
        const std::string& t = io.messages.front().text;
        FUZZ_REQUIRE(t == "No communication !" || t == "No communication, power OFF/ON !");
        return 0;
    }

    // Decoded: the acknowledgement and three data replies came, every data
    // reply a whole good frame with the code 0x45, and FaultData holds their
    // data bytes in order, cut at 64, the rest 0.
    FUZZ_REQUIRE(received.size() == 4);
    Bytes gathered;
    for (std::size_t i = 1; i < 4; ++i) {
        FUZZ_REQUIRE(received[i].status == RxStatus::Good && ReplyCode(received[i].frame) == 0x45);
        const Bytes d = FrameData(received[i].frame);
        gathered.insert(gathered.end(), d.begin(), d.end());
    }
    gathered.resize(FaultData.size(), 0);
    FUZZ_REQUIRE(Bytes(FaultData.begin(), FaultData.end()) == gathered);
    return 0;
}
