// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: what a text reads as, what saving a port makes of it,
// and the real file under a temporary configuration folder.
#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "cable/identity.h"
#include "settings/environment.h"
#include "settings/port_in_use.h"
#include "settings/settings.h"
#include "support/recording_io.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace srs {
namespace {

using Opt = std::optional<std::string>;
const Opt None = std::nullopt;
const std::string New = "/dev/ttyUSB1";
const std::string Fresh = "[cable]\nport=/dev/ttyUSB1\n";

struct FileCase {
    const char* name;
    std::string text;
    Opt port; // as read
    bool wellFormed;
    std::vector<std::string> warnings; // each warning holds its entry
    std::string saved;                 // the text after saving New
    std::string portProblem = {};      // why the port read is no port name
};

// clang-format off
const FileCase FileCases[] = {
    {"no file yet", "", None, true, {}, Fresh},
    {"the port", "[cable]\nport=/dev/ttyUSB0\n", "/dev/ttyUSB0", true, {}, Fresh},
    // Every line but the port's stays as it was, its line end and the mark included.
    {"Windows line ends, a byte-order mark, spaces", "\xEF\xBB\xBF[cable]\r\n  port = COM7 \r\n",
     "COM7", true, {}, "\xEF\xBB\xBF[cable]\r\nport=/dev/ttyUSB1\r\n"},
    {"comments and blank lines of a user", "# mine\r\n\r\n[cable]\r\n;port=COM1\r\n", None, true,
     {}, "# mine\r\n\r\n[cable]\r\nport=/dev/ttyUSB1\r\n;port=COM1\r\n"},
    {"the port on a last line without its end", "[cable]\nport=COM3", "COM3", true, {},
     "[cable]\nport=/dev/ttyUSB1\n"},
    {"names in any case", "[CABLE]\nPort=COM3\n", "COM3", true, {}, "[CABLE]\nport=/dev/ttyUSB1\n"},
    {"the last of two wins, one is saved", "[cable]\nport=COM3\nport=COM4\n", "COM4", true, {},
     Fresh},
    {"an empty value is no choice", "[cable]\nport=\n", None, true, {}, Fresh},
    {"an '=' in the value", "[cable]\nport=a=b\n", "a=b", true, {}, Fresh},
    {"a newer version's keys are kept in place",
     "; srsdiag\n[window]\nx=10\n\n[cable]\nspeed=9600\nport=COM3\nflow=none\n[later]\nk=v\n",
     "COM3", true,
     {"line 3: unknown setting \"x\" in [window]", "line 6: unknown setting \"speed\" in [cable]",
      "line 8: unknown setting \"flow\" in [cable]", "line 10: unknown setting \"k\" in [later]"},
     "; srsdiag\n[window]\nx=10\n\n[cable]\nspeed=9600\nport=/dev/ttyUSB1\nflow=none\n[later]\nk=v\n"},
    {"the port joins its section", "[cable]\nspeed=9600\n; note\n\n[window]\nx=1\n", None, true,
     {"speed", "\"x\""}, "[cable]\nspeed=9600\nport=/dev/ttyUSB1\n; note\n\n[window]\nx=1\n"},
    {"the section is added", "[window]\nx=1", None, true, {"\"x\""},
     "[window]\nx=1\n\n[cable]\nport=/dev/ttyUSB1\n"},
    {"a port outside [cable] is someone else's", "port=COM3\n", None, true,
     {"line 1: unknown setting \"port\" in []"}, "port=COM3\n\n[cable]\nport=/dev/ttyUSB1\n"},
    {"a second [cable] section", "[cable]\nport=COM3\n[x]\n[cable]\nport=COM4\n", "COM4", true,
     {}, "[cable]\nport=/dev/ttyUSB1\n[x]\n[cable]\n"},
    // A value that is no port name is kept, so that the reads refuse it, with
    // a warning that shows it safely; saving replaces it.
    {"control bytes", "[cable]\nport=CO\x1BM3\n", "CO\x1BM3", true,
     {"line 2: the port \"CO\\x1BM3\" is not a port name; the reads refuse it"}, Fresh,
     "it holds control characters"},
    {"not UTF-8", "[cable]\nport=\xFF\xFE\n", "\xFF\xFE", true, {"\"\\xFF\\xFE\""}, Fresh,
     "it is not UTF-8 text"},
    {"too long", "[cable]\nport=" + std::string(PortValueLimit + 1, 'a') + "\n",
     std::string(PortValueLimit + 1, 'a'), true, {"\"" + std::string(40, 'a') + "...\""}, Fresh,
     "it is longer than 1024 bytes"},
    {"4 KB with control bytes", "[cable]\nport=/dev/" + std::string(4096, '\x01') + "\n",
     "/dev/" + std::string(4096, '\x01'), true, {"\"/dev/\\x01"}, Fresh,
     "it is longer than 1024 bytes"},
    {"longest", "[cable]\nport=" + std::string(PortValueLimit, 'a') + "\n",
     std::string(PortValueLimit, 'a'), true, {}, Fresh},
    {"UTF-8 and punctuation", "[cable]\nport=/dev/serial/by-id/usb-B\xC3\xBCrkert_[;#]-if00\n",
     "/dev/serial/by-id/usb-B\xC3\xBCrkert_[;#]-if00", true, {}, Fresh},
    {"a bad value after a good one", "[cable]\nport=COM3\nport=\x01\n", "\x01", true, {"\\x01"},
     Fresh, "it holds control characters"},
    {"a good value after a bad one", "[cable]\nport=\x01\nport=COM3\n", "COM3", true, {"\\x01"},
     Fresh},
    {"many unknown keys", "[a]\nk1=1\nk2=2\nk3=3\nk4=4\nk5=5\nk6=6\nk7=7\n[cable]\nport=COM2\n",
     "COM2", true, {"k1", "k2", "k3", "k4", "k5", "and 2 more"},
     "[a]\nk1=1\nk2=2\nk3=3\nk4=4\nk5=5\nk6=6\nk7=7\n[cable]\nport=/dev/ttyUSB1\n"},
    // A line of any other shape is someone's own: ignored on its own, and kept.
    {"a line of another shape", "[cable]\nport=COM3\nthis is not a setting\n", "COM3", true,
     {"line 3: not a setting; ignored"}, "[cable]\nport=/dev/ttyUSB1\nthis is not a setting\n"},
    {"a key without a name", "[cable]\n=COM3\n", None, true, {"line 2: not a setting"},
     "[cable]\nport=/dev/ttyUSB1\n=COM3\n"},
    // Keys after a section that does not close belong to no section.
    {"an unclosed section", "[cable\nport=COM3\n", None, true,
     {"line 1: not a setting", "line 2: unknown setting \"port\" in [?]"},
     "[cable\nport=COM3\n\n[cable]\nport=/dev/ttyUSB1\n"},
    {"a section that does not close, then ours",
     "[cable]\nport=COM3\n[x\nport=COM4\n[cable]\nk=1\n", "COM3", true,
     {"line 3: not a setting", "line 4: unknown setting", "line 6: unknown setting"},
     "[cable]\nport=/dev/ttyUSB1\n[x\nport=COM4\n[cable]\nk=1\n"},
    // Not a text file: nothing of it is used or kept.
    {"binary", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10), None, false, {"line 1"}, Fresh},
    {"a NUL in a value", std::string("[cable]\nport=COM3\0x\n", 20), None, false, {"line 2"},
     Fresh},
    {"too big", "[cable]\nport=COM3\n" + std::string(SettingsFileLimit, ';'), None, false,
     {"larger than 64 KiB"}, Fresh},
};
// clang-format on

