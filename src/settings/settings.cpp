// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include "base/win32.h"
#endif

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

// The text as lines, without their line ends and a byte-order mark.
std::vector<std::string_view> Lines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

enum class LineKind { Blank, Section, Key, Bad };

struct IniLine {
    LineKind kind;
    std::string_view name, value; // the section's name, or the key and its value
};

IniLine Classify(std::string_view raw) {
    if (raw.find('\0') != std::string_view::npos) return {LineKind::Bad, {}, {}};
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

std::string Utf8(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

std::string Fresh(std::string_view port) {
    return "[cable]\nport=" + std::string(port) + "\n";
}

enum class ReadOutcome { Read, Missing, TooBig, Failed };

// Reads at most SettingsFileLimit + 1 bytes; reason is set on Failed.
ReadOutcome ReadBounded(const std::filesystem::path& path, std::string& text, std::string& reason) {
#ifdef _WIN32
    std::FILE* f = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
    if (f == nullptr) {
        if (errno == ENOENT) return ReadOutcome::Missing;
        reason = std::strerror(errno);
        return ReadOutcome::Failed;
    }
    text.assign(SettingsFileLimit + 1, '\0');
    const std::size_t n = std::fread(text.data(), 1, text.size(), f);
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    text.resize(n);
    if (failed) {
        reason = std::strerror(error);
        return ReadOutcome::Failed;
    }
    return n > SettingsFileLimit ? ReadOutcome::TooBig : ReadOutcome::Read;
}

} // namespace

bool IsStorablePortValue(std::string_view v) {
    if (v.empty() || v.size() > PortValueLimit || Trim(v).size() != v.size()) return false;
    for (const char c : v) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
    }
    return IsUtf8(v);
}

SettingsRead ParseSettings(std::string_view text) {
    SettingsRead r;
    if (text.size() > SettingsFileLimit) {
        r.wellFormed = false;
        r.warnings.push_back("larger than " + std::to_string(SettingsFileLimit / 1024) +
                             " KiB; not read");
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
    std::size_t number = 0;
    for (const std::string_view raw : Lines(text)) {
        ++number;
        const IniLine line = Classify(raw);
        const std::string at = "line " + std::to_string(number) + ": ";
        switch (line.kind) {
        case LineKind::Blank:
            break;
        case LineKind::Bad:
            r = SettingsRead{};
            r.wellFormed = false;
            r.warnings.push_back(at + "not a setting; the file is not used");
            return r;
        case LineKind::Section:
            section = line.name;
            break;
        case LineKind::Key:
            if (!IsPortKey(section, line.name)) {
                note(at + "unknown setting \"" + Shown(line.name) + "\" in [" + Shown(section) +
                     "]; ignored");
            } else if (line.value.empty()) {
                r.settings.port.reset();
            } else if (IsStorablePortValue(line.value)) {
                r.settings.port = std::string(line.value);
            } else {
                r.settings.port.reset();
                note(at + "the port \"" + Shown(line.value) +
                     "\" is not a port name; the default is used");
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
    std::vector<std::string> out;
    std::string_view section;
    bool inFirstCable = false, cableSeen = false, written = false;
    std::size_t insertAt = 0; // after the first [cable] section's last setting
    for (const std::string_view raw : Lines(text)) {
        const IniLine line = Classify(raw);
        if (line.kind == LineKind::Section) {
            section = line.name;
            inFirstCable = !cableSeen && text::EqualsNoCase(section, "cable");
            if (inFirstCable) {
                cableSeen = true;
                insertAt = out.size() + 1;
            }
        } else if (line.kind == LineKind::Key && IsPortKey(section, line.name)) {
            if (!written) out.push_back(setting);
            written = true;
            continue;
        }
        out.emplace_back(raw);
        if (inFirstCable && line.kind == LineKind::Key) insertAt = out.size();
    }
    if (!written && cableSeen) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertAt), setting);
    } else if (!written) {
        if (!out.empty() && !Trim(out.back()).empty()) out.emplace_back();
        out.emplace_back("[cable]");
        out.push_back(setting);
    }
    std::string result;
    for (const std::string& l : out)
        result += l + "\n";
    return result;
}

SettingsRead LoadSettings(const std::filesystem::path& path) {
    if (path.empty()) return {};
    const std::string name = "settings file " + Utf8(path) + ": ";
    std::string text, reason;
    SettingsRead r;
    switch (ReadBounded(path, text, reason)) {
    case ReadOutcome::Missing:
        return r;
    case ReadOutcome::Failed:
        r.wellFormed = false;
        r.warnings.push_back("cannot read: " + reason);
        break;
    case ReadOutcome::TooBig:
    case ReadOutcome::Read:
        r = ParseSettings(text);
        break;
    }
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
    std::string text, reason;
    // A file that cannot be read cannot be kept: it is written afresh.
    if (ReadBounded(path, text, reason) != ReadOutcome::Read) text.clear();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return "cannot make " + Utf8(path.parent_path()) + ": " + ec.message();
    const std::string failed = WriteAtomically(path, SettingsWithPort(text, port));
    return failed.empty() ? failed : "cannot write " + Utf8(path) + ": " + failed;
}

} // namespace srs
