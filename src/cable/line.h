// SPDX-License-Identifier: GPL-3.0-or-later
// The serial operations the cable link needs, bound to one open port, so that
// the exchanges can run over a real port or over a replayed byte stream.
#pragma once

#include <cstdint>

#include "rs232/rs232.h"

namespace srs {

using rs232::ByteRead;
using rs232::InputWaiting;

class Line {
public:
    virtual ~Line() = default;
    // ReadComByte's contract: the byte, or ComError when none came in time.
    virtual ByteRead ReadByte(std::uint32_t timeoutMs) = 0;
    // WriteComByte's contract: false when the byte could not be handed over.
    virtual bool WriteByte(std::uint8_t b) = 0;
    virtual void Purge() = 0;
    // ComInputWaiting's contract: the bytes received and not yet read, at
    // once. A line with no way to look says it cannot tell (ComError).
    virtual InputWaiting BytesWaiting() { return {0, true}; }
};

// The real thing: the port whose handle the caller holds.
class ComLine final : public Line {
public:
    explicit ComLine(rs232::Handle h) : handle_(h) {}
    ByteRead ReadByte(std::uint32_t timeoutMs) override {
        return rs232::ReadComByte(handle_, timeoutMs);
    }
    bool WriteByte(std::uint8_t b) override { return rs232::WriteComByte(handle_, b); }
    void Purge() override { rs232::PurgeComPort(handle_); }
    InputWaiting BytesWaiting() override { return rs232::ComInputWaiting(handle_); }

private:
    rs232::Handle handle_;
};

} // namespace srs
