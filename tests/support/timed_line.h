// SPDX-License-Identifier: GPL-3.0-or-later
// A line over a real port that notes when each byte was handed over, so that
// a test can check the pacing on the sender's side, where it is exact.
#pragma once

#include <chrono>
#include <vector>

#include "cable/line.h"

namespace srs::test {

class TimedLine final : public Line {
public:
    using Clock = std::chrono::steady_clock;

    explicit TimedLine(rs232::Handle h) : inner_(h) {}
    ByteRead ReadByte(std::uint32_t t) override { return inner_.ReadByte(t); }
    bool WriteByte(std::uint8_t b) override {
        writes.push_back(Clock::now());
        return inner_.WriteByte(b);
    }
    void Purge() override { inner_.Purge(); }
    InputWaiting BytesWaiting() override { return inner_.BytesWaiting(); }

    std::vector<Clock::time_point> writes;

private:
    ComLine inner_;
};

} // namespace srs::test
