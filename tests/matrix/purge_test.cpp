// SPDX-License-Identifier: GPL-3.0-or-later
// The purge that follows a frame to the cable (the wake-up's comes 1 ms after
// its last byte) must drop only what came in. Found by the matrix: on a
// loaded machine the purge caught the wake-up frame before the cable had
// taken it, the frame was dropped with the output, and the update ended with
// "No communication !".
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "cable/frame.h"
#include "rs232/rs232.h"

namespace srs::test {
namespace {

// What reached the cable's end within 200 ms.
Bytes Received(int cable, std::size_t expected) {
    Bytes got;
    while (got.size() < expected) {
        pollfd p{cable, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) break;
        std::uint8_t buf[64];
        const ssize_t n = read(cable, buf, sizeof buf);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

TEST(Purge, DropsWhatCameInAndSendsWhatWasWritten) {
    int cable = -1, port = -1;
    ASSERT_EQ(openpty(&cable, &port, nullptr, nullptr, nullptr), 0);
    rs232::SetComSpeed(port, 9600);
    const Bytes frame = BuildFrame(0xAA, {0x10});

    // The kernel hands written bytes on in its own time; purging at once
    // gives it every chance to lose some. Many rounds make that likely.
    int lost = 0;
    for (int round = 0; round < 200; ++round) {
        const std::uint8_t stale[] = {0x55, 0x55};
        ASSERT_EQ(write(cable, stale, sizeof stale), static_cast<ssize_t>(sizeof stale));
        for (const auto b : frame)
            rs232::WriteComByte(port, b);
        rs232::PurgeComPort(port);
        if (Received(cable, frame.size()) != frame) ++lost;
    }
    EXPECT_EQ(lost, 0) << "frames that did not reach the cable whole";

    // Bytes from the cable that came in before the purge are gone.
    const std::uint8_t stale[] = {0x55, 0x55};
    ASSERT_EQ(write(cable, stale, sizeof stale), static_cast<ssize_t>(sizeof stale));
    usleep(20000);
    rs232::PurgeComPort(port);
    EXPECT_TRUE(rs232::ReadComByte(port, 100).ComError);

    close(port);
    close(cable);
}

} // namespace
} // namespace srs::test
