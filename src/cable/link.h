// SPDX-License-Identifier: GPL-3.0-or-later
// The cable link: frames over a line, the wake-up exchange and the recovery of
// a cable that stopped answering.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "cable/frame.h"
#include "cable/line.h"
#include "cable/userio.h"

namespace srs {

// Commands the program sends.
enum Command : std::uint8_t {
    CmdWakeUp = 0xAA,
    CmdUnitId = 0x10,
    CmdStatus = 0x17,
    CmdOpenTypes1to3 = 0x4F, // 'O'
    CmdOpenTypes4to6 = 0x4B, // 'K'
    CmdFaultData = 0x45,     // 'E'
    CmdBlock = 0x55,         // 'U': opening and data frames of a block
    CmdCommit = 0x46,        // 'F'
};

inline constexpr std::uint8_t ReplyOk = 0x06;
inline constexpr std::uint8_t LoneReady = 0x07;

// The line as the exchanges see it. It knows how many of the bytes waiting
// came before the last frame's last byte went out, and can put bytes taken
// out of the line back in front of it. A purge drops both.
class HeldLine final : public Line {
public:
    explicit HeldLine(Line& inner) : inner_(inner) {}
    ByteRead ReadByte(std::uint32_t timeoutMs) override;
    bool WriteByte(std::uint8_t b) override { return inner_.WriteByte(b); }
    void Purge() override;
    InputWaiting BytesWaiting() override;

    // The first n bytes waiting came in while a frame was being sent.
    void MarkEarly(std::uint32_t n) {
        early_ = n;
        purged_ = false;
    }
    // Whether the line was purged since the last MarkEarly.
    bool PurgedSinceMark() const { return purged_; }
    // Reads those bytes out; they are waiting, so no read waits.
    Bytes TakeEarly();
    // Puts bytes back, to be read before anything else.
    void PutBack(const Bytes& bytes) { held_.insert(held_.begin(), bytes.begin(), bytes.end()); }

private:
    Line& inner_;
    Bytes held_;
    std::uint32_t early_ = 0;
    bool purged_ = false;
};

// What the line did during one opening of the port, as the link saw it, in
// order: the record that support help and a replay read, written as the
// trace's lines are.
struct LineRecord {
    enum class Kind {
        Reply,    // a good frame, handed to the exchange
        Unframed, // what an exchange was handed instead: bytes that made no good frame
        Echo,     // the line's copy of the frame just sent, dropped
        Dropped,  // stale bytes from before the frame went out, dropped
    };
    struct Entry {
        Kind kind = Kind::Reply;
        std::chrono::milliseconds at{}; // since the link was made
        Bytes bytes;
        RxStatus status = RxStatus::Good; // of a reply
    };
    std::vector<Entry> entries;
};

class CableLink {
public:
    CableLink(Line& line, UserIO& ui)
        : line_(line), ui_(ui), start_(std::chrono::steady_clock::now()) {}

    // Sends one frame, every byte but the last followed by a 3 ms pause, and
    // looks whether input is waiting just before the last byte goes.
    void SendDataFrame(std::uint8_t command, const Bytes& data);

    // Receives one frame: its receive status and the bytes as received.
    // Nothing that came before the frame just sent had gone out whole is its
    // answer: no reply can begin before the cable has the last byte. Such
    // bytes (a reply left over from an earlier frame, the copy from a cable
    // that answers twice) are dropped, and so is a frame that had begun
    // among them and is still coming. A purge since the frame took them
    // already.
    //
    // A frame that is byte for byte the one just sent is the line's echo,
    // not an answer, when input was already waiting just before that
    // frame's last byte was written, or the line cannot tell: a line with
    // echo hands each byte back about a millisecond after it. The echo is
    // dropped, once, and the reply then has the same 300 ms to begin as
    // without an echo. Otherwise the identical frame is the reply: a fault
    // data reply can equal its request.
    //
    // Behind a USB adapter that holds what it receives until its latency
    // timer runs out, a purge after the frame (the wake-up's) empties only
    // the computer's buffers: the end of the echo, still in the adapter,
    // comes after it. On such a line, bytes that come first after the purge
    // and are the frame's last bytes, not the whole frame nor from a byte
    // that could begin a reply, are that end of the echo, and are dropped as
    // well.
    Received GetDataFrame();

    // Wake-up exchange: 0xAA 0x10, 1 ms, purge, 10 ms, one reply. Returns the
    // reply's receive status.
    RxStatus WakeUp();

    // Wakes the cable and asks for its status, with growing pauses between
    // attempts, until both answer or the attempts run out. True when the cable
    // answers again; false when it was given up (LinkLost), or when a stop was
    // requested before one of its frames. Each failed attempt is told
    // through UserIO::RecoveryAttemptFailed.
    bool RestartCommunication();

    Line& line() { return line_; }
    UserIO& ui() { return ui_; }
    const LineRecord& record() const { return record_; }

private:
    Received ReceiveFrame();
    void DropEarlyInput();
    bool DropEchoTail(Received& failed);
    void Record(LineRecord::Kind kind, const Bytes& bytes, RxStatus status = RxStatus::Good);

    HeldLine line_;
    UserIO& ui_;
    Bytes echo_; // the frame just sent while its echo may come, until it was dropped
    std::chrono::steady_clock::time_point start_;
    LineRecord record_;
};

} // namespace srs