TEST(SettingsText, ReadAndSaved) {
    for (const auto& c : FileCases) {
        SCOPED_TRACE(c.name);
        const SettingsRead r = ParseSettings(c.text);
        EXPECT_EQ(r.settings.port, c.port);
        EXPECT_EQ(r.settings.portProblem, c.portProblem);
        EXPECT_EQ(r.wellFormed, c.wellFormed);
        ASSERT_EQ(r.warnings.size(), c.warnings.size()) << ::testing::PrintToString(r.warnings);
        for (std::size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_NE(r.warnings[i].find(c.warnings[i]), std::string::npos) << r.warnings[i];

        const std::string saved = SettingsWithPort(c.text, New);
        EXPECT_EQ(saved, c.saved);
        // What was saved reads back, with the same unknown keys as before.
        const SettingsRead again = ParseSettings(saved);
        EXPECT_EQ(again.settings.port, New);
        EXPECT_TRUE(again.wellFormed);
        if (c.wellFormed) {
            EXPECT_EQ(SettingsWithPort(saved, New), saved);
        }
    }
}

TEST(SettingsText, WhichValuesCanBeSaved) {
    const struct {
        std::string value;
        bool storable;
    } cases[] = {
        {"COM7", true},
        {"demo", true},
        {"/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0", true},
        {"C:\\ports\\x=y;#[z]", true},
        {"\xC3\xBC\xE2\x82\xAC\xF0\x9F\x94\x8C", true}, // two and three and four byte characters
        {std::string(PortValueLimit, 'a'), true},
        {std::string(PortValueLimit + 1, 'a'), false},
        {"", false},
        {" COM7", false},
        {"COM7\t", false},
        {"a\nport=b", false},
        {"a\rb", false},
        {std::string("a\0b", 3), false},
        {"\x7F", false},
        {"\xFF", false},
        {"\xC3", false},             // cut short
        {"\xC0\xAF", false},         // overlong '/'
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.value));
        EXPECT_EQ(IsStorablePortValue(c.value), c.storable);
        if (c.storable) {
            EXPECT_EQ(ParseSettings(SettingsWithPort("", c.value)).settings.port, c.value);
        }
    }
}

