// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/frame.h"

namespace srs {

Bytes BuildFrame(std::uint8_t command, const Bytes& data) {
    std::uint8_t x = 0;
    for (const auto b : data)
        x ^= b;
    const auto length = static_cast<std::uint8_t>(data.size() + 9);

    Bytes f(FrameHeader.begin(), FrameHeader.end());
    f.push_back(x);
    f.push_back(command);
    f.push_back(length);
    f.insert(f.end(), data.begin(), data.end());

    std::uint8_t sum = 0;
    for (const auto b : f)
        sum = static_cast<std::uint8_t>(sum + b);
    f.push_back(static_cast<std::uint8_t>(x ^ sum));
    return f;
}

bool FrameParser::Push(std::uint8_t byte, bool readFailed) {
    if (done_) return true;
    const std::size_t pos = text_.size();

    if (pos == 8 && byte > MaxReplyLength) return Finish(RxStatus::LinkOrLength); // not kept

    text_.push_back(byte);
    if (pos < FrameHeader.size()) {
        sum_ = static_cast<std::uint8_t>(sum_ + byte);
        if (readFailed) return Finish(RxStatus::LinkOrLength);
        if (byte != FrameHeader[pos]) return Finish(RxStatus::Preamble);
        return false;
    }
    const std::size_t checksumAt = 9 + std::size_t{dataCount_};
    if (pos < 9 || pos < checksumAt) {
        sum_ = static_cast<std::uint8_t>(sum_ + byte);
        if (pos == 8) dataCount_ = static_cast<std::uint8_t>(byte - 9);
        if (readFailed) return Finish(RxStatus::LinkOrLength);
        return false;
    }

    // The checksum byte: kept but not summed.
    if (readFailed) return Finish(RxStatus::LinkOrLength);
    std::uint8_t x = 0;
    for (std::size_t i = 9; i < checksumAt; ++i)
        x ^= text_[i];
    if (x != text_[6]) return Finish(RxStatus::DataXor);
    if (byte != static_cast<std::uint8_t>(text_[6] ^ sum_)) return Finish(RxStatus::Checksum);
    return Finish(RxStatus::Good);
}

RxStatus CheckFrame(const Bytes& bytes) {
    FrameParser p;
    for (const auto b : bytes)
        if (p.Push(b, false)) return p.Status();
    return RxStatus::LinkOrLength; // ran out: the next read would have timed out
}

int ReplyCode(const Bytes& frame) {
    return frame.size() > 7 ? frame[7] : -1;
}

Bytes FrameData(const Bytes& frame) {
    if (frame.size() <= 10) return {};
    return Bytes(frame.begin() + 9, frame.end() - 1);
}

} // namespace srs
