// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include "base/win32.h"
#else
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "base/file_kind.h"
#include "base/i18n.h"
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
    return text::EscapeNonAsciiAndShorten(s, 40);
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

// The settings this program owns, each a key of a section.
struct Key {
    std::string_view section, name;
};
constexpr Key PortKey{"cable", "port"};
constexpr Key LanguageKey{"ui", "language"};

bool Is(const Key& k, std::string_view section, std::string_view key) {
    return text::EqualsNoCase(section, k.section) && text::EqualsNoCase(key, k.name);
}

std::string Fresh(const Key& k, std::string_view value) {
    return "[" + std::string(k.section) + "]\n" + std::string(k.name) + "=" + std::string(value) +
           "\n";
}

// "system, en, de, pl": what [ui] language= takes.
std::string LanguageValues() {
    std::string values(SystemLanguage);
    for (const auto& l : i18n::Languages())
        values += ", " + std::string(l.code);
    return values;
}

// A reason to go on with: without its full stop.
std::string Clause(std::string reason) {
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    return reason;
}

constexpr int LimitKiB = static_cast<int>(SettingsFileLimit / 1024);

std::string TooBigText() {
    // TRANSLATORS: Warning about the settings file. %d is the limit in KiB (64).
    return Format(tr("larger than %d KiB; not read"), LimitKiB);
}

// The file's text with the key set to value: every other line kept as it
// was, its line end and a byte-order mark included.
std::string SettingsWith(std::string_view text, const Key& key, std::string_view value);

// Saves a setting, keeping what else the file holds; see SavePortChoice.
std::string SaveSetting(const std::filesystem::path& path, const Key& key,
                        const std::string& value);

} // namespace

std::string PortValueProblem(std::string_view v) {
    // TRANSLATORS: Why a saved port is no port name; the value follows in the detail.
    if (v.empty()) return tr("it is empty");
    if (v.size() > PortValueLimit)
        // TRANSLATORS: Why a saved port is no port name. %d is the limit (1024).
        return Format(tr("it is longer than %d bytes"), static_cast<int>(PortValueLimit));
    // TRANSLATORS: Why a saved port is no port name.
    if (Trim(v).size() != v.size()) return tr("it starts or ends with a space");
    for (const char c : v) {
        const auto u = static_cast<unsigned char>(c);
        // TRANSLATORS: Why a saved port is no port name.
        if (u < 0x20 || u == 0x7F) return tr("it holds control characters");
    }
    // TRANSLATORS: Why a saved port is no port name.
    if (!IsUtf8(v)) return tr("it is not UTF-8 text");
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
        const int at = static_cast<int>(number);
        switch (line.kind) {
        case LineKind::Blank:
            break;
        case LineKind::Binary:
            r = SettingsRead{};
            r.wellFormed = false;
            // TRANSLATORS: Warning about the settings file. %d is a line number.
            r.warnings.push_back(Format(tr("line %d: not text; the file is not used"), at));
            return r;
        case LineKind::Bad:
            // Someone's own line: kept, and the rest of the file still counts.
            // TRANSLATORS: Warning about the settings file. %d is a line number.
            note(Format(tr("line %d: not a setting; ignored"), at));
            if (Trim(raw.text).front() == '[') sectionKnown = false;
            break;
        case LineKind::Section:
            section = line.name;
            sectionKnown = true;
            break;
        case LineKind::Key:
            if (sectionKnown && Is(LanguageKey, section, line.name)) {
                const std::string value = text::AsciiLowered(line.value);
                if (value.empty()) {
                    r.settings.language.reset();
                } else if (value == SystemLanguage || i18n::IsLanguage(value)) {
                    r.settings.language = value;
                } else {
                    r.settings.language = "en";
                    // TRANSLATORS: Warning about the settings file: %d is a line number, the
                    // first %s the value found, the second the values it takes ("system, en,
                    // de, pl"), which stay as they are.
                    note(Format(tr("line %d: the language \"%s\" is not one of %s; English is "
                                   "used"),
                                at, Shown(line.value).c_str(), LanguageValues().c_str()));
                }
            } else if (!sectionKnown || !Is(PortKey, section, line.name)) {
                // TRANSLATORS: Warning about the settings file: %d is a line number, the first %s
                // a setting's name, the second a section's name. Keep the square brackets.
                note(Format(tr("line %d: unknown setting \"%s\" in [%s]; ignored"), at,
                            Shown(line.name).c_str(), sectionKnown ? Shown(section).c_str() : "?"));
            } else if (line.value.empty()) {
                r.settings.port.reset();
                r.settings.portProblem.clear();
            } else {
                // A value that is no port name is kept all the same: the
                // reads refuse it rather than quietly talk to another port.
                r.settings.port = std::string(line.value);
                r.settings.portProblem = PortValueProblem(line.value);
                if (!r.settings.portProblem.empty())
                    // TRANSLATORS: Warning about the settings file: %d is a line number, %s the
                    // value found.
                    note(Format(tr("line %d: the port \"%s\" is not a port name; the reads "
                                   "refuse it until a port is chosen"),
                                at, Shown(line.value).c_str()));
            }
            break;
        }
    }
    // TRANSLATORS: Last of the settings file's warnings: %d further warnings are not shown (1 or
    // more).
    if (more > 0) notes.push_back(Format(tr("and %d more"), static_cast<int>(more)));
    r.warnings = std::move(notes);
    return r;
}

