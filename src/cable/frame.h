// SPDX-License-Identifier: GPL-3.0-or-later
// Cable frames: building, and checking byte by byte as they arrive. Pure code,
// no I/O; the link and the virtual cable both use it.
//
//   offset 0..5  preamble 2F 5A 47 D1 E4 7E
//   6            XOR of the data bytes (00 without data)
//   7            command, or reply code from the cable
//   8            length = n + 9 (the checksum's offset)
//   9..8+n       data
//   9+n          checksum = data XOR ^ (sum of bytes 0..8+n mod 256)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace srs {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::array<std::uint8_t, 6> FrameHeader{0x2F, 0x5A, 0x47, 0xD1, 0xE4, 0x7E};

// Receive status of a frame. The numbers are the ones support and the trace
// know them by.
enum class RxStatus : std::uint8_t {
    Good = 0,         // whole frame, both checks match
    LinkOrLength = 1, // a read failed, or the length byte is above 30
    Preamble = 2,     // a preamble byte differs
    DataXor = 3,      // data XOR byte does not match the data
    Checksum = 4,     // checksum byte does not match
};

// What one receive gives: its status, the frame as received, preamble and
// checksum included, and whether the last read for it failed (ComError), which
// tells a silent line from a length byte above 30 within status 1.
struct Received {
    RxStatus status = RxStatus::Good;
    Bytes frame;
    bool ComError = false;
    bool good() const { return status == RxStatus::Good; }
};

inline constexpr std::uint8_t MaxReplyLength = 30; // at most 21 data bytes
inline constexpr std::uint32_t PreambleTimeoutMs = 300;
inline constexpr std::uint32_t ByteTimeoutMs = 100;

// The whole frame for a command and its data (0..246 bytes).
Bytes BuildFrame(std::uint8_t command, const Bytes& data);

// Takes a received frame apart as the byte stream comes in. Feed each read's
// byte with its outcome; Push returns true once the frame is finished, and then
// Status() and Text() hold the receive status and the frame as received.
class FrameParser {
public:
    // Time-out for the next byte: 300 ms within the preamble, 100 ms after.
    std::uint32_t NextTimeout() const {
        return text_.size() < FrameHeader.size() ? PreambleTimeoutMs : ByteTimeoutMs;
    }
    bool Push(std::uint8_t byte, bool readFailed);
    RxStatus Status() const { return status_; }
    const Bytes& Text() const { return text_; }

    // Upper bound on the bytes one frame can take: preamble, three header
    // bytes, 255 data bytes and the checksum.
    static constexpr std::size_t MaxFrameBytes = 6 + 3 + 255 + 1;

private:
    bool Finish(RxStatus status) {
        status_ = status;
        done_ = true;
        return true;
    }
    Bytes text_;
    std::uint8_t sum_ = 0;
    std::uint8_t dataCount_ = 0;
    RxStatus status_ = RxStatus::Good;
    bool done_ = false;
};

// Checks a complete byte string as a frame: what GetDataFrame would report for
// exactly these bytes arriving without a gap.
RxStatus CheckFrame(const Bytes& bytes);

// Reply code (offset 7) and data (without the first 9 and the last byte) of a
// received frame; empty when the frame is too short to hold them.
int ReplyCode(const Bytes& frame);
Bytes FrameData(const Bytes& frame);

} // namespace srs
