// SPDX-License-Identifier: GPL-3.0-or-later
#include "supportlog/logread.h"

#include <algorithm>
#include <cstdio>

#include "supportlog/supportlog.h"

namespace srs::logread {

namespace {

constexpr long long DayMs = 24LL * 60 * 60 * 1000;

bool Digits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

long long Number(std::string_view s) {
    long long n = 0;
    for (const char c : s)
        n = n * 10 + (c - '0');
    return n;
}

// "14:03:22.123" as ms since midnight, or -1.
long long ClockMs(std::string_view s) {
    if (s.size() != 12 || s[2] != ':' || s[5] != ':' || s[8] != '.') return -1;
    const auto h = s.substr(0, 2), m = s.substr(3, 2), sec = s.substr(6, 2), ms = s.substr(9, 3);
    if (!Digits(h) || !Digits(m) || !Digits(sec) || !Digits(ms)) return -1;
    if (Number(h) > 23 || Number(m) > 59 || Number(sec) > 60) return -1;
    return ((Number(h) * 60 + Number(m)) * 60 + Number(sec)) * 1000 + Number(ms);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

bool StartsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// The first line: "srsdiag 0.1.0 support log" (format 1) or with ", format N".
bool FirstLine(std::string_view line, Log& log, int& format) {
    constexpr std::string_view Head = "srsdiag ", Tail = " support log";
    if (!StartsWith(line, Head)) return false;
    std::string_view rest = line.substr(Head.size());
    const auto at = rest.find(Tail);
    if (at == std::string_view::npos || at == 0) return false;
    log.version = std::string(rest.substr(0, at));
    rest.remove_prefix(at + Tail.size());
    if (rest.empty()) {
        format = 1;
        return true;
    }
    constexpr std::string_view Format = ", format ";
    if (!StartsWith(rest, Format) || !Digits(rest.substr(Format.size())) ||
        rest.size() - Format.size() > 6)
        return false;
    format = static_cast<int>(Number(rest.substr(Format.size())));
    return true;
}

} // namespace

std::string Log::Field(std::string_view name) const {
    for (const auto& [n, v] : header)
        if (n == name) return v;
    return {};
}

bool ParseStampedHex(std::string_view text, Bytes& bytes, std::vector<long long>& gaps) {
    bytes.clear();
    gaps.clear();
    text = Trim(text);
    if (text == "none") return true;
    long long gap = 0;
    while (!text.empty()) {
        const auto end = text.find(' ');
        const std::string_view token = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (token.empty()) continue;
        if (token.front() == '+') {
            if (token.size() < 4 || token.substr(token.size() - 2) != "ms" ||
                !Digits(token.substr(1, token.size() - 3)) || token.size() > 12 || bytes.empty())
                return false;
            gap = Number(token.substr(1, token.size() - 3));
            continue;
        }
        if (token.size() != 2 || HexDigit(token[0]) < 0 || HexDigit(token[1]) < 0) return false;
        bytes.push_back(static_cast<std::uint8_t>(HexDigit(token[0]) * 16 + HexDigit(token[1])));
        gaps.push_back(gap);
        gap = 0;
    }
    return !bytes.empty() && gap == 0;
}

Result Read(std::string_view text, Options options) {
    Result result;
    Log log;
    std::size_t lineNo = 0;
    const auto fail = [&](std::string why) {
        Result r;
        r.line = lineNo == 0 ? 1 : lineNo;
        r.error = std::move(why);
        return r;
    };
    if (text.empty()) return fail("the file is empty: not a support log");
    bool tooLarge = false;
    if (text.size() > MaxLogBytes) {
        text = text.substr(0, MaxLogBytes);
        tooLarge = true;
    }
    int format = 0;
    bool inHeader = true;
    long long startWall = 0, lastAt = 0, lastSentAt = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++lineNo;
        const auto end = text.find('\n', pos);
        const std::string_view whole =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        for (const char c : whole) {
            const auto u = static_cast<unsigned char>(c);
            if ((u < 0x20 && c != '\t' && c != '\r') || u == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", u);
                return fail(std::string("not text: it holds the byte ") + hex +
                            " (a binary file, not a support log)");
            }
        }
        if (end == std::string_view::npos) {
            if (tooLarge)
                return fail("the file goes on past " + std::to_string(MaxLogBytes / 1024 / 1024) +
                            " MB: no support log is that large");
            return fail("the line is cut off: the file ends in the middle of it");
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1); // from Windows or mail
        if (lineNo == 1) {
            if (!FirstLine(line, log, format))
                return fail("not a srsdiag support log: the first line does not say "
                            "\"srsdiag VERSION support log\"");
            if (format > LogFormat)
                return fail("the log is of format " + std::to_string(format) +
                            ", newer than this program reads (format " + std::to_string(LogFormat) +
                            "): use the srsdiag that wrote it");
            if (format < 1) return fail("format " + std::to_string(format) + " does not exist");
            log.format = format;
            continue;
        }
        // A trace file that was appended to: each start of a program adds its header.
        if (int again = 0; StartsWith(line, "srsdiag ") && FirstLine(line, log, again)) {
            if (again > LogFormat)
                return fail("the log is of format " + std::to_string(again) +
                            ", newer than this program reads (format " + std::to_string(LogFormat) +
                            ")");
            format = log.format = again;
            inHeader = true;
            continue;
        }
        if (StartsWith(line, "=== ")) {
            // "=== 2024-05-01 14:03:22.120  Read unit ID code  [port /dev/ttyUSB0]"
            const std::string_view rest = line.substr(4);
            if (rest.size() < 23 || rest[10] != ' ' || ClockMs(rest.substr(11, 12)) < 0)
                return fail("the action's line has no date and time");
            inHeader = false;
            Action a;
            a.line = lineNo;
            startWall = ClockMs(rest.substr(11, 12));
            lastAt = lastSentAt = 0;
            std::string_view name = Trim(rest.substr(23));
            const auto port = name.rfind("  [port ");
            if (port != std::string_view::npos && name.back() == ']') {
                a.port = std::string(name.substr(port + 8, name.size() - port - 9));
                name = name.substr(0, port);
            }
            a.name = std::string(name);
            log.actions.push_back(std::move(a));
            continue;
        }
        if (inHeader) {
            const auto colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0) {
                if (options.skipForeign) continue;
                return fail("not a line of the log's header (\"Name:     value\")");
            }
            log.header.emplace_back(std::string(line.substr(0, colon)),
                                    std::string(Trim(line.substr(colon + 1))));
            continue;
        }
        Action& action = log.actions.back();
        if (StartsWith(line, "(") &&
            line.find("earlier lines of this run were left out") != std::string_view::npos) {
            action.trimmed = true;
            continue;
        }
        // "14:03:22.123     42  text" (format 2) or "14:03:22.123  text" (format 1).
        const long long wall = line.size() >= 12 ? ClockMs(line.substr(0, 12)) : -1;
        // The command line's own messages share standard error with its trace.
        if (wall < 0) continue;
        std::string_view rest = line.substr(12);
        long long at = 0;
        if (format >= 2) {
            const std::size_t digits = rest.find_first_not_of(' ');
            const std::size_t after =
                digits == std::string_view::npos ? rest.size() : rest.find(' ', digits);
            const std::string_view ms = rest.substr(0, std::min(after, rest.size()));
            if (rest.empty() || rest[0] != ' ' || !Digits(Trim(ms)) || Trim(ms).size() > 12 ||
                rest.substr(std::min(after, rest.size()), 2) != "  ") {
                if (options.skipForeign) continue;
                return fail("the line has no milliseconds since the action began");
            }
            at = Number(Trim(ms));
            rest = rest.substr(after + 2);
        } else {
            if (!StartsWith(rest, "  ")) return fail("the line has no text after its time");
            rest = rest.substr(2);
            at = wall - startWall;
            if (at < 0) at += DayMs; // past midnight
        }
        if (at >= DayMs)
            return fail("impossible time: " + std::to_string(at) +
                        " ms after the action began is more than a day");
        // Bytes may be told after a later line (polled ones before a
        // message), but never before the frame they follow.
        const bool received = StartsWith(rest, "< ");
        const long long least = received ? lastSentAt : lastAt;
        if (at < least)
            return fail("impossible time: " + std::to_string(at) + " ms comes after " +
                        std::to_string(least) + " ms");
        lastAt = std::max(lastAt, at);
        if (StartsWith(rest, "> ")) lastSentAt = at;

