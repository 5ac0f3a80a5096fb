// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include "base/win32.h"
#endif

#include "base/file_kind.h"
#include "base/save_file.h"
#include "base/text.h"

namespace srs {

namespace {

constexpr std::size_t WarningLimit = 5;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        unsigned cp = 0, least = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            n = 1;
            cp = b & 0x1Fu;
            least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2;
            cp = b & 0x0Fu;
            least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3;
            cp = b & 0x07u;
            least = 0x10000;
        } else {
            return false;
        }
        if (s.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Text from the file as a warning can show it: printable ASCII, the rest as
// \xNN, and not too long.
std::string Shown(std::string_view s) {
    constexpr std::size_t limit = 40;
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (s.size() > limit) out += "...";
    return out;
}

constexpr std::string_view Bom = "\xEF\xBB\xBF";

// One line of the file: its text without the line end, and the line end as
// it was ("\n", "\r\n", or nothing on a last line without one).
struct RawLine {
    std::string_view text, end;
};

// The text as lines, after a byte-order mark.
std::vector<RawLine> Lines(std::string_view text) {
    if (text.substr(0, Bom.size()) == Bom) text.remove_prefix(Bom.size());
    std::vector<RawLine> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        std::size_t endSize = end == std::string_view::npos ? 0 : 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            ++endSize;
        }
        lines.push_back({line, text.substr(line.size(), endSize)});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Bad is a line of any other shape; Binary one with a NUL byte, which no
// text file holds.
enum class LineKind { Blank, Section, Key, Bad, Binary };

struct IniLine {
    LineKind kind;
    std::string_view name, value; // the section's name, or the key and its value
};

IniLine Classify(std::string_view raw) {
    if (raw.find('\0') != std::string_view::npos) return {LineKind::Binary, {}, {}};
    const std::string_view s = Trim(raw);
    if (s.empty() || s.front() == ';' || s.front() == '#') return {LineKind::Blank, {}, {}};
    if (s.front() == '[') {
        if (s.back() != ']') return {LineKind::Bad, {}, {}};
        return {LineKind::Section, Trim(s.substr(1, s.size() - 2)), {}};
    }
    const std::size_t eq = s.find('=');
    if (eq == std::string_view::npos || Trim(s.substr(0, eq)).empty())
        return {LineKind::Bad, {}, {}};
    return {LineKind::Key, Trim(s.substr(0, eq)), Trim(s.substr(eq + 1))};
}

bool IsPortKey(std::string_view section, std::string_view key) {
    return text::EqualsNoCase(section, "cable") && text::EqualsNoCase(key, "port");
}

std::string Fresh(std::string_view port) {
    return "[cable]\nport=" + std::string(port) + "\n";
}

// A reason to go on with: without its full stop.
std::string Clause(std::string reason) {
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    return reason;
}

std::string LargerThanLimit() {
    return "larger than " + std::to_string(SettingsFileLimit / 1024) + " KiB";
}

std::string TooBigText() {
    return LargerThanLimit() + "; not read";
}

} // namespace

std::string PortValueProblem(std::string_view v) {
    if (v.empty()) return "it is empty";
    if (v.size() > PortValueLimit)
        return "it is longer than " + std::to_string(PortValueLimit) + " bytes";
    if (Trim(v).size() != v.size()) return "it starts or ends with a space";
    for (const char c : v) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return "it holds control characters";
    }
    if (!IsUtf8(v)) return "it is not UTF-8 text";
    return {};
}

bool IsStorablePortValue(std::string_view v) {
    return PortValueProblem(v).empty();
}

std::string ShownValue(std::string_view value) {
    return Shown(value);
}

SettingsRead ParseSettings(std::string_view text) {
    SettingsRead r;
    if (text.size() > SettingsFileLimit) {
        r.wellFormed = false;
        r.warnings.push_back(TooBigText());
        return r;
    }
    std::vector<std::string> notes;
    std::size_t more = 0;
    auto note = [&](std::string s) {
        if (notes.size() < WarningLimit)
            notes.push_back(std::move(s));
        else
            ++more;
    };
    std::string_view section;
    bool sectionKnown = true; // false after a section line that did not close
    std::size_t number = 0;
    for (const RawLine& raw : Lines(text)) {
        ++number;
        const IniLine line = Classify(raw.text);
        const std::string at = "line " + std::to_string(number) + ": ";
        switch (line.kind) {
        case LineKind::Blank:
            break;
        case LineKind::Binary:
            r = SettingsRead{};
            r.wellFormed = false;
            r.warnings.push_back(at + "not text; the file is not used");
            return r;
        case LineKind::Bad:
            // Someone's own line: kept, and the rest of the file still counts.
            note(at + "not a setting; ignored");
            if (Trim(raw.text).front() == '[') sectionKnown = false;
            break;
        case LineKind::Section:
            section = line.name;
            sectionKnown = true;
            break;
        case LineKind::Key:
            if (!sectionKnown || !IsPortKey(section, line.name)) {
                note(at + "unknown setting \"" + Shown(line.name) + "\" in [" +
                     (sectionKnown ? Shown(section) : std::string("?")) + "]; ignored");
            } else if (line.value.empty()) {
                r.settings.port.reset();
                r.settings.portProblem.clear();
            } else {
                // A value that is no port name is kept all the same: the
                // reads refuse it rather than quietly talk to another port.
                r.settings.port = std::string(line.value);
                r.settings.portProblem = PortValueProblem(line.value);
                if (!r.settings.portProblem.empty())
                    note(at + "the port \"" + Shown(line.value) +
                         "\" is not a port name; the reads refuse it until a port is chosen");
            }
            break;
        }
    }
    if (more > 0) notes.push_back("and " + std::to_string(more) + " more");
    r.warnings = std::move(notes);
    return r;
}

