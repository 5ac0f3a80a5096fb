// SPDX-License-Identifier: GPL-3.0-or-later
// A fault read's report to keep: saved, printed, or written by the command
// line. It holds what a reader needs so that the result cannot be taken for
// another car's or another day's: who made it and when, the vehicle, the
// port, the cable, then the report lines and the count.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/timetext.h"
#include "cable/port.h"
#include "faults/decoder.h"

namespace srs::report {

struct Report {
    std::string program;  // "srsdiag"
    std::string version;  // the build's version
    std::string language; // of its texts: "en", "de", "pl"
    std::string dateTime; // local time of the read, "2024-05-01 14:03:22"
    int year = 0;
    std::string model;
    int moduleType = 0;
    std::string port;                  // the device, or the demo cable
    std::optional<std::string> unitId; // the cable's code, when read in this run
    std::vector<std::string> lines;    // as the report area shows them, empty ones included
    std::vector<FaultEntry> entries;   // one per counted line
    std::string count;                 // the count label's caption
    // The fault bytes, positions 1 to 64, for a module type that is not decoded.
    std::optional<std::vector<std::uint8_t>> undecoded;
    FaultBuffer faultData{}; // as read, whatever the type
};

// What the front end knew when the read was made, besides the core's state.
struct ReadContext {
    int year = 0;
    std::string model; // the model picked when the read started
    WallClock::time_point when;
    std::optional<std::string> unitId; // read in this run of the program
    // The port by its adapter, "FTDI FT232R, ttyUSB0", where that is known.
    std::string adapter = {};
};

// The report of the last fault read, which must have been decoded: its lines
// and count come from FaultData as the decoder reads it, in the language in
// use; port is the one the read went through, named by read.adapter when
// that is known.
Report Build(const FaultBuffer& FaultData, const CablePort& port, const ReadContext& read);

// The port as a reader should see it: the device as messages name it, or the
// built-in demo cable.
std::string PortName(const CablePort& port);

// Plain text, lines ending in '\n'. The formats' words are in the language in
// use, which is the report's as long as it is rendered where it was built.
std::string Text(const Report& r);

// The vehicle as a report names it: "1998 Astra-F (SRS module type 1)".
std::string VehicleText(const Report& r);

// The heading above an undecoded read's bytes, and the bytes as rows of 16,
// each led by the position of its first byte: " 1  09 00 00 15 ...".
std::string UndecodedHeading(const Report& r);
std::vector<std::string> ByteRows(const std::vector<std::uint8_t>& bytes);

// JSON, pretty-printed, for programs that read reports: the read's context
// (program, version, language, date, vehicle, port, unitId, lines), then the
// same keys as FaultReadJson. The keys are the same in every language.
std::string Json(const Report& r);

// A fault read as one line of JSON, the shape srsdiag-cli prints and a
// report carries: moduleType, decoded, entries (code and description),
// count (null when the bytes were not decoded, so that it never reads as a
// clean module), caption, raw (the 64 bytes in hex).
std::string FaultReadJson(std::uint8_t moduleType, const FaultBuffer& FaultData);

// What a report file's name asks for, by its suffix in any case: JSON for
// .json, PDF for .pdf, plain text for anything else.
enum class FileFormat { Text, Json, Pdf };
FileFormat FormatOf(const std::filesystem::path& name);

// A file name to offer: "srsdiag-1998-Astra-F-2024-05-01-1403" plus the suffix.
std::string SuggestedName(const Report& r, const std::string& suffix);

} // namespace srs::report
