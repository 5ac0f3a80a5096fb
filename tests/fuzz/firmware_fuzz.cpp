// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware loader's checks on any file, and the transfer of every file
// that passes them, against the cable model on a clock that jumps, with a
// check of every frame the program writes on the way. The bytes behind the
// last block, which the file format ignores, steer the cable: each one in
// turn says how the cable answers the next frame it receives (5 silence,
// 6 a bad checksum, 7 code 15, anything else a good answer); once they are
// used up, or when there are none, every answer is good.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz.h"
#include "support/clocked_io.h"
#include "update/loader.h"
#include "update/transfer.h"
#include "vcable/clock.h"
#include "vcable/model_line.h"

using namespace srs;

namespace {

enum class Answer { Good, Silent, BadSum, Refused };

struct Script {
    const std::uint8_t* bytes;
    std::size_t size;

    // How the cable answers the n-th frame it receives (from 1).
    Answer operator[](std::size_t n) const {
        if (n == 0 || n > size) return Answer::Good;
        switch (bytes[n - 1] % 8) {
        case 5:
            return Answer::Silent;
        case 6:
            return Answer::BadSum;
        case 7:
            return Answer::Refused;
        default:
            return Answer::Good;
        }
    }
};

vcable::Scenario Steered(const Script& script) {
    vcable::Scenario s;
    for (std::size_t n = 1; n <= script.size; ++n) {
        vcable::Injection inj;
        inj.answer = static_cast<int>(n);
        switch (script[n]) {
        case Answer::Good:
            continue;
        case Answer::Silent:
            inj.fault = vcable::Fault::Silent;
            break;
        case Answer::BadSum:
            inj.fault = vcable::Fault::BadSum;
            break;
        case Answer::Refused:
            inj.fault = vcable::Fault::Refuse;
            break;
        }
        s.injections.push_back(inj);
    }
    return s;
}

// Takes apart what the program writes, checks each frame against the file and
// against the answers so far, and hands every byte on to the cable.
class Watched final : public Line {
public:
    Watched(Line& inner, const vcable::CableModel& cable, const Bytes& image, Script script)
        : inner_(inner), cable_(cable), image_(image), script_(script) {}

    ByteRead ReadByte(std::uint32_t timeoutMs) override { return inner_.ReadByte(timeoutMs); }
    void Purge() override { inner_.Purge(); }
    InputWaiting BytesWaiting() override { return inner_.BytesWaiting(); }
    bool WriteByte(std::uint8_t b) override {
        ++written;
        if (parser_.Push(b, false)) {
            FUZZ_REQUIRE(parser_.Status() == RxStatus::Good); // the program sends good frames only
            Check(parser_.Text());
            parser_ = FrameParser{};
        }
        return inner_.WriteByte(b);
    }

    std::size_t written = 0;

private:
    void Check(const Bytes& frame) {
        ++frames_;
        const Answer answer = script_[frames_];
        const bool answered = answer != Answer::Silent && answer != Answer::BadSum;
        const Bytes data = FrameData(frame);
        const auto accepted = static_cast<std::size_t>(cable_.AcceptedBlocks());
        const std::size_t o = RomFirstBlock + RomBlockSize * accepted;
        const auto header = image_.begin() + RomHeaderOffset;
        switch (frame[7]) {
        case CmdWakeUp:
        case CmdStatus:
            FUZZ_REQUIRE(data == Bytes{0x10});
            break;
        case CmdBlock:
            if (data.size() == 2) {
                FUZZ_REQUIRE(accepted < image_[RomBlockCountOffset]); // nothing after the last
                FUZZ_REQUIRE(data == (Bytes{image_[o + RomBlockSize - 1], image_[o]}));
                dataFrames_ = 0;
            } else {
                // Only after an opening and data frames that were all answered.
                FUZZ_REQUIRE(data.size() == 16 && open_ && dataFrames_ < 16);
                ++dataFrames_;
            }
            open_ = answered;
            break;
        case CmdCommit:
            FUZZ_REQUIRE(data == Bytes(header, header + RomHeaderSize));
            FUZZ_REQUIRE(open_ && dataFrames_ == 16);
            open_ = false;
            break;
        default:
            fuzz::Broken("a command the update never sends", __FILE__, __LINE__);
        }
    }

    Line& inner_;
    const vcable::CableModel& cable_;
    const Bytes& image_;
    Script script_;
    FrameParser parser_;
    std::size_t frames_ = 0;
    bool open_ = false; // a block is open and every frame of it was answered
    int dataFrames_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An image of exactly the file's size: reading past it is caught.
    UpdateState s;
    s.RomImage.assign(data, data + size);
    const auto refusal = CheckRomImage(s.RomImage);

    std::size_t blocks = 0, end = size;
    if (!refusal) {
        blocks = s.RomImage[RomBlockCountOffset];
        end = RomFirstBlock + RomBlockSize * blocks;
        FUZZ_REQUIRE(end <= size && size <= RomMaxSize);
    }
    const Script script{data + end, size - end};
    vcable::CableModel cable(Steered(script));
    vcable::VirtualClock clock;
    vcable::ModelLine modelLine(cable, clock);
    Watched line(modelLine, cable, s.RomImage, script);
    auto quiet = fuzz::QuietIO();
    test::ClockedIO io(quiet, clock);
    CableLink link(line, io);
    StartFlashing(link, io, s);

    FUZZ_REQUIRE(cable.Complaints() == 0); // the cable took every frame as it came
    FUZZ_REQUIRE(quiet.messages.size() == 1);
    FUZZ_REQUIRE(quiet.buttonsEnabled);
    const test::Message& m = quiet.messages.front();
    if (refusal) {
        // The transfer refuses what the loader refuses, before a byte is sent.
        FUZZ_REQUIRE(m.text == refusal->text && m.icon == Icon::Error);
        FUZZ_REQUIRE(line.written == 0);
        return 0;
    }
    // The cable only ever holds the file's header and its first blocks, in
    // order, byte for byte.
    const auto accepted = static_cast<std::size_t>(cable.AcceptedBlocks());
    FUZZ_REQUIRE(accepted <= blocks);
    if (accepted > 0) {
        const auto header = s.RomImage.begin() + RomHeaderOffset;
        Bytes expected(header, header + RomHeaderSize);
        const auto first = s.RomImage.begin() + RomFirstBlock;
        expected.insert(expected.end(), first,
                        first + static_cast<std::ptrdiff_t>(RomBlockSize * accepted));
        FUZZ_REQUIRE(cable.Firmware() == expected);
    }
    // Success is reported exactly when the cable took every block.
    const bool completed = m.icon == Icon::Information;
    FUZZ_REQUIRE(completed == (m.text == "Update completed successfully !"));
    if (completed) {
        FUZZ_REQUIRE(accepted == blocks);
        // The bar ends full; a file of no block has an empty range, set past 0.
        FUZZ_REQUIRE(quiet.flashPosition == (quiet.flashMax > 0 ? quiet.flashMax : 1));
    } else {
        FUZZ_REQUIRE(accepted < blocks || blocks == 0);
    }
    if (size == end) FUZZ_REQUIRE(completed); // a cable that answers everything
    // Resends and rejections are bounded: no block costs more than its
    // resends, rejections and restarts allow.
    FUZZ_REQUIRE(static_cast<std::size_t>(cable.FramesReceived()) <= 2 + (blocks + 1) * 1000);
    return 0;
}
