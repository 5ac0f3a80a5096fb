// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report.h"

#include <cstddef>

#include <nlohmann/json.hpp>

#include "base/i18n.h"
#include "base/text.h"
#include "cable/hex.h"
#include "faults/catalogue.h"
#include "rs232/rs232.h"

namespace srs::report {

namespace {

constexpr std::size_t BytesPerRow = 16;

// The lines without the empty ones that only frame the entries.
std::vector<std::string> Body(const std::vector<std::string>& lines) {
    std::size_t first = 0, last = lines.size();
    while (first < last && lines[first].empty())
        ++first;
    while (last > first && lines[last - 1].empty())
        --last;
    return {lines.begin() + static_cast<std::ptrdiff_t>(first),
            lines.begin() + static_cast<std::ptrdiff_t>(last)};
}

// The name and its colon padded to 15 characters, counted as letters: a
// name in UTF-8 takes more bytes than letters.
std::string Field(const std::string& name, const std::string& value) {
    std::string s = name + ":";
    std::size_t letters = 0;
    for (const char c : s)
        letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    if (letters < 15) s.append(15 - letters, ' ');
    return s + value + "\n";
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    return HexBytes(Bytes(bytes.begin(), bytes.end()));
}

// Keys in the order they are written, so that a reader sees the read's
// context first.
using Object = nlohmann::ordered_json;

Object FaultRead(std::uint8_t type, const FaultBuffer& data) {
    const bool decoded = IsDecoded(type);
    const FaultReport r = DecodeFaultData(type, data);
    Object entries = Object::array();
    for (const auto& e : r.entries)
        entries.push_back({{"code", e.code}, {"description", e.description}});
    Object j;
    j["moduleType"] = type;
    j["decoded"] = decoded;
    j["entries"] = std::move(entries);
    j["count"] = decoded ? Object(r.entries.size()) : Object(nullptr);
    j["caption"] = r.caption;
    j["raw"] = HexBytes(Bytes(data.begin(), data.end()));
    return j;
}

// Text from the cable may hold anything; a bad byte must not end the output.
std::string Dump(const Object& j, int indent) {
    return j.dump(indent, ' ', false, Object::error_handler_t::replace);
}

} // namespace

std::string PortName(const CablePort& port) {
    // TRANSLATORS: The report's port when the demo cable was used.
    return port.IsInProcess() ? tr("built-in demo cable") : rs232::DeviceLabel(port.device);
}

Report Build(const FaultBuffer& FaultData, const CablePort& port, const ReadContext& read) {
    Report r;
    r.program = "srsdiag";
    r.version = SRSDIAG_VERSION;
    r.language = i18n::CurrentLanguage();
    r.dateTime = LocalDateTime(read.when);
    r.year = read.year;
    r.model = read.model;
    const std::uint8_t type = ModuleTypeOf(read.model);
    r.moduleType = type;
    r.port = read.adapter.empty() || port.IsInProcess() ? PortName(port) : read.adapter;
    r.unitId = read.unitId;
    FaultReport decoded = DecodeFaultData(type, FaultData);
    r.lines = std::move(decoded.lines);
    r.entries = std::move(decoded.entries);
    r.count = std::move(decoded.caption);
    if (!IsDecoded(type)) r.undecoded.emplace(FaultData.begin(), FaultData.end());
    r.faultData = FaultData;
    return r;
}

std::string Text(const Report& r) {
    // TRANSLATORS: First line of the text report: the program's name (srsdiag) and its version.
    std::string s = Format(tr("%s %s, SRS fault report"), r.program.c_str(), r.version.c_str());
    s += "\n";
    // TRANSLATORS: A field name of the report's header. The text report pads the name and its
    // colon to 15 characters: keep it to 14.
    s += Field(tr("Date"), r.dateTime);
    s += Field(tr("Vehicle"), VehicleText(r));
    // TRANSLATORS: A field name of the report's header (at most 14 characters): the cable's
    // serial port.
    s += Field(tr("Port"), r.port);
    if (r.unitId) s += Field(tr("Unit ID code"), *r.unitId);
    s += "\n";
    const std::vector<std::string> body = Body(r.lines);
    for (const auto& line : body)
        s += line + "\n";
    if (!body.empty()) s += "\n";
    // TRANSLATORS: A field name of the report (at most 14 characters): the fault count follows
    // it.
    s += Field(tr("Count"), r.count);
    if (r.undecoded) {
        s += "\n" + UndecodedHeading(r) + "\n";
        for (const auto& row : ByteRows(*r.undecoded))
            s += row + "\n";
    }
    return s;
}

std::string UndecodedHeading(const Report& r) {
    const std::size_t n = r.undecoded ? r.undecoded->size() : 0;
    // TRANSLATORS: Heading above the raw fault bytes of a module type without a known layout: the
    // number of bytes (64), the module type.
    return Format(tr("Fault data, positions 1 to %d, not decoded for module type %d:"),
                  static_cast<int>(n), r.moduleType);
}

std::string VehicleText(const Report& r) {
    // TRANSLATORS: The report's vehicle: the model year, the model and the SRS module type (1 to
    // 6).
    return Format(tr("%d %s (SRS module type %d)"), r.year, r.model.c_str(), r.moduleType);
}

std::vector<std::string> ByteRows(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < bytes.size(); at += BytesPerRow) {
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        const auto to = bytes.size() - at > BytesPerRow
                            ? from + static_cast<std::ptrdiff_t>(BytesPerRow)
                            : bytes.end();
        std::string pos = std::to_string(at + 1);
        if (pos.size() < 2) pos.insert(0, 2 - pos.size(), ' ');
        rows.push_back(pos + "  " + Hex({from, to}));
    }
    return rows;
}

std::string Json(const Report& r) {
    Object j = {
        {"program", r.program},
        {"version", r.version},
        {"language", r.language},
        {"date", r.dateTime},
        {"vehicle", {{"year", r.year}, {"model", r.model}, {"moduleType", r.moduleType}}},
        {"port", r.port},
        {"unitId", r.unitId ? Object(*r.unitId) : Object(nullptr)},
        {"lines", r.lines},
    };
    j.update(FaultRead(static_cast<std::uint8_t>(r.moduleType), r.faultData));
    return Dump(j, 2) + "\n";
}

std::string FaultReadJson(std::uint8_t moduleType, const FaultBuffer& FaultData) {
    return Dump(FaultRead(moduleType, FaultData), -1);
}

FileFormat FormatOf(const std::filesystem::path& name) {
    const std::u8string ext = name.extension().u8string();
    const std::string suffix = text::AsciiLowered(std::string(ext.begin(), ext.end()));
    if (suffix == ".json") return FileFormat::Json;
    if (suffix == ".pdf") return FileFormat::Pdf;
    return FileFormat::Text;
}

std::string SuggestedName(const Report& r, const std::string& suffix) {
    std::string name = "srsdiag-" + std::to_string(r.year) + "-" + r.model;
    const std::string& t = r.dateTime; // "2024-05-01 14:03:22"
    if (t.size() >= 16) name += "-" + t.substr(0, 10) + "-" + t.substr(11, 2) + t.substr(14, 2);
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ' ') c = '-';
    return name + suffix;
}

} // namespace srs::report