        Event e;
        e.at = at;
        e.line = lineNo;
        e.text = std::string(rest);
        if (StartsWith(rest, "> ")) {
            e.kind = Event::Kind::Sent;
            std::string_view hex = rest.substr(2);
            const auto mark = hex.find("  [");
            if (mark != std::string_view::npos) {
                const std::string_view m = hex.substr(mark + 3);
                constexpr std::string_view Waiting = " waiting]";
                if (m.size() <= Waiting.size() || m.substr(m.size() - Waiting.size()) != Waiting ||
                    !Digits(m.substr(0, m.size() - Waiting.size())) || m.size() > 16)
                    return fail("a frame sent with a mark that is not \"[N waiting]\"");
                e.waiting =
                    static_cast<std::size_t>(Number(m.substr(0, m.size() - Waiting.size())));
                hex = hex.substr(0, mark);
            }
            std::vector<long long> gaps;
            if (!ParseStampedHex(hex, e.bytes, gaps) || CheckFrame(e.bytes) != RxStatus::Good)
                return fail("the frame sent is not a whole frame in hex");
            if (e.waiting > 4096) return fail("impossible count of bytes waiting");
        } else if (StartsWith(rest, "< ")) {
            e.kind = Event::Kind::Received;
            const std::string_view body = rest.substr(2);
            const auto mark = body.rfind("  [");
            if (mark == std::string_view::npos || body.back() != ']')
                return fail("bytes received without their mark (\"[status 0]\", \"[echo]\"...)");
            e.mark = std::string(body.substr(mark + 3, body.size() - mark - 4));
            std::vector<long long> gaps;
            if (!ParseStampedHex(body.substr(0, mark), e.bytes, gaps))
                return fail("the bytes received are not hex (\"2F 5A +20ms 47\")");
            // Format 1 showed a silent line's failed read as a byte.
            if (format == 1 && e.mark == "status 1" && !e.bytes.empty()) {
                e.bytes.pop_back();
                gaps.pop_back();
            }
            long long t = at;
            for (const long long g : gaps) {
                t += g;
                if (t >= DayMs) return fail("impossible time: a gap of more than a day");
                e.byteAt.push_back(t);
            }
        } else if (rest == "# purge") {
            e.kind = Event::Kind::Purge;
        } else if (StartsWith(rest, PortOpenTrace)) {
            e.kind = Event::Kind::PortOpen;
            e.text = std::string(rest.substr(std::string_view(PortOpenTrace).size()));
        } else if (rest == PortClosedTrace) {
            e.kind = Event::Kind::PortClosed;
        } else if (StartsWith(rest, "! ") || rest == "!") {
            e.kind = Event::Kind::Said;
        }
        action.events.push_back(std::move(e));
    }
    if (tooLarge)
        return fail("the file goes on past " + std::to_string(MaxLogBytes / 1024 / 1024) +
                    " MB: no support log is that large");
    if (lineNo == 0 || format == 0) return fail("not a srsdiag support log");
    result.log = std::move(log);
    return result;
}

} // namespace srs::logread