namespace fs = std::filesystem;

using test::ReadText;
using test::WriteText;

std::vector<rs232::SerialPortInfo> NoPorts() {
    return {};
}

// A configuration folder of the test's own.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { path = fs::path(tmp.path()) / "srsdiag" / "srsdiag.ini"; }
    // What a program's start would find with the file there and nothing else.
    Environment Env() const {
        Environment env;
        env.settingsFile = path;
        return env;
    }
    // What the folder holds besides the lock file, which saving leaves there.
    std::vector<std::string> Folder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path.parent_path()))
            if (e.path().filename() != "srsdiag.ini.lock")
                names.push_back(e.path().filename().string());
        return names;
    }

    test::TempDir tmp;
    fs::path path;
};

TEST_F(SettingsFile, SavedKeptAndRewritten) {
    // Nothing saved yet: no choice, no warning, no folder made.
    SettingsRead r = LoadSettings(path);
    EXPECT_FALSE(r.settings.port);
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_FALSE(fs::exists(path.parent_path()));

    EXPECT_EQ(SavePortChoice(path, "COM7"), "");
    EXPECT_EQ(LoadSettings(path).settings.port, "COM7");
    EXPECT_EQ(Folder(), std::vector<std::string>{"srsdiag.ini"}); // no temporary file left

    // A newer version's file keeps what it holds.
    WriteText(path, "[cable]\nport=COM7\nspeed=19200\n[window]\nx=5\n");
    EXPECT_EQ(SavePortChoice(path, "demo"), "");
    EXPECT_EQ(ReadText(path), "[cable]\nport=demo\nspeed=19200\n[window]\nx=5\n");

    // A corrupt file: the defaults, a warning naming the file, and a clean file
    // at the next save.
    WriteText(path, std::string("\0\1garbage\n", 10));
    r = LoadSettings(path);
    EXPECT_FALSE(r.settings.port);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find(path.filename().string()), std::string::npos) << r.warnings[0];
    EXPECT_EQ(SavePortChoice(path, "auto"), "");
    EXPECT_EQ(ReadText(path), "[cable]\nport=auto\n");

    // A value that could not be read back is refused and changes nothing.
    EXPECT_NE(SavePortChoice(path, "a\nb"), "");
    EXPECT_EQ(ReadText(path), "[cable]\nport=auto\n");
}

TEST_F(SettingsFile, UnreadableAndUnwritable) {
    // A folder where the file should be: it cannot be read nor replaced.
    fs::create_directories(path);
    const SettingsRead r = LoadSettings(path);
    EXPECT_FALSE(r.settings.port);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("srsdiag.ini"), std::string::npos) << r.warnings[0];
    const std::string failed = SavePortChoice(path, "COM7");
    EXPECT_NE(failed.find("cannot write"), std::string::npos) << failed;
    EXPECT_EQ(Folder(), std::vector<std::string>{"srsdiag.ini"}); // the temporary file is gone
}

