// SPDX-License-Identifier: GPL-3.0-or-later
// A line that replays given bytes and then times out, recording what was
// written: for exchanges driven without a port.
#pragma once

#include <cstdint>
#include <vector>

#include "cable/line.h"

namespace srs::test {

class ReplayLine final : public Line {
public:
    explicit ReplayLine(std::vector<std::uint8_t> input) : input_(std::move(input)) {}

    std::uint8_t ReadByte(std::uint32_t timeoutMs) override {
        timeouts.push_back(timeoutMs);
        if (pos_ < input_.size()) {
            rs232::ComError = 0;
            return input_[pos_++];
        }
        rs232::ComError = 1;
        return 0;
    }
    void WriteByte(std::uint8_t b) override { written.push_back(b); }
    void Purge() override { ++purges; }

    std::size_t consumed() const { return pos_; }

    std::vector<std::uint32_t> timeouts; // of every read, in order
    std::vector<std::uint8_t> written;
    int purges = 0;

private:
    std::vector<std::uint8_t> input_;
    std::size_t pos_ = 0;
};

} // namespace srs::test
