// SPDX-License-Identifier: GPL-3.0-or-later
// The "Cable port" submenu both windows build from, and what choosing from it
// does: the entries for each way the port was decided, and a choice that
// cannot be saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controller/port_menu.h"
#include "settings/settings.h"
#include "support/recording_io.h"
#include "support/set_env.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace srs {
namespace {

std::vector<rs232::SerialPortInfo> Plugged() {
    rs232::SerialPortInfo usb;
    usb.value = usb.device = "/dev/ttyUSB0";
    usb.name = "ttyUSB0";
    usb.friendly = "FTDI FT232R USB UART (ttyUSB0)";
    usb.usb = true;
    rs232::SerialPortInfo bare; // no friendly name known
    bare.value = bare.device = "/dev/ttyS0";
    bare.name = "ttyS0";
    return {usb, bare};
}

PortInUse Using(const std::string& value, PortSource source) {
    PortInUse use;
    use.choice = {value, source};
    return use;
}

// "*" marks the checked entry, "-" a greyed one.
std::vector<std::string> Shown(const std::vector<PortMenuEntry>& menu) {
    std::vector<std::string> shown;
    for (const auto& e : menu)
        shown.push_back((e.checked ? "*" : "") + std::string(e.enabled ? "" : "-") + e.label);
    return shown;
}

TEST(PortMenu, EntriesForEachWayThePortWasDecided) {
    const std::string Fx = "FTDI FT232R USB UART (ttyUSB0)";
    const std::string Demo = "Demo cable (no hardware)";
    const struct {
        const char* name;
        PortInUse use;
        std::vector<std::string> shown;
    } cases[] = {
        {"automatic",
         Using("/dev/ttyUSB0", PortSource::AutoAdapter),
         {"*Automatic", Fx, "/dev/ttyS0", Demo}},
        {"a saved port that is plugged in",
         Using("/dev/ttyUSB0", PortSource::Saved),
         {"Automatic", "*" + Fx, "/dev/ttyS0", Demo}},
        {"a saved port that has gone",
         Using("/dev/ttyUSB9", PortSource::Saved),
         {"Automatic", Fx, "/dev/ttyS0", "*ttyUSB9 (not found)", Demo}},
        {"the demo", Using("demo", PortSource::Saved), {"Automatic", Fx, "/dev/ttyS0", "*" + Demo}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto menu = PortMenu(c.use, Plugged());
        EXPECT_EQ(Shown(menu), c.shown);
        EXPECT_EQ(menu.back().value, "demo");
    }

    // Set from outside: nothing here would count, so all is greyed under a
    // first entry that says why.
    for (const auto source : {PortSource::Environment, PortSource::DeviceOption}) {
        const auto shown = Shown(PortMenu(Using("/dev/ttyUSB0", source), Plugged()));
        ASSERT_EQ(shown.size(), 5u);
        EXPECT_EQ(shown[0].rfind("*-Set by ", 0), 0u) << shown[0];
        EXPECT_NE(shown[0].find("/dev/ttyUSB0"), std::string::npos) << shown[0];
        EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
                  (std::vector<std::string>{"-Automatic", "-" + Fx, "-/dev/ttyS0", "-" + Demo}));
    }
}

// A configuration folder of the test's own.
class PortChoiceFromMenu : public ::testing::Test {
protected:
    void SetUp() override {
        test::SetEnv(ConfigVariable, tmp.path());
        test::UnsetEnv("SRSDIAG_COM1");
    }
    void TearDown() override { test::UnsetEnv(ConfigVariable); }
#ifdef _WIN32
    static constexpr const char* ConfigVariable = "APPDATA";
#else
    static constexpr const char* ConfigVariable = "XDG_CONFIG_HOME";
#endif
    test::TempDir tmp;
    test::RecordingIO io{test::RecordingIO::Options{false, false, nullptr}};
};

TEST_F(PortChoiceFromMenu, SavedOrToldWhyNot) {
    PortInUse use = Using("/dev/ttyUSB0", PortSource::AutoAdapter);
    EXPECT_TRUE(ChoosePortFromMenu("demo", use, io));
    EXPECT_EQ(use.choice, (PortChoice{"demo", PortSource::Saved}));
    EXPECT_TRUE(io.messages.empty());

    // A folder where the file should be: the choice stays as it was.
    std::filesystem::remove(SettingsPath());
    std::filesystem::create_directories(SettingsPath());
    EXPECT_FALSE(ChoosePortFromMenu("/dev/ttyUSB0", use, io));
    EXPECT_EQ(use.choice, (PortChoice{"demo", PortSource::Saved}));
    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_EQ(io.messages[0].text.rfind("The port could not be saved.\r", 0), 0u)
        << io.messages[0].text;
    EXPECT_EQ(io.messages[0].title, "Error");
    EXPECT_EQ(io.messages[0].icon, Icon::Error);
}

// The menu saves as srsdiag-cli port set does: the user's own lines stay,
// and a file marked read-only stays as it is.
TEST_F(PortChoiceFromMenu, KeepsTheUsersFileAsItIs) {
    namespace fs = std::filesystem;
    const fs::path file = SettingsPath();
    fs::create_directories(file.parent_path());
    test::WriteText(file, "# my notes\n[cable]\nport=COM3\n[mine]\nx y z\n");
    PortInUse use = FindPortInUse();
    EXPECT_TRUE(ChoosePortFromMenu("demo", use, io));
    EXPECT_EQ(test::ReadText(file), "# my notes\n[cable]\nport=demo\n[mine]\nx y z\n");

    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(ChoosePortFromMenu("/dev/ttyUSB0", use, io));
    EXPECT_EQ(use.choice, (PortChoice{"demo", PortSource::Saved}));
    EXPECT_EQ(test::ReadText(file), "# my notes\n[cable]\nport=demo\n[mine]\nx y z\n");
    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_NE(io.messages[0].text.find(file.string()), std::string::npos) << io.messages[0].text;
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add); // for the clean-up
}

TEST_F(PortChoiceFromMenu, TheAboutBoxNamesThePortAndItsSource) {
    ShowAbout(Using("demo", PortSource::Saved), io);
    ASSERT_EQ(io.messages.size(), 1u);
    EXPECT_EQ(io.messages[0].title, "About srsdiag");
    EXPECT_EQ(io.messages[0].text.rfind(std::string("srsdiag ") + SRSDIAG_VERSION + "\r", 0), 0u)
        << io.messages[0].text;
    EXPECT_NE(io.messages[0].text.find("\rCable port: demo ("), std::string::npos)
        << io.messages[0].text;
}

} // namespace
} // namespace srs
