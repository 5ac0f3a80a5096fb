// The firmware loader's checks on any file, and the transfer of every file
// that passes them, against a cable that takes the frames apart as they are
// written and answers each one. The bytes behind the last block, which the
// file format ignores, steer the cable: each one in turn spoils or rejects a
// reply; once they are used up, or when there are none, every reply is good.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "fuzz/fuzz.h"
#include "update/loader.h"
#include "update/transfer.h"

using namespace srs;

namespace {

class FakeCable final : public Line {
public:
    FakeCable(const Bytes& image, const std::uint8_t* script, std::size_t scriptSize)
        : image_(image), script_(script), scriptLeft_(scriptSize) {}

    // A reply is put on the line only when the program reads, so the purge
    // that follows a wake-up frame never drops the answer to it.
    std::uint8_t ReadByte(std::uint32_t /*timeoutMs*/) override {
        if (rx_.empty() && !replies_.empty()) {
            rx_.insert(rx_.end(), replies_.front().begin(), replies_.front().end());
            replies_.pop_front();
        }
        if (rx_.empty()) {
            rs232::ComError = 1;
            return 0;
        }
        rs232::ComError = 0;
        const std::uint8_t b = rx_.front();
        rx_.pop_front();
        return b;
    }
    void WriteByte(std::uint8_t b) override {
        ++written;
        if (!parser_.Push(b, false)) return;
        FUZZ_REQUIRE(parser_.Status() == RxStatus::Good); // the program sends good frames only
        OnFrame(parser_.Text());
        parser_ = FrameParser{};
    }
    void Purge() override { rx_.clear(); }

    Bytes firmware; // update header, then each accepted block as the file has it
    std::size_t accepted = 0, frames = 0, written = 0;

private:
    enum class Answer { Good, Silent, BadSum, Reject };

    Answer Next() {
        if (scriptLeft_ == 0) return Answer::Good;
        --scriptLeft_;
        switch (*script_++ % 8) {
        case 5:
            return Answer::Silent;
        case 6:
            return Answer::BadSum;
        case 7:
            return Answer::Reject;
        default:
            return Answer::Good;
        }
    }

    // Answers with the code, or not at all, as the script says; only a
    // commit or a status query can be rejected, as the program reads the code
    // of no other reply. Returns whether the frame counts as taken.
    bool Reply(std::uint8_t code, bool mayReject = false) {
        auto a = Next();
        if (a == Answer::Reject && !mayReject) a = Answer::Good;
        if (a == Answer::Silent) return false;
        Bytes reply = BuildFrame(a == Answer::Reject ? 0x15 : code, {});
        if (a == Answer::BadSum) reply.back() ^= 0x5A;
        replies_.push_back(reply);
        return a == Answer::Good;
    }

    void OnFrame(const Bytes& frame) {
        ++frames;
        const Bytes data = FrameData(frame);
        switch (frame[7]) {
        case 0xAA:
            FUZZ_REQUIRE(data == Bytes{0x10});
            Reply(0x06);
            break;
        case 0x17:
            FUZZ_REQUIRE(data == Bytes{0x10});
            Reply(0x06, true);
            break;
        case 0x55:
            if (data.size() == 2) {
                FUZZ_REQUIRE(accepted < Blocks()); // nothing after the last block
                const std::size_t o = RomFirstBlock + RomBlockSize * accepted;
                FUZZ_REQUIRE(data == (Bytes{image_[o + RomBlockSize - 1], image_[o]}));
                block_.assign(1, image_[o]);
                opened_ = Reply(0x06);
            } else {
                FUZZ_REQUIRE(data.size() == 16 && opened_ && block_.size() < 1 + 256);
                block_.insert(block_.end(), data.begin(), data.end());
                opened_ = Reply(0x06);
            }
            break;
        case 0x46: {
            const auto header = image_.begin() + RomHeaderOffset;
            FUZZ_REQUIRE(data == Bytes(header, header + RomHeaderSize));
            FUZZ_REQUIRE(opened_ && block_.size() == 1 + 256); // after 16 good data frames
            const bool taken = Reply(0x06, true);
            opened_ = false;
            if (!taken) break;
            if (firmware.empty()) firmware.assign(header, header + RomHeaderSize);
            const std::size_t o = RomFirstBlock + RomBlockSize * accepted;
            block_.push_back(image_[o + RomBlockSize - 1]);
            firmware.insert(firmware.end(), block_.begin(), block_.end());
            ++accepted;
            break;
        }
        default:
            fuzz::Broken("a command the update never sends", __FILE__, __LINE__);
        }
    }

    std::size_t Blocks() const { return image_[RomBlockCountOffset]; }

    const Bytes& image_;
    const std::uint8_t* script_;
    std::size_t scriptLeft_;
    FrameParser parser_;
    std::deque<std::uint8_t> rx_;
    std::deque<Bytes> replies_;
    Bytes block_;
    bool opened_ = false;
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
    FakeCable cable(s.RomImage, data + end, size - end);
    auto io = fuzz::QuietIO();
    CableLink link(cable, io);
    StartFlashing(link, s);

    FUZZ_REQUIRE(io.messages.size() == 1);
    FUZZ_REQUIRE(io.buttonsEnabled);
    const test::Message& m = io.messages.front();
    if (refusal) {
        // The transfer refuses what the loader refuses, before a byte is sent.
        FUZZ_REQUIRE(m.text == refusal->text && m.icon == Icon::Error);
        FUZZ_REQUIRE(cable.written == 0);
        return 0;
    }
    // Success is reported exactly when the cable took every block, and then
    // it holds the file's header and blocks, byte for byte.
    const bool completed = m.icon == Icon::Information;
    FUZZ_REQUIRE(completed == (m.text == "Update completed successfully !"));
    if (completed) {
        FUZZ_REQUIRE(cable.accepted == blocks);
        const auto header = s.RomImage.begin() + RomHeaderOffset;
        Bytes expected(header, header + RomHeaderSize);
        expected.insert(expected.end(), s.RomImage.begin() + RomFirstBlock,
                        s.RomImage.begin() + static_cast<std::ptrdiff_t>(end));
        if (blocks > 0) FUZZ_REQUIRE(cable.firmware == expected);
        FUZZ_REQUIRE(io.flashPosition == io.flashMax); // the bar ends full
    } else {
        FUZZ_REQUIRE(cable.accepted < blocks || blocks == 0);
    }
    if (size == end) FUZZ_REQUIRE(completed); // a cable that answers everything
    // Resends and rejections are bounded: no block costs more than its
    // resends, rejections and restarts allow.
    FUZZ_REQUIRE(cable.frames <= 2 + (blocks + 1) * 1000);
    return 0;
}