std::string SettingsWithPort(std::string_view text, std::string_view port) {
    return SettingsWith(text, PortKey, port);
}

std::string SettingsWithLanguage(std::string_view text, std::string_view language) {
    return SettingsWith(text, LanguageKey, language);
}

namespace {

std::string SettingsWith(std::string_view text, const Key& key, std::string_view value) {
    if (!ParseSettings(text).wellFormed) return Fresh(key, value);
    const std::string setting = std::string(key.name) + "=" + std::string(value);
    // Every line as it was, its line end included; only our key changes.
    std::vector<std::string> out;
    std::string_view section, newline = "\n";
    bool sectionKnown = true, inFirstSection = false, sectionSeen = false, written = false;
    std::size_t insertAt = 0; // after the key's first section's last setting
    for (const RawLine& raw : Lines(text)) {
        const IniLine line = Classify(raw.text);
        if (!raw.end.empty()) newline = raw.end;
        if (line.kind == LineKind::Section) {
            section = line.name;
            sectionKnown = true;
            inFirstSection = !sectionSeen && text::EqualsNoCase(section, key.section);
            if (inFirstSection) {
                sectionSeen = true;
                insertAt = out.size() + 1;
            }
        } else if (line.kind == LineKind::Bad && Trim(raw.text).front() == '[') {
            sectionKnown = false;
            inFirstSection = false;
        } else if (line.kind == LineKind::Key && sectionKnown && Is(key, section, line.name)) {
            if (!written) out.push_back(setting + std::string(raw.end.empty() ? newline : raw.end));
            written = true;
            continue;
        }
        out.push_back(std::string(raw.text) + std::string(raw.end));
        if (inFirstSection && line.kind == LineKind::Key) insertAt = out.size();
    }
    // A last line without its line end gets one when something follows it.
    const bool atEnd = !sectionSeen || insertAt == out.size();
    if (!written && atEnd && !out.empty() && Lines(text).back().end.empty()) out.back() += newline;
    const std::string added = setting + std::string(newline);
    if (!written && sectionSeen) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertAt), added);
    } else if (!written) {
        if (!out.empty() && !Trim(Lines(text).back().text).empty()) out.emplace_back(newline);
        out.push_back("[" + std::string(key.section) + "]" + std::string(newline));
        out.push_back(added);
    }
    std::string result(text.substr(0, Bom.size()) == Bom ? Bom : std::string_view());
    for (const std::string& l : out)
        result += l;
    return result;
}

} // namespace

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
        r.unreadable = true;
        r.warnings.push_back(Format(
            // TRANSLATORS: Warning about the settings file. %s is the system's reason.
            tr("cannot read: %s; the defaults are used"), Clause(read.reason).c_str()));
        break;
    case ReadStatus::TooBig:
        r.wellFormed = false;
        r.unreadable = true;
        r.warnings.push_back(TooBigText());
        break;
    case ReadStatus::Read:
        r = ParseSettings(text);
        break;
    }
    const std::string name = PathText(path);
    for (std::string& w : r.warnings)
        // TRANSLATORS: A warning about the settings file, on stderr. The first %s is the file's
        // path, the second one of the warnings above.
        w = Format(tr("settings file %s: %s"), name.c_str(), w.c_str());
    return r;
}

std::string SavePortChoice(const std::filesystem::path& path, const std::string& port) {
    if (!IsStorablePortValue(port))
        // TRANSLATORS: Why a port was not saved. %s is the value.
        return Format(tr("\"%s\" is not a port name"), Shown(port).c_str());
    return SaveSetting(path, PortKey, port);
}

