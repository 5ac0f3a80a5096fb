// SPDX-License-Identifier: GPL-3.0-or-later
// Receiving one frame from any byte stream: the stream is replayed to the
// link and times out where it ends, as a cable that falls silent would.
#include <cstddef>
#include <cstdint>

#include "cable/link.h"
#include "fuzz/fuzz.h"
#include "support/replay_line.h"

using namespace srs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes input(data, data + size);
    test::ReplayLine line(input);
    auto io = fuzz::QuietIO();
    CableLink link(line, io);

    const Received r = link.GetDataFrame();
    const RxStatus status = r.status;
    const Bytes& frame = r.frame;

    FUZZ_REQUIRE(status <= RxStatus::Checksum);
    FUZZ_REQUIRE(frame.size() <= FrameParser::MaxFrameBytes);
    // Whole frames never depend on how the bytes were cut into reads.
    FUZZ_REQUIRE(CheckFrame(input) == status);

    // One read per byte, 300 ms each within the preamble and 100 ms after it;
    // nothing is read once the frame has ended.
    const std::size_t reads = line.timeouts.size();
    for (std::size_t i = 0; i < reads; ++i)
        FUZZ_REQUIRE(line.timeouts[i] == (i < FrameHeader.size() ? 300u : 100u));
    const bool ranOut = reads > size; // only the last read can have failed
    FUZZ_REQUIRE(reads <= size + 1);

    // Every byte read is kept in order, a failed read's byte included, except
    // a length byte above 30, which ends the frame without being kept.
    const bool tooLong = !ranOut && reads == 9 && input[8] > MaxReplyLength;
    FUZZ_REQUIRE(frame.size() == (tooLong ? 8 : reads));
    for (std::size_t i = 0; i < frame.size() && i < size; ++i)
        FUZZ_REQUIRE(frame[i] == input[i]);
    FUZZ_REQUIRE((status == RxStatus::LinkOrLength) == (ranOut || tooLong));

    if (status == RxStatus::Preamble) {
        FUZZ_REQUIRE(frame.size() <= FrameHeader.size());
        for (std::size_t i = 0; i + 1 < frame.size(); ++i)
            FUZZ_REQUIRE(frame[i] == FrameHeader[i]);
        FUZZ_REQUIRE(frame.back() != FrameHeader[frame.size() - 1]);
    }
    if (status == RxStatus::Good || status == RxStatus::DataXor || status == RxStatus::Checksum) {
        // A whole frame: preamble, XOR, code, length, its data and the checksum.
        FUZZ_REQUIRE(frame.size() >= 10);
        FUZZ_REQUIRE(frame[8] <= MaxReplyLength);
        FUZZ_REQUIRE(frame.size() == 10u + static_cast<std::uint8_t>(frame[8] - 9));
    }
    if (status == RxStatus::Good) {
        // A good frame is exactly the frame its code and data make.
        FUZZ_REQUIRE(BuildFrame(frame[7], FrameData(frame)) == frame);
        FUZZ_REQUIRE(ReplyCode(frame) == frame[7]);
    }
    return 0;
}
