// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a support log from any text, and making a replay of it: each
// input is read or refused with a line, never both, and what is read keeps
// the order and the shape a replay relies on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz.h"
#include "sim/replay.h"
#include "supportlog/logread.h"
#include "supportlog/supportlog.h"

using namespace srs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 1;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    for (const bool foreign : {false, true}) {
        const logread::Result r = logread::Read(text, {.skipForeign = foreign});
        FUZZ_REQUIRE(r.log.has_value() == r.error.empty());
        if (!r.log) {
            FUZZ_REQUIRE(r.line >= 1 && r.line <= lines);
            continue;
        }
        FUZZ_REQUIRE(r.log->format >= 1 && r.log->format <= LogFormat);
        for (const logread::Action& a : r.log->actions) {
            long long at = 0, sent = 0;
            for (const logread::Event& e : a.events) {
                const bool received = e.kind == logread::Event::Kind::Received;
                FUZZ_REQUIRE(e.at >= (received ? sent : at) && e.line > a.line && e.line <= lines);
                at = std::max(at, e.at);
                if (e.kind == logread::Event::Kind::Sent) sent = e.at;
                if (e.kind == logread::Event::Kind::Sent)
                    FUZZ_REQUIRE(CheckFrame(e.bytes) == RxStatus::Good);
                if (e.kind == logread::Event::Kind::Received) {
                    FUZZ_REQUIRE(e.byteAt.size() == e.bytes.size());
                    for (const long long t : e.byteAt)
                        FUZZ_REQUIRE(t >= e.at);
                }
            }
        }
        sim::ReplayScript script;
        std::size_t line = 0;
        if (sim::BuildScript(*r.log, script, &line)) FUZZ_REQUIRE(line >= 1 && line <= lines);
        for (const sim::ReplayStep& s : script.steps)
            for (const sim::ReplayStep::Out& o : s.out)
                FUZZ_REQUIRE(o.after >= 0);
        for (const logread::Action& a : r.log->actions)
            sim::RebuildFirmware(a); // any frames: a file of whole blocks
    }
    return 0;
}