std::string SaveLanguageChoice(const std::filesystem::path& path, const std::string& language) {
    if (language != SystemLanguage && !i18n::IsLanguage(language))
        // TRANSLATORS: Why a language was not saved. %s is the value.
        return Format(tr("\"%s\" is not a language"), Shown(language).c_str());
    return SaveSetting(path, LanguageKey, language);
}

namespace {

// Holds the lock file beside the settings file while it lives, so that two
// programs that save at once (the window's language, srsdiag-cli's port)
// each read the other's change before they write. The settings file itself
// cannot be locked: the rename that saves it replaces it. The lock file
// stays, as removing it would let a third program lock a file of its own.
class SettingsLock {
public:
    explicit SettingsLock(const std::filesystem::path& settings)
        : path_(std::filesystem::path(settings) += ".lock") {
#ifdef _WIN32
        handle_ = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            failure_ = WindowsErrorText(GetLastError());
            return;
        }
        OVERLAPPED whole{};
        if (!LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
            failure_ = WindowsErrorText(GetLastError());
            CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
#else
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            failure_ = std::strerror(errno);
            return;
        }
        int locked;
        while ((locked = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            failure_ = std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
        }
#endif
    }
    ~SettingsLock() {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE) {
            OVERLAPPED whole{};
            UnlockFileEx(handle_, 0, 1, 0, &whole);
            CloseHandle(handle_);
        }
#else
        if (fd_ >= 0) ::close(fd_); // and with it the lock
#endif
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    // "" when the lock is held, otherwise the system's reason.
    const std::string& failure() const {
        return failure_;
    }
    std::string shown() const {
        return PathText(path_);
    }

private:
    std::filesystem::path path_;
    std::string failure_;
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
};

std::string SaveSetting(const std::filesystem::path& path, const Key& key,
                        const std::string& value) {
#ifdef _WIN32
    // TRANSLATORS: Why a setting was not saved (Windows). APPDATA is a variable's name.
    if (path.empty()) return tr("there is no folder for the settings file: APPDATA is not set");
#else
    // TRANSLATORS: Why a setting was not saved (Linux). HOME is a variable's name.
    if (path.empty()) return tr("there is no folder for the settings file: HOME is not set");
#endif
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        // TRANSLATORS: Why a setting was not saved: the first %s is a folder, the second the
        // system's reason.
        return Format(tr("cannot make %s: %s"), PathText(path.parent_path()).c_str(),
                      ec.message().c_str());
    const SettingsLock lock(path);
    if (!lock.failure().empty())
        // TRANSLATORS: Why a setting was not saved: the first %s is the lock file beside the
        // settings file, the second the system's reason.
        return Format(tr("cannot lock %s: %s"), lock.shown().c_str(),
                      Clause(lock.failure()).c_str());
    // Read afresh under the lock: only this one setting changes.
    // The file is the user's: what cannot be read whole is left alone.
    std::string text;
    const FileRead read = ReadRegularFile(path, SettingsFileLimit, text);
    const std::string shown = PathText(path);
    switch (read.status) {
    case ReadStatus::Missing:
        text.clear();
        break;
    case ReadStatus::Read:
        break;
    case ReadStatus::NotAFile:
        return CannotWriteText(shown, read.reason);
    case ReadStatus::Failed:
        // TRANSLATORS: Why a setting was not saved: the first %s is the settings file's path, the
        // second the system's reason.
        return Format(tr("cannot read %s: %s; it was left as it is"), shown.c_str(),
                      Clause(read.reason).c_str());
    case ReadStatus::TooBig:
        // TRANSLATORS: Why a setting was not saved: %s is the settings file's path, %d the limit
        // in KiB (64).
        return Format(tr("cannot keep %s: it is larger than %d KiB; it was left as it is"),
                      shown.c_str(), LimitKiB);
    }
    const std::string failed = WriteAtomically(path, SettingsWith(text, key, value));
    return failed.empty() ? failed : CannotWriteText(shown, failed);
}

} // namespace

std::string LanguageInUse(const std::optional<std::string>& saved,
                          const std::vector<std::string>& systemLanguages) {
    if (saved && *saved != SystemLanguage && i18n::IsLanguage(*saved)) return *saved;
    return i18n::FirstKnown(systemLanguages);
}

std::string StartLanguage(const Environment& env) {
    return LanguageInUse(LoadSettings(env.settingsFile).settings.language, env.languages);
}

} // namespace srs
