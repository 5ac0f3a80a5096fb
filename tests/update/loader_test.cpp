// SPDX-License-Identifier: GPL-3.0-or-later
// The Start button up to the port: every way a file is refused, and what
// the user sees meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "controller/state.h"
#include "support/recording_io.h"
#include "support/rom_file.h"
#include "support/temp_dir.h"
#include "update/flash.h"
#ifndef _WIN32
#include "update/fifo.h"
#endif

namespace srs {
namespace {

using test::FileOf;

enum class Source { File, Missing, Folder, Fifo, Device, NoPath };
enum class Image { Kept, IsFile };

struct LoadCase {
    const char* name;
    Source source;
    Bytes content;
    const char* romfileText;
    const char* events; // progress, buttons and messages, in order
    Outcome outcome;
    Image image;
    const char* detailHas = "";
};

const char* const ReachedPort = "p0 off msg:Can`t open COM1 port ! on";
#ifdef _WIN32
const char* const DevicePath = "NUL";
#else
const char* const DevicePath = "/dev/null";
#endif
constexpr std::size_t TwoBlocks = RomFirstBlock + 2 * RomBlockSize;

// clang-format off
const LoadCase LoadCases[] = {
    {"NoFileText", Source::File, FileOf(300, 0xCD, 1), "",
     "p0 msg:Open file first ! on", Outcome::FileRefused, Image::Kept},
    {"Empty", Source::File, {}, "fw.bin",
     "p0 off msg:Unknown file format ! on", Outcome::FileRefused, Image::IsFile},
    {"MarkCC", Source::File, FileOf(TwoBlocks, 0xCC, 2), "fw.bin",
     "p0 off msg:Unknown file format ! on", Outcome::FileRefused, Image::IsFile},
    {"MarkCE", Source::File, FileOf(TwoBlocks, 0xCE, 2), "fw.bin",
     "p0 off msg:Unknown file format ! on", Outcome::FileRefused, Image::IsFile},
    {"LargestAllowed", Source::File, FileOf(65535, 0xCD, 253), "fw.bin",
     ReachedPort, Outcome::PortRefused, Image::IsFile},
    {"OneByteTooBig", Source::File, FileOf(65536, 0xCD, 0), "fw.bin",
     "p0 off msg:File is to Big ! on", Outcome::FileRefused, Image::Kept},
    {"ShorterThanHeader", Source::File, FileOf(15, 0xCD, 0), "fw.bin",
     "p0 off msg:File is too short ! on", Outcome::FileRefused, Image::IsFile, "holds 15 bytes"},
    {"ShorterThanBlocks", Source::File, FileOf(TwoBlocks - 1, 0xCD, 2), "fw.bin",
     "p0 off msg:File is too short ! on", Outcome::FileRefused, Image::IsFile, "2 blocks need 532"},
    {"HoldsItsBlocksExactly", Source::File, FileOf(TwoBlocks, 0xCD, 2), "fw.bin",
     ReachedPort, Outcome::PortRefused, Image::IsFile},
    {"MissingFile", Source::Missing, {}, "fw.bin",
     "p0 off msg:Can`t read file !\rNo such file or directory on", Outcome::FileRefused, Image::Kept, "/missing.bin"},
    // Only a regular file is read: a FIFO would be waited on, a device read without end.
    {"Folder", Source::Folder, {}, "fw.bin",
     "p0 off msg:Can`t read file !\rIt is a folder, not a file. on", Outcome::FileRefused, Image::Kept, "File: "},
#ifndef _WIN32
    {"Fifo", Source::Fifo, {}, "fw.bin",
     "p0 off msg:Can`t read file !\rIt is a pipe (FIFO), not a file. on", Outcome::FileRefused, Image::Kept,
     "/fw.fifo"},
#endif
    {"Device", Source::Device, {}, "fw.bin",
     "p0 off msg:Can`t read file !\rIt is a device, not a file. on", Outcome::FileRefused, Image::Kept, DevicePath},
    {"TextButNoPath", Source::NoPath, {}, "fw.bin",
     "p0 off msg:Can`t read file !\rNo such file or directory on", Outcome::FileRefused, Image::Kept,
     "No file was chosen"},
};
// clang-format on

// Rows show up by name, in failures and in the test list.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class Load : public testing::TestWithParam<LoadCase> {};

TEST_P(Load, RefusesOrReachesThePort) {
    const LoadCase& c = GetParam();
    test::TempDir dir;
#ifndef _WIN32
    std::unique_ptr<test::Fifo> fifo;
#endif
    MainState s;
    // Every file that passes ends at a port that is not there.
    s.Port = CablePort{dir.path() + "/no-port", {}};
    const Bytes earlier{0xEE};
    s.Rom.RomImage = earlier;
    switch (c.source) {
    case Source::File:
        s.Rom.RomFileName = test::WriteBytes(dir.path() + "/fw.bin", c.content);
        break;
    case Source::Missing:
        s.Rom.RomFileName = dir.path() + "/missing.bin";
        break;
    case Source::Folder:
        s.Rom.RomFileName = dir.path();
        break;
    case Source::Fifo:
#ifndef _WIN32
        fifo = std::make_unique<test::Fifo>(dir.path() + "/fw.fifo", std::chrono::seconds(5));
        s.Rom.RomFileName = fifo->path();
#endif
        break;
    case Source::Device:
        s.Rom.RomFileName = DevicePath;
        break;
    case Source::NoPath:
        break;
    }

    test::RecordingIO ui({.realTime = false});
    EXPECT_EQ(StartUpdate(s.Port, s.Rom, ui, c.romfileText).outcome, c.outcome);

    EXPECT_EQ(ui.Events({"p", "=", "off", "on", "msg:"}), c.events);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Error");
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_NE(ui.messages[0].detail.find(c.detailHas), std::string::npos) << ui.messages[0].detail;
    if (c.image == Image::Kept) {
        EXPECT_EQ(s.Rom.RomImage, earlier);
    }
    if (c.image == Image::IsFile) {
        EXPECT_EQ(s.Rom.RomImage, c.content);
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, Load, testing::ValuesIn(LoadCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace srs
