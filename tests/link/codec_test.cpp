// SPDX-License-Identifier: GPL-3.0-or-later
// Frame building and receiving, without a port.
#include <gtest/gtest.h>

#include <algorithm>

#include "cable/frame.h"
#include "cable/hex.h"
#include "cable/link.h"
#include "support/recording_io.h"
#include "support/replay_line.h"

namespace srs {
namespace {

struct BuildCase {
    std::uint8_t command;
    Bytes data;
    const char* frame;
};

TEST(FrameBuild, WorkedExamples) {
    const BuildCase cases[] = {
        {0xAA, {0x10}, "2F 5A 47 D1 E4 7E 10 AA 0A 10 C7"},
        {0x10, {0x10}, "2F 5A 47 D1 E4 7E 10 10 0A 10 2D"},
        {0x17, {0x10}, "2F 5A 47 D1 E4 7E 10 17 0A 10 54"},
        {0x06, {}, "2F 5A 47 D1 E4 7E 00 06 09 12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexBytes(BuildFrame(c.command, c.data)), c.frame);
}

TEST(FrameBuild, EveryFrameOfAnyLengthChecksGood) {
    for (std::size_t n = 0; n <= 21; ++n) {
        Bytes data(n);
        for (std::size_t i = 0; i < n; ++i)
            data[i] = static_cast<std::uint8_t>(i * 37 + 1);
        const Bytes f = BuildFrame(0x45, data);
        ASSERT_EQ(f.size(), n + 10);
        EXPECT_EQ(CheckFrame(f), RxStatus::Good) << n;
        EXPECT_EQ(FrameData(f), data);
    }
}

// A frame as the cable might send it, spoilt in one way, and what the
// receiver must make of it: status, and how many bytes the text holds.
struct RxCase {
    const char* name;
    Bytes stream;
    RxStatus status;
    std::size_t textLength;
    bool ComError = false; // the last read failed: silence, not a bad length
};

Bytes Spoil(Bytes f, std::size_t at, std::uint8_t value) {
    f[at] = value;
    return f;
}

Bytes WithLength(std::uint8_t length, std::size_t dataBytes) {
    Bytes f(FrameHeader.begin(), FrameHeader.end());
    f.push_back(0);
    f.push_back(0x10);
    f.push_back(length);
    f.insert(f.end(), dataBytes + 1, 0x00);
    return f;
}

TEST(FrameReceive, StatusOfEveryKindOfReply) {
    const Bytes good = BuildFrame(0x10, Bytes(21, 0x41)); // length byte 30, the largest taken
    const Bytes bothBad = Spoil(Spoil(good, 6, 0x99), good.size() - 1, 0x00);
    const RxCase cases[] = {
        {"21 data bytes", good, RxStatus::Good, 31},
        {"no data", BuildFrame(0x06, {}), RxStatus::Good, 10},
        {"nothing at all", {}, RxStatus::LinkOrLength, 1, true},
        {"cut after the preamble", Bytes(good.begin(), good.begin() + 6), RxStatus::LinkOrLength, 7,
         true},
        {"cut before the checksum", Bytes(good.begin(), good.end() - 1), RxStatus::LinkOrLength, 31,
         true},
        {"length 31", WithLength(31, 22), RxStatus::LinkOrLength, 8},
        {"length 8 reads 255 data bytes", WithLength(8, 0), RxStatus::LinkOrLength, 11, true},
        {"third preamble byte wrong", Spoil(good, 2, 0x48), RxStatus::Preamble, 3},
        {"first byte noise", Spoil(good, 0, 0x00), RxStatus::Preamble, 1},
        {"data XOR wrong", Spoil(good, 6, 0x99), RxStatus::DataXor, 31},
        {"XOR and checksum wrong", bothBad, RxStatus::DataXor, 31},
        {"checksum wrong", Spoil(good, good.size() - 1, 0x00), RxStatus::Checksum, 31},
        {"data byte changed", Spoil(good, 12, 0x42), RxStatus::DataXor, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ReplayLine line(c.stream);
        test::RecordingIO io({.realTime = false});
        CableLink link(line, io);
        const auto [status, text, timedOut] = link.GetDataFrame();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(timedOut, c.ComError);
        EXPECT_EQ(text.size(), c.textLength);
        // The received bytes stand in the text as they came.
        const std::size_t kept = std::min(text.size(), c.stream.size());
        EXPECT_TRUE(
            std::equal(text.begin(), text.begin() + static_cast<long>(kept), c.stream.begin()));
    }
}

TEST(FrameReceive, PreambleWaitsLongerThanTheRest) {
    const Bytes good = BuildFrame(0x06, {1, 2});
    test::ReplayLine line(good);
    test::RecordingIO io({.realTime = false});
    CableLink link(line, io);
    ASSERT_TRUE(link.GetDataFrame().good());
    const std::vector<std::uint32_t> expected{300, 300, 300, 300, 300, 300,
                                              100, 100, 100, 100, 100, 100};
    EXPECT_EQ(line.timeouts, expected);
}

// The link's record, written as the trace's lines of what came in.
std::vector<std::string> RecordAsTrace(const LineRecord& record) {
    std::vector<std::string> lines;
    for (const LineRecord::Entry& e : record.entries) {
        std::string mark;
        switch (e.kind) {
        case LineRecord::Kind::Reply:
        case LineRecord::Kind::Unframed:
            mark = "  [status " + std::to_string(static_cast<unsigned>(e.status)) + "]";
            break;
        case LineRecord::Kind::Echo:
            mark = "  [echo]";
            break;
        case LineRecord::Kind::Dropped:
            mark = "  [dropped]";
            break;
        }
        lines.push_back("< " + (e.bytes.empty() ? std::string("none") : HexBytes(e.bytes)) + mark);
    }
    return lines;
}

// The trace's lines of what came in and was read, not purged.
std::vector<std::string> Incoming(const std::vector<std::string>& trace) {
    std::vector<std::string> lines;
    for (const std::string& l : trace)
        if (l.rfind("< ", 0) == 0 && l.find("  [purged]") == std::string::npos) lines.push_back(l);
    return lines;
}

std::size_t CountOf(const LineRecord& record, LineRecord::Kind kind) {
    return static_cast<std::size_t>(
        std::count_if(record.entries.begin(), record.entries.end(),
                      [kind](const LineRecord::Entry& e) { return e.kind == kind; }));
}

// A line that echoes hands back the frame just sent ahead of the reply: the
// echo is dropped and the reply gets its own 300 ms to begin. Only a whole,
// exact copy is an echo, only one per frame sent, and only when input was
// waiting as the frame's last byte went, or the line cannot tell: else the
// copy is the reply itself.
TEST(FrameReceive, EchoOfTheFrameJustSent) {
    const Bytes sent = BuildFrame(CmdUnitId, {0x10});
    const Bytes answer = BuildFrame(0x10, {'I', 'D'});
    const Bytes head(sent.begin(), sent.begin() + 5);
    const auto cat = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const InputWaiting cannotTell{0, true}, none{0, false}, echoing{10, false};
    const struct {
        const char* name;
        InputWaiting waiting; // what the line says as the last byte has gone
        Bytes stream;
        RxStatus status;
        Bytes frame;        // the frame received, as far as it is known
        std::size_t reads;  // 11 for the echo, 12 for the answer
        std::size_t echoes; // in the link's record
    } cases[] = {
        {"echo, then the answer", cannotTell, cat(sent, answer), RxStatus::Good, answer, 11 + 12,
         1},
        {"echo only", cannotTell, sent, RxStatus::LinkOrLength, {0}, 11 + 1, 1},
        {"the frame sent twice: the second is the answer", cannotTell, cat(sent, sent),
         RxStatus::Good, sent, 2 * 11, 1},
        {"part of an echo is noise", cannotTell, cat(head, answer), RxStatus::Preamble,
         cat(head, {0x2F}), 6, 0},
        {"no echo", cannotTell, answer, RxStatus::Good, answer, 12, 0},
        {"echo seen coming, then a reply equal to it", echoing, cat(sent, sent), RxStatus::Good,
         sent, 2 * 11, 1},
        {"echo seen coming, and only the echo",
         echoing,
         sent,
         RxStatus::LinkOrLength,
         {0},
         11 + 1,
         1},
        {"nothing came while sending: the copy is the reply", none, cat(sent, answer),
         RxStatus::Good, sent, 11, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ReplayLine line(c.stream);
        line.waiting = c.waiting;
        test::RecordingIO io({.realTime = false});
        CableLink link(line, io);
        link.SendDataFrame(CmdUnitId, {0x10});
        const Received r = link.GetDataFrame();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(HexBytes(r.frame), HexBytes(c.frame));
        ASSERT_EQ(line.timeouts.size(), c.reads);
        // After a dropped echo the reply's first byte may take 300 ms.
        if (r.good() && c.reads > 12) {
            EXPECT_EQ(line.timeouts[11], 300u);
        }
        // The record ends with what the exchange was handed, after the echo it dropped.
        const LineRecord& record = link.record();
        EXPECT_EQ(CountOf(record, LineRecord::Kind::Echo), c.echoes);
        ASSERT_FALSE(record.entries.empty());
        EXPECT_EQ(record.entries.back().kind,
                  r.good() ? LineRecord::Kind::Reply : LineRecord::Kind::Unframed);
        // A failed read's byte is no byte of the line: the record keeps those read.
        if (r.good()) {
            EXPECT_EQ(HexBytes(record.entries.back().bytes), HexBytes(c.frame));
        }
        EXPECT_EQ(RecordAsTrace(record), Incoming(io.trace));
    }
}

// Bytes that came before the frame's last byte went out are no answer to
// it: a reply left over from the frame before, a cable's second copy of it.
// They are dropped, and a frame begun among them is read to its end and
// dropped too; the echo among them is still told as the echo. A purge after
// the frame has taken them already. A copy that only begins once the frame
// is out cannot be told from the answer.
TEST(FrameReceive, NothingFromBeforeTheLastByteIsTheAnswer) {
    const Bytes sent = BuildFrame(CmdUnitId, {0x10});
    const Bytes leftover = BuildFrame(ReplyOk, {});
    const Bytes answer = BuildFrame(0x10, {'I', 'D'});
    const auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const auto tail = [](const Bytes& b, std::size_t n) {
        return Bytes(b.end() - static_cast<std::ptrdiff_t>(n), b.end());
    };
    const std::string dropped = "< " + HexBytes(leftover) + "  [dropped]";
    const std::string echo = "< " + HexBytes(sent) + "  [echo]";
    const struct {
        const char* name;
        std::uint32_t waiting; // bytes waiting as the last byte goes
        Bytes stream;
        bool wakeUp; // the exchange is a wake-up, whose purge follows the frame
        Bytes frame; // the frame received
        // The trace's lines between the frame sent and the one received.
        std::vector<std::string> marks;
    } cases[] = {
        {"a leftover reply", 10, cat({leftover, answer}), false, answer, {dropped}},
        {"two leftover replies",
         20,
         cat({leftover, leftover, answer}),
         false,
         answer,
         {"< " + HexBytes(cat({leftover, leftover})) + "  [dropped]"}},
        {"a leftover reply still coming", 4, cat({leftover, answer}), false, answer, {dropped}},
        {"a leftover reply, then the echo",
         20,
         cat({leftover, sent, answer}),
         false,
         answer,
         {dropped, echo}},
        {"a leftover reply, then the echo's start",
         14,
         cat({leftover, sent, answer}),
         false,
         answer,
         {dropped, echo}},
        {"the echo's start", 4, cat({sent, answer}), false, answer, {echo}},
        {"the tail of a reply",
         7,
         cat({tail(leftover, 7), answer}),
         false,
         answer,
         {"< D1 E4 7E 00 06 09 12  [dropped]"}},
        {"noise", 2, cat({{0x00, 0x13}, answer}), false, answer, {"< 00 13  [dropped]"}},
        {"a copy that begins once the frame is out",
         0,
         cat({leftover, answer}),
         false,
         leftover,
         {}},
        // Traced as it goes, which no exchange is handed.
        {"a wake-up's purge took them",
         10,
         cat({leftover, answer}),
         true,
         answer,
         {"< " + HexBytes(leftover) + "  [purged]", "# purge"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ReplayLine line(c.stream);
        line.waiting = {c.waiting, false};
        test::RecordingIO io({.realTime = false});
        CableLink link(line, io);
        if (c.wakeUp) {
            EXPECT_EQ(link.WakeUp(), RxStatus::Good);
        } else {
            link.SendDataFrame(CmdUnitId, {0x10});
            const Received r = link.GetDataFrame();
            EXPECT_EQ(HexBytes(r.frame), HexBytes(c.frame));
            EXPECT_TRUE(r.good());
        }
        ASSERT_EQ(io.trace.size(), c.marks.size() + 2);
        EXPECT_EQ(std::vector<std::string>(io.trace.begin() + 1, io.trace.end() - 1), c.marks);
        EXPECT_EQ(io.trace.back(), "< " + HexBytes(c.frame) + "  [status 0]");
        // The record holds what the trace told, in the same order.
        EXPECT_EQ(RecordAsTrace(link.record()), Incoming(io.trace));
    }
}

TEST(FrameSend, PacesEveryByteButTheLast) {
    test::ReplayLine line({});
    test::RecordingIO io({.realTime = false});
    CableLink link(line, io);
    link.SendDataFrame(0xAA, {0x10});
    EXPECT_EQ(HexBytes(line.written), "2F 5A 47 D1 E4 7E 10 AA 0A 10 C7");
    EXPECT_EQ(io.pauses, std::vector<unsigned>(10, 3));
}

// The trace may go to a file only where no timing hangs on it: never from a
// frame's first byte to its reply's wait, nor between a pause and its purge.
// A line and a user interface that write what happens to one timeline.
TEST(FrameSend, TheTraceIsHeldFromAFramesFirstByteToItsReplysWait) {
    std::vector<std::string> timeline;
    struct Line final : public srs::Line {
        std::vector<std::string>& t;
        explicit Line(std::vector<std::string>& timeline) : t(timeline) {}
        ByteRead ReadByte(std::uint32_t) override {
            t.push_back("read");
            return {0, true};
        }
        bool WriteByte(std::uint8_t) override {
            t.push_back("write");
            return true;
        }
        void Purge() override { t.push_back("purge"); }
        InputWaiting BytesWaiting() override { return {0, false}; }
    } line(timeline);
    struct IO final : public UserIO {
        std::vector<std::string>& t;
        explicit IO(std::vector<std::string>& timeline) : t(timeline) {}
        void ShowMessage(const std::string&, const std::string&, Icon,
                         const std::string&) override {}
        void Pause(unsigned ms) override { t.push_back("pause " + std::to_string(ms)); }
        void HoldTrace(bool hold) override { t.push_back(hold ? "hold" : "let go"); }
    } io(timeline);
    CableLink link(line, io);
    link.WakeUp(); // frame, 1 ms, purge, 10 ms, reply
    // Writes only while let go: before the frame, and once the purge is done.
    bool held = false, purged = false;
    std::size_t writes = 0;
    for (const std::string& e : timeline) {
        if (e == "hold") held = true;
        if (e == "let go") {
            // Never inside the frame: all its bytes are out by then.
            EXPECT_TRUE(writes == 0 || writes == 11) << writes;
            EXPECT_TRUE(purged || writes == 0);
            held = false;
        }
        if (e == "write") {
            EXPECT_TRUE(held);
            ++writes;
        }
        if (e == "purge") {
            EXPECT_TRUE(held);
            purged = true;
        }
        if (e == "read") {
            EXPECT_FALSE(held); // the reply's wait: the file may be written
        }
    }
    EXPECT_EQ(writes, 11u);
    EXPECT_TRUE(purged);
}

} // namespace
} // namespace srs
