// SPDX-License-Identifier: GPL-3.0-or-later
#include "vcable/scenario.h"

#include <cstdio>
#include <sstream>

namespace srs::vcable {

namespace {

// The highest block number a firmware file's count byte can reach.
constexpr int MaxBlock = 255;

// A word of the line as an error quotes it: at most 60 characters, control
// bytes and the rest outside printable ASCII as \xNN.
std::string Quoted(const std::string& w) {
    constexpr std::size_t limit = 60;
    std::string out = "'";
    for (std::size_t i = 0; i < w.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(w[i]);
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return out + (w.size() > limit ? "...'" : "'");
}

std::optional<std::string> TooLong(const Bytes& b, const char* what) {
    if (b.size() <= MaxFrameData) return std::nullopt;
    return std::string(what) + " of " + std::to_string(b.size()) +
           " bytes is longer than a frame carries (" + std::to_string(MaxFrameData) + ")";
}

// The whole word must be a number: stoi stops at the first character that doesn't fit, so "12ms"
// gives used = 2 against a size of 5 and is refused. An empty word or an overflow throws and ends
// as false too. After "12ms" out already holds 12, so it counts only when the result is true.
bool ParseInt(const std::string& s, int& out) {
    try {
        std::size_t used = 0;
        out = std::stoi(s, &used, 10);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// Unlike ParseInt, out is written only once the value has passed, so a failure leaves the caller's
// byte as it was. "1F" gives 31; "100" is 256 and is refused.
bool ParseHexByte(const std::string& s, std::uint8_t& out) {
    try {
        std::size_t used = 0;
        const unsigned long v = std::stoul(s, &used, 16);
        if (used != s.size() || v > 0xFF) return false;
        out = static_cast<std::uint8_t>(v);
        return true;
    } catch (...) {
        return false;
    }
}

// Takes the rest of the line, replacing what out held. No words at all is a valid, empty list; at
// a bad word, out keeps the bytes before it.
bool ParseHexList(std::istringstream& in, Bytes& out) {
    out.clear();
    std::string w;
    while (in >> w) {
        std::uint8_t b = 0;
        if (!ParseHexByte(w, b)) return false;
        out.push_back(b);
    }
    return true;
}

std::optional<Fault> ParseFault(const std::string& w) {
    static const std::map<std::string, Fault> names{
        {"silent", Fault::Silent},     {"badsum", Fault::BadSum}, {"badxor", Fault::BadXor},
        {"preamble", Fault::Preamble}, {"cut", Fault::Cut},       {"stall", Fault::Stall},
        {"unplug", Fault::Unplug},     {"refuse", Fault::Refuse}, {"hang", Fault::Hang},
        {"off-on", Fault::OffOn}};
    const auto it = names.find(w);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> ParseInject(Scenario& s, std::istringstream& in) {
    std::string where, num, a, b, c, w;
    in >> where >> num >> a >> b >> c;
    Injection inj;
    std::string kind;
    if (in >> w) return "unexpected " + Quoted(w) + " at the end";
    if (where == "reply") {
        if (!ParseInt(num, inj.reply) || inj.reply < 1) return "bad reply number";
        kind = a;
    } else if (where == "frame") {
        if (!ParseInt(num, inj.answer) || inj.answer < 1) return "bad frame number";
        kind = a;
    } else if (where == "block") {
        if (!ParseInt(num, inj.block) || inj.block < 1 || inj.block > MaxBlock)
            return "block number must be 1..255";
        if (a == "open") {
            inj.frame = 0;
            kind = b;
        } else if (a == "commit") {
            inj.frame = 17;
            kind = b;
        } else if (a == "data") {
            if (!ParseInt(b, inj.frame) || inj.frame < 1 || inj.frame > 16)
                return "data frame must be 1..16";
            kind = c;
        } else {
            return "expected open, data K or commit";
        }
    } else {
        return "expected 'reply N', 'frame N' or 'block B ...'";
    }
    const auto f = ParseFault(kind);
    if (!f) return "unknown fault " + Quoted(kind);
    inj.fault = *f;
    s.injections.push_back(inj);
    return std::nullopt;
}

} // namespace

std::optional<std::string> ApplyLine(Scenario& s, const std::string& raw) {
    const std::string line = raw.substr(0, raw.find('#'));
    std::istringstream in(line);
    std::string key;
    if (!(in >> key)) return std::nullopt;

    std::string w;
    int n = 0;
    if (key == "id") {
        std::string rest;
        std::getline(in, rest);
        const auto start = rest.find_first_not_of(' ');
        rest = start == std::string::npos ? "" : rest.substr(start);
        s.id.assign(rest.begin(), rest.end());
        return TooLong(s.id, "an identity");
    } else if (key == "id-hex") {
        if (!ParseHexList(in, s.id)) return "bad hex byte";
        return TooLong(s.id, "an identity");
    } else if (key == "status" || key == "ack" || key == "data-code") {
        std::uint8_t code = 0;
        if (!(in >> w) || !ParseHexByte(w, code)) return "expected a hex byte";
        (key == "status" ? s.statusCode : key == "ack" ? s.ackCode : s.dataCode) = code;
    } else if (key == "wake-delay" || key == "reply-delay" || key == "byte-gap" ||
               key == "replug" || key == "vehicle" || key == "strict") {
        if (!(in >> w) || !ParseInt(w, n)) return "expected a number";
        if (key == "vehicle" && (n < 1 || n > 6)) return "vehicle type must be 1..6";
        if (key == "strict" && n < 0) return "strict needs a delay of 0 ms or more";
        // -1 is the default's own meaning: after the purge, never replugged.
        if (n < (key == "wake-delay" || key == "replug" ? -1 : 0))
            return key + " must be " +
                   (key == "replug"       ? "-1 (never)"
                    : key == "wake-delay" ? "-1"
                                          : "0") +
                   " or more";
        if (in >> w) return "expected one number, not also " + Quoted(w);
        (key == "wake-delay"    ? s.wakeDelayMs
         : key == "reply-delay" ? s.replyDelayMs
         : key == "byte-gap"    ? s.byteGapMs
         : key == "replug"      ? s.replugMs
         : key == "strict"      ? s.strictMs
                                : s.vehicleType) = n;
    } else if (key == "stream") {
        if (!(in >> w)) return "expected a count, forever or silent";
        s.streamForever = w == "forever";
        s.streamSilent = w == "silent";
        if (s.streamSilent) return std::nullopt;
        if (!s.streamForever && (!ParseInt(w, s.streamCount) || s.streamCount < 0))
            return "bad count";
        if (in >> w && (!ParseInt(w, s.streamGapMs) || s.streamGapMs < 0)) return "bad gap";
        if (in >> w && (!ParseHexByte(w, s.streamByte) || s.streamByte == 0x07))
            return "bad stream byte";
    } else if (key == "data" || key == "data-k") {
        if (!(in >> w) || !ParseInt(w, n) || n < 1 || n > 3) return "data reply must be 1..3";
        if (key == "data-k") s.hasDataK = true;
        Bytes& reply = (key == "data" ? s.data : s.dataK)[n - 1];
        if (!ParseHexList(in, reply)) return "bad hex byte";
        return TooLong(reply, "a data reply");
    } else if (key == "commit") {
        if (!(in >> w) || !ParseInt(w, n) || n < 1 || n > MaxBlock)
            return "block number must be 1..255";
        Bytes codes;
        if (!ParseHexList(in, codes)) return "bad hex byte";
        s.commitCodes[n] = codes;
    } else if (key == "inject") {
        return ParseInject(s, in);
    } else if (key == "echo") {
        s.echo = true;
        if (in >> w) {
            if (w != "only") return "expected nothing or 'only'";
            s.echoOnly = true;
        }
    } else if (key == "twice") {
        static const std::map<std::string, Twice> when{
            {"at-once", Twice::AtOnce}, {"gap", Twice::Gap}, {"late", Twice::Late}};
        const auto it = when.find(in >> w ? w : "at-once");
        if (it == when.end() || in >> w) return "expected at-once, gap or late";
        s.twice = it->second;
    } else {
        return "unknown keyword " + Quoted(key);
    }
    return std::nullopt;
}

// Lines apply straight to s, so those before an error stay in force. Blank and comment lines are
// counted too, which makes the number in the error match the text.
std::optional<std::string> ApplyText(Scenario& s, const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (auto err = ApplyLine(s, line)) return "line " + std::to_string(number) + ": " + *err;
    }
    return std::nullopt;
}

} // namespace srs::vcable