std::string SettingsWithPort(std::string_view text, std::string_view port) {
    if (!ParseSettings(text).wellFormed) return Fresh(port);
    const std::string setting = "port=" + std::string(port);
    // Every line as it was, its line end included; only our key changes.
    std::vector<std::string> out;
    std::string_view section, newline = "\n";
    bool sectionKnown = true, inFirstCable = false, cableSeen = false, written = false;
    std::size_t insertAt = 0; // after the first [cable] section's last setting
    for (const RawLine& raw : Lines(text)) {
        const IniLine line = Classify(raw.text);
        if (!raw.end.empty()) newline = raw.end;
        if (line.kind == LineKind::Section) {
            section = line.name;
            sectionKnown = true;
            inFirstCable = !cableSeen && text::EqualsNoCase(section, "cable");
            if (inFirstCable) {
                cableSeen = true;
                insertAt = out.size() + 1;
            }
        } else if (line.kind == LineKind::Bad && Trim(raw.text).front() == '[') {
            sectionKnown = false;
            inFirstCable = false;
        } else if (line.kind == LineKind::Key && sectionKnown && IsPortKey(section, line.name)) {
            if (!written) out.push_back(setting + std::string(raw.end.empty() ? newline : raw.end));
            written = true;
            continue;
        }
        out.push_back(std::string(raw.text) + std::string(raw.end));
        if (inFirstCable && line.kind == LineKind::Key) insertAt = out.size();
    }
    // A last line without its line end gets one when something follows it.
    const bool atEnd = !cableSeen || insertAt == out.size();
    if (!written && atEnd && !out.empty() && Lines(text).back().end.empty()) out.back() += newline;
    const std::string added = setting + std::string(newline);
    if (!written && cableSeen) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertAt), added);
    } else if (!written) {
        if (!out.empty() && !Trim(Lines(text).back().text).empty()) out.emplace_back(newline);
        out.push_back("[cable]" + std::string(newline));
        out.push_back(added);
    }
    std::string result(text.substr(0, Bom.size()) == Bom ? Bom : std::string_view());
    for (const std::string& l : out)
        result += l;
    return result;
}

SettingsRead LoadSettings(const std::filesystem::path& path) {
    if (path.empty()) return {};
    std::string text;
    const FileRead read = ReadRegularFile(path, SettingsFileLimit, text);
    SettingsRead r;
    switch (read.status) {
    case ReadStatus::Missing:
        return r;
    case ReadStatus::NotAFile:
    case ReadStatus::Failed:
        r.wellFormed = false;
        r.warnings.push_back("cannot read: " + Clause(read.reason) + "; the defaults are used");
        break;
    case ReadStatus::TooBig:
        r.wellFormed = false;
        r.warnings.push_back(TooBigText());
        break;
    case ReadStatus::Read:
        r = ParseSettings(text);
        break;
    }
    const std::string name = "settings file " + PathText(path) + ": ";
    for (std::string& w : r.warnings)
        w = name + w;
    return r;
}

std::string SavePortChoice(const std::filesystem::path& path, const std::string& port) {
    if (!IsStorablePortValue(port)) return "\"" + Shown(port) + "\" is not a port name";
#ifdef _WIN32
    if (path.empty()) return "there is no folder for the settings file: APPDATA is not set";
#else
    if (path.empty()) return "there is no folder for the settings file: HOME is not set";
#endif
    // The file is the user's: what cannot be read whole is left alone.
    std::string text;
    const FileRead read = ReadRegularFile(path, SettingsFileLimit, text);
    const std::string kept = "; it was left as it is";
    switch (read.status) {
    case ReadStatus::Missing:
        text.clear();
        break;
    case ReadStatus::Read:
        break;
    case ReadStatus::NotAFile:
        return "cannot write " + PathText(path) + ": " + read.reason;
    case ReadStatus::Failed:
        return "cannot read " + PathText(path) + ": " + Clause(read.reason) + kept;
    case ReadStatus::TooBig:
        return "cannot keep " + PathText(path) + ": it is " + LargerThanLimit() + kept;
    }
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return "cannot make " + PathText(path.parent_path()) + ": " + ec.message();
    const std::string failed = WriteAtomically(path, SettingsWithPort(text, port));
    return failed.empty() ? failed : "cannot write " + PathText(path) + ": " + failed;
}

} // namespace srs