// Two programs that save at once, each its own setting, both keep their
// change: each save reads the file afresh under the lock. Every round, both
// save together; then the file must hold both values of that round.
TEST_F(SettingsFile, TwoSavesAtOnceBothStay) {
    // In a folder whose name no ANSI code page holds, as a user's may be.
    path = fs::path(tmp.path()) / fs::path(u8"u\u017Cytkownik \u0142") / "srsdiag.ini";
    fs::create_directories(path.parent_path());
    WriteText(path, "; mine\n[window]\nx=5\n");
    constexpr int rounds = 200;
    std::barrier meet(3);
    std::vector<std::string> failures(2);
    const auto portOf = [](int i) { return "/dev/ttyUSB" + std::to_string(i); };
    const auto languageOf = [](int i) { return i % 2 == 0 ? "de" : "pl"; };
    std::thread port([&] {
        for (int i = 0; i < rounds; ++i) {
            meet.arrive_and_wait();
            failures[0] += SavePortChoice(path, portOf(i));
            meet.arrive_and_wait();
        }
    });
    std::thread language([&] {
        for (int i = 0; i < rounds; ++i) {
            meet.arrive_and_wait();
            failures[1] += SaveLanguageChoice(path, languageOf(i));
            meet.arrive_and_wait();
        }
    });
    int lost = 0;
    for (int i = 0; i < rounds; ++i) {
        meet.arrive_and_wait();
        meet.arrive_and_wait();
        const SettingsRead r = LoadSettings(path);
        if (r.settings.port != portOf(i) || r.settings.language != languageOf(i)) ++lost;
    }
    port.join();
    language.join();
    EXPECT_EQ(failures, std::vector<std::string>(2));
    EXPECT_EQ(lost, 0) << "rounds that lost a change, of " << rounds;
    EXPECT_EQ(ReadText(path).rfind("; mine\n[window]\nx=5\n", 0), 0u) << ReadText(path);
    EXPECT_EQ(Folder(), std::vector<std::string>{"srsdiag.ini"});
}

