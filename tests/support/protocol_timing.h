// SPDX-License-Identifier: GPL-3.0-or-later
// The time the protocol itself takes, in seconds: the pacing of a frame's
// bytes, the pauses around frames and the receive time-outs. From them come,
// for every road, the least time (a run that is faster broke the pacing or a
// pause) and the most (every good reply's time on a real cable's wire, and
// every receive that can wait in vain waiting its whole time-out). A test
// allows twice the most and five seconds more: room for a loaded machine,
// where a program under the sanitizers may take two seconds just to start
// when several start at once.
#pragma once

#include <algorithm>

namespace srs::test::timing {

inline constexpr unsigned BytePauseMs = 3; // after every byte of a frame but the last
inline constexpr double BytePause = BytePauseMs / 1000.0;
inline constexpr double PreambleWait = 0.300;    // for a reply to begin
inline constexpr double GapWait = 0.100;         // any later gap in a reply
inline constexpr double BlockFramePause = 0.010; // before each frame of a firmware block

// A frame of n data bytes: n + 10 bytes, a pause after each but the last.
constexpr double Frame(int dataBytes) {
    return (9 + dataBytes) * BytePause;
}

// A reply of n data bytes on the wire at 9600 baud, 10 bits a byte.
constexpr double OnTheWire(int dataBytes) {
    return (10 + dataBytes) * 10 / 9600.0;
}
inline constexpr double Reply = OnTheWire(0);

// Wake-up: the frame, 1 ms, a purge, 10 ms, then the reply.
inline constexpr double WakeUp = Frame(1) + 0.001 + 0.010;

// Identity read: the wake-up, then at once the query.
inline constexpr double Identity = WakeUp + Frame(1);

// Fault read: the opening frame, 1 ms and a purge, 10 ms more for module
// types 4 to 6; then three data requests, each 1 ms before its reply. The
// cable's bytes before 0x07 are the cable's time, not counted here.
constexpr double Opening(int moduleType) {
    return Frame(1) + 0.001 + (moduleType >= 4 ? 0.010 : 0);
}
inline constexpr double Request = Frame(1) + 0.001;
constexpr double FaultRead(int moduleType) {
    return Opening(moduleType) + 3 * Request;
}

// Update: 20 ms, the wake-up, the status query; then every block's 18 frames
// (opening, 16 data frames, commit), each 10 ms after the reply before it.
inline constexpr double UpdateStart = 0.020 + WakeUp + Frame(1);
// A block's first n frames.
constexpr double BlockFrames(int n) {
    return n * BlockFramePause + Frame(2) + std::min(n - 1, 16) * Frame(16) +
           (n >= 18 ? Frame(10) : 0);
}
inline constexpr int FramesPerBlock = 18;
inline constexpr double Block = BlockFrames(FramesPerBlock);
constexpr double Update(int blocks) {
    return UpdateStart + blocks * Block;
}

// Recovery that works at its first attempt: 200 ms, wake-up, status query.
inline constexpr double Restart = 0.200 + WakeUp + Frame(1);
// Recovery that gives up on a cable that never answers the wake-up: pauses of
// 200, 400 and 600 ms, three wake-ups, whose receives fail at once when the
// cable is gone and wait their whole time-out when it is silent.
inline constexpr double GiveUpLeast = 1.200 + 3 * WakeUp;
inline constexpr double GiveUpMost = GiveUpLeast + 3 * PreambleWait;

struct Bounds {
    double least = 0;
    double most = 0;
    constexpr double Allowed() const { return 2 * most + 5.0; }
};

// `waited` is how long the receive that failed waited first: the preamble's
// time-out for a reply that never began, the gap's for one that stopped
// midway, nothing for one that came spoilt or met a hang-up.

// Both frames go out whatever the wake-up's reply; the identity reply is the
// last receive.
constexpr Bounds IdentityRoad(double waited = 0) {
    return {Identity + waited, Identity + 2 * PreambleWait};
}

// A fault read; with failedRequest 1 to 3, that data request's reply failed.
// The wait for 0x07 is one poll when the cable sends it at once.
constexpr Bounds FaultReadRoad(int moduleType, int failedRequest = 0, double waited = 0) {
    const double most = Opening(moduleType) + GapWait + PreambleWait + 3 * (Request + PreambleWait);
    if (failedRequest == 0) return {FaultRead(moduleType), most};
    return {Opening(moduleType) + failedRequest * Request + waited, most};
}

// An update of n blocks where nothing fails.
constexpr Bounds UpdateRoad(int blocks) {
    const double least = Update(blocks);
    return {least, least + 2 * Reply + blocks * FramesPerBlock * Reply};
}

// The same where one block's frame number `frame` (1 the opening, 18 the
// commit) failed `failures` times, each time after waiting `waited`, and
// each time the recovery brought the cable back at once and the block went
// again from its opening.
constexpr Bounds UpdateRecovered(int blocks, int frame, double waited, int failures = 1) {
    const Bounds whole = UpdateRoad(blocks);
    const double attempt = BlockFrames(frame);
    const double attemptMost = attempt + (frame - 1) * Reply + PreambleWait;
    return {whole.least + attempt + Restart + waited,
            whole.most + failures * (attemptMost + Restart + 2 * Reply)};
}

// An update that lost the cable at block `block`'s frame `frame`, for good:
// the recovery gives up.
constexpr Bounds UpdateLost(int block, int frame) {
    const double done = UpdateStart + (block - 1) * Block + BlockFrames(frame);
    const double replies = 2 * Reply + ((block - 1) * FramesPerBlock + frame - 1) * Reply;
    return {done + GiveUpLeast, done + replies + PreambleWait + GiveUpMost};
}

} // namespace srs::test::timing
