// SPDX-License-Identifier: GPL-3.0-or-later
// What the virtual cable does: answers, vehicle behaviour and injected faults.
//
// A scenario is a text of lines, '#' starts a comment:
//   id TEXT...                 identity text (the rest of the line, may be empty)
//   id-hex HEX...              identity bytes given in hex, any values
//   status CODE                reply code to the status query (hex, default 06)
//   wake-delay MS              answer a wake-up MS after it, instead of after the caller's purge
//   reply-delay MS             pause before every other reply (default 0)
//   strict MS                  answer every frame exactly MS after its last byte, purge or not
//   byte-gap MS                pause between the bytes the cable sends (default 0)
//   vehicle TYPE               SRS module type 1..6 whose opening command is expected
//   stream COUNT GAP [BYTE]    bytes sent before the lone 0x07, GAP ms apart (default 0 10 55)
//   stream forever GAP [BYTE]  never send 0x07, keep streaming
//   stream silent              say nothing after the opening
//   ack CODE                   reply code of the acknowledgement after 0x07 (default 06)
//   data N HEX...              data bytes of fault data reply N (1..3)
//   data-k N HEX...            the same after a 'K' opening (types 4 to 6), when it differs
//   data-code CODE             reply code of the fault data replies (default 45)
//   commit BLOCK CODE...       reply codes of the successive commits of a block;
//                              commits beyond the list are accepted with 06
//   inject reply N KIND        spoil the N-th frame the cable sends (1-based, all frames)
//   inject frame N KIND        spoil the answer to the N-th frame the cable receives (1-based;
//                              an opening's answer is the acknowledgement after the lone 0x07)
//   inject block B WHICH KIND  spoil the reply to a frame of block B, the first time:
//                              WHICH is open, commit or data K (K = 1..16)
//   replug MS                  an unplugged cable comes back after MS (default 300, -1 never)
//   echo                       every byte the program sends also comes back to it as the
//                              cable takes it, ahead of any answer, as on a line with echo
//                              (a K-line adapter): srsdiag-sim at once, ModelLine a byte's
//                              time on the line after the write
//   echo only                  the bytes come back and nothing answers (a loopback plug)
//   twice [WHEN]               every frame it sends goes out a second time; WHEN is when
//                              the copy follows: at-once (the default: right behind it),
//                              gap (a byte gap after it, with a byte gap between its bytes:
//                              byte-gap, or 1 ms when that is 0) or late (once the program's
//                              next frame begins to come in)
// KIND is silent, badsum, badxor, preamble, cut, stall, unplug, refuse (code 15
// instead of the frame's own: a commit so answered rejects its block), hang (no
// reply, and none to anything after it until the cable is switched off and
// on) or off-on (the cable is switched off and on instead of replying: the
// firmware it took so far is gone).
//
// Switching off and on (here, or SIGHUP to srsdiag-sim) starts the cable
// afresh: its firmware image is empty and the next block it takes is block 1.
// Without it, a second update goes on where the first stopped, as the cable
// knows blocks only by their order.
//
// Without strict the cable answers a frame after which the program purges its
// port (a wake-up, an opening) only once that purge has come, or 150 ms after
// the frame when none comes, and every other frame at once. strict MS is for
// catching a slow program: every answer (wake-up reply, identity, status,
// fault data, the start of the fault read's byte stream, block replies)
// starts MS after the frame's last byte, and a purge that comes later drops
// it, as on a real cable. It overrides wake-delay and reply-delay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cable/frame.h"

namespace srs::vcable {

enum class Twice { Never, AtOnce, Gap, Late };

enum class Fault { Silent, BadSum, BadXor, Preamble, Cut, Stall, Unplug, Refuse, Hang, OffOn };

struct Injection {
    Fault fault = Fault::Silent;
    int reply = 0;  // >0: the N-th frame sent
    int answer = 0; // >0: the answer to the N-th frame received
    int block = 0;  // >0: a frame of this block
    int frame = -1; // 0 opening, 1..16 data, 17 commit
    bool used = false;
};

struct Scenario {
    Bytes id{'S', 'R', 'S', 'D', 'I', 'A', 'G', '-', 'S', 'I', 'M'};
    std::uint8_t statusCode = 0x06;
    int wakeDelayMs = -1; // -1: after the caller's purge
    int replyDelayMs = 0;
    int byteGapMs = 0;
    int strictMs = -1; // -1: wait for the caller's purge where one follows

    int vehicleType = 0; // 0: any opening is accepted
    int streamCount = 0;
    int streamGapMs = 10;
    std::uint8_t streamByte = 0x55;
    bool streamForever = false;
    bool streamSilent = false;
    std::uint8_t ackCode = 0x06;
    Bytes data[3];
    Bytes dataK[3];
    bool hasDataK = false;
    std::uint8_t dataCode = 0x45;

    std::map<int, std::vector<std::uint8_t>> commitCodes;
    std::vector<Injection> injections;
    int replugMs = 300;
    bool echo = false;
    bool echoOnly = false;
    Twice twice = Twice::Never;
};

// What one frame carries: an identity or a data reply is no longer.
inline constexpr std::size_t MaxFrameData = 246;

// Applies one scenario line; returns an error text, or nothing when it took.
std::optional<std::string> ApplyLine(Scenario& s, const std::string& line);

// Applies every line of a text; stops at the first error and names its line.
std::optional<std::string> ApplyText(Scenario& s, const std::string& text);

} // namespace srs::vcable