#ifndef _WIN32
// What is at the file's place decides: only a regular file is read, and one
// that cannot be kept as it is is not written. None of them hangs the reader.
TEST_F(SettingsFile, OnlyARegularFileIsReadAndReplaced) {
    const fs::path elsewhere = fs::path(tmp.path()) / "elsewhere.ini";
    const std::string big = "[cable]\nport=COM3\n" + std::string(SettingsFileLimit, ';');
    const struct {
        const char* name;
        std::function<void()> make;          // puts it at path
        std::string loadWarning;             // "" for none
        Opt port;                            // as read
        std::string saveRefusal;             // "" when saving works
        std::function<void()> after = [] {}; // what must hold after the save
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "cannot read: It is a pipe (FIFO), not a file; the defaults are used", None,
         "cannot write " + path.string() + ": It is a pipe (FIFO), not a file.",
         [&] { EXPECT_TRUE(fs::is_fifo(path)); }},
        {"a link to a device", [&] { fs::create_symlink("/dev/null", path); },
         "It is a device, not a file", None, "It is a device, not a file.",
         [&] {
             EXPECT_TRUE(fs::is_symlink(path));
             EXPECT_TRUE(fs::is_character_file("/dev/null"));
         }},
        {"a link to a file elsewhere",
         [&] {
             WriteText(elsewhere, "; mine\n[cable]\nport=COM3\n");
             fs::permissions(elsewhere, fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read);
             fs::create_symlink(elsewhere, path);
         },
         "", "COM3", "",
         [&] {
             EXPECT_TRUE(fs::is_symlink(path));
             EXPECT_EQ(ReadText(elsewhere), "; mine\n[cable]\nport=/dev/ttyUSB1\n");
             EXPECT_EQ(fs::status(elsewhere).permissions(),
                       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         }},
        {"a read-only file",
         [&] {
             WriteText(path, "[cable]\nport=COM3\n");
             fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
         },
         "", "COM3", "cannot write " + path.string() + ": The file is read-only.",
         [&] { EXPECT_EQ(ReadText(path), "[cable]\nport=COM3\n"); }},
        {"a file too big to be ours", [&] { WriteText(path, big); }, "larger than 64 KiB", None,
         "cannot keep " + path.string() + ": it is larger than 64 KiB; it was left as it is",
         [&] { EXPECT_EQ(ReadText(path), big); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(path.parent_path());
        fs::remove(path);
        c.make();
        const SettingsRead r = LoadSettings(path);
        EXPECT_EQ(r.settings.port, c.port);
        if (c.loadWarning.empty()) {
            EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
        } else {
            ASSERT_EQ(r.warnings.size(), 1u);
            EXPECT_NE(r.warnings[0].find("settings file " + path.string() + ": "),
                      std::string::npos)
                << r.warnings[0];
            EXPECT_NE(r.warnings[0].find(c.loadWarning), std::string::npos) << r.warnings[0];
        }
        const std::string refusal = SavePortChoice(path, New);
        if (c.saveRefusal.empty()) {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find(c.saveRefusal), std::string::npos) << refusal;
            EXPECT_NE(refusal.find(path.string()), std::string::npos) << refusal;
        }
        c.after();
        EXPECT_EQ(Folder(), std::vector<std::string>{"srsdiag.ini"}); // no temporary file
    }
}

#endif

// Where the program's start finds the file, from the variables it reads.
TEST(SettingsPlace, FromTheEnvironment) {
#ifdef _WIN32
    const Environment env = ReadEnvironment(
        [](const char* name) -> const char* {
            return std::string(name) == "SRSDIAG_COM1" ? "COM7" : nullptr;
        },
        [](const wchar_t* name) -> const wchar_t* {
            return std::wstring(name) == L"APPDATA" ? L"C:\\Users\\\u00e9\\AppData\\Roaming"
                                                    : nullptr;
        });
    EXPECT_EQ(env.settingsFile.wstring(),
              L"C:\\Users\\\u00e9\\AppData\\Roaming\\srsdiag\\srsdiag.ini");
    EXPECT_EQ(env.com1, "COM7");
#else
    const std::string home = "/home/someone";
    const struct {
        const char* xdg;
        std::string expected;
    } cases[] = {
        {nullptr, home + "/.config/srsdiag/srsdiag.ini"},
        {"", home + "/.config/srsdiag/srsdiag.ini"},
        {"relative/cfg", home + "/.config/srsdiag/srsdiag.ini"}, // to be ignored
        {"/elsewhere", "/elsewhere/srsdiag/srsdiag.ini"},
    };
    for (const auto& c : cases) {
        const Environment env = ReadEnvironment([&](const char* name) -> const char* {
            const std::string n = name;
            if (n == "XDG_CONFIG_HOME") return c.xdg;
            if (n == "HOME") return home.c_str();
            return nullptr;
        });
        EXPECT_EQ(env.settingsFile.string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_FALSE(env.com1);
        EXPECT_TRUE(env.traceFile.empty());
    }
    const Environment set = ReadEnvironment([](const char* name) -> const char* {
        const std::string n = name;
        return n == "SRSDIAG_COM1" ? "" : n == "SRSDIAG_TRACE" ? "/tmp/t.txt" : nullptr;
    });
    EXPECT_EQ(set.com1, ""); // set, if empty: it names no port, which the rule knows
    EXPECT_EQ(set.traceFile, "/tmp/t.txt");
#endif
}

// The language a program starts in with no saved choice, from the locale's
// variables as gettext reads them: LANGUAGE's list counts unless the locale
// is exactly C or POSIX.
TEST(StartLanguage, FromTheLocaleAsGettextReadsIt) {
    const struct {
        const char *language, *lcAll, *lcMessages, *lang;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "en"},
        {"de", nullptr, nullptr, nullptr, "en"}, // no locale is C
        {"de", nullptr, nullptr, "C", "en"},
        {"de", nullptr, nullptr, "POSIX", "en"},
        {"de", nullptr, nullptr, "C.UTF-8", "de"},
        {"pl", nullptr, nullptr, "C.utf8", "pl"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
        {"", nullptr, nullptr, "C.UTF-8", "en"},
        {"fr", nullptr, nullptr, "C.UTF-8", "en"},
        {"fr:pl:de", nullptr, nullptr, "de_DE.UTF-8", "pl"},
        {"de", nullptr, nullptr, "en_US.UTF-8", "de"},
        {"pl", "C", nullptr, "de_DE.UTF-8", "en"},
        {"pl:de", "C.UTF-8", nullptr, "de_DE.UTF-8", "pl"},
        {"de", "", nullptr, "C.UTF-8", "de"}, // an empty one is unset
        {"de", nullptr, "POSIX", "pl_PL.UTF-8", "en"},
        {nullptr, nullptr, "de_DE.UTF-8", "C", "de"},
        {"::de", nullptr, nullptr, "pl_PL.UTF-8", "de"},
    };
    const auto shown = [](const char* v) { return v ? "\"" + std::string(v) + "\"" : "unset"; };
    for (const auto& c : cases)
        EXPECT_EQ(
            LanguageInUse(std::nullopt, LocaleLanguages(c.language, c.lcAll, c.lcMessages, c.lang)),
            c.expected)
            << "LANGUAGE " << shown(c.language) << ", LC_ALL " << shown(c.lcAll) << ", LC_MESSAGES "
            << shown(c.lcMessages) << ", LANG " << shown(c.lang);
}

// What a front end finds: each source read from where it lives.
TEST_F(SettingsFile, PortInUse) {
    fs::create_directories(path.parent_path());
    const struct {
        const char* name;
        Opt device, env, file;
        std::string value; // "" for whatever automatic finds on this machine
        PortSource source;
        std::size_t warnings;
    } cases[] = {
        {"saved", None, None, "[cable]\nport=/dev/ttyUSB7\n", "/dev/ttyUSB7", PortSource::Saved, 0},
        {"environment", None, "COM9", "[cable]\nport=/dev/ttyUSB7\n", "COM9",
         PortSource::Environment, 0},
        {"device option", "demo", "COM9", "[cable]\nport=x\n", "demo", PortSource::DeviceOption, 0},
        {"saved, with a newer version's key", None, None, "[cable]\nport=COM4\nspeed=1\n", "COM4",
         PortSource::Saved, 1},
        {"a line of another shape", None, None, "[cable]\nport=COM4\n?\n", "COM4",
         PortSource::Saved, 1},
        {"not a text file", None, None, std::string("[cable]\nport=COM4\n\0\n", 19), "",
         PortSource::AutoDefault, 1},
        {"nothing", None, None, None, "", PortSource::AutoDefault, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        if (c.file) WriteText(path, *c.file);
        Environment env = Env();
        env.com1 = c.env;
        const PortInUse in = FindPortInUse(c.device, env, NoPorts);
        EXPECT_EQ(in.settingsPath, path);
        EXPECT_EQ(in.warnings.size(), c.warnings);
        if (!c.value.empty()) {
            EXPECT_EQ(in.choice.value, c.value);
            EXPECT_EQ(in.choice.source, c.source);
        } else {
            EXPECT_TRUE(IsAutomatic(in.choice.source));
        }
    }
}

// A saved port that is no port name is a saved port that has gone: every
// read refuses it by name, and none talks to another port instead.
TEST_F(SettingsFile, AMalformedSavedPortIsRefusedByName) {
    fs::create_directories(path.parent_path());
    const struct {
        const char* name;
        std::string saved;
        std::string shown;   // as messages show it
        std::string problem; // in the detail
    } cases[] = {
        {"control characters", "/dev/ttyUSB0\x1B[2J", "/dev/ttyUSB0\\x1B[2J",
         "it holds control characters"},
        {"4 KB long", "/dev/ttyS" + std::string(4096, 'x'),
         "/dev/ttyS" + std::string(31, 'x') + "...", "it is longer than 1024 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(path, "[cable]\nport=" + c.saved + "\n");
        const PortInUse in = FindPortInUse(std::nullopt, Env(), NoPorts);
        EXPECT_EQ(in.choice.source, PortSource::Saved);
        EXPECT_EQ(in.choice.value, c.shown);
        ASSERT_EQ(in.warnings.size(), 1u);
        EXPECT_NE(in.warnings[0].find(c.shown), std::string::npos) << in.warnings[0];

        test::RecordingIO io;
        EXPECT_EQ(ReadUnitId(in.port, io).outcome, Outcome::PortRefused);
        ASSERT_EQ(io.messages.size(), 1u);
        EXPECT_EQ(io.messages[0].text, "Can`t open COM1 port !");
        const std::string& detail = io.messages[0].detail;
        EXPECT_EQ(detail.rfind("Device: " + c.shown + "\nReason: the port saved in " +
                                   path.string() + " is not a port name: " + c.problem + ".\n",
                               0),
                  0u)
            << detail;
        EXPECT_NE(detail.find("Cable port"), std::string::npos) << detail;
        EXPECT_EQ(io.unitId, "(unchanged)");
    }
}

} // namespace
} // namespace srs
