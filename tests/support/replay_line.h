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

    ByteRead ReadByte(std::uint32_t timeoutMs) override {
        timeouts.push_back(timeoutMs);
        if (pos_ < input_.size()) return {input_[pos_++], false};
        return {0, true};
    }
    bool WriteByte(std::uint8_t b) override {
        written.push_back(b);
        return true;
    }
    void Purge() override { ++purges; }
    InputWaiting BytesWaiting() override { return waiting; }

    std::size_t consumed() const { return pos_; }

    std::vector<std::uint32_t> timeouts; // of every read, in order
    std::vector<std::uint8_t> written;
    int purges = 0;
    // What a look at the input gives, whenever it is made: by default that
    // the line cannot tell.
    InputWaiting waiting{0, true};

private:
    std::vector<std::uint8_t> input_;
    std::size_t pos_ = 0;
};

} // namespace srs::test
