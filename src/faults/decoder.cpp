// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/decoder.h"

#include <cstddef>
#include <string>
#include <utility>

#include "base/i18n.h"
#include "cable/hex.h"
#include "faults/klaidos.h"

namespace srs {

namespace {

using Buffer = FaultBuffer;

constexpr std::size_t LastPosition = 64;
// A type 4 or 5 record is three bytes, of which the first two are read.
constexpr std::size_t LastRecordStart = LastPosition - 1;
// Where the record scan of types 4 and 5 may start: positions 1 to 7.
constexpr std::size_t LastStartPosition = 7;

constexpr std::uint8_t Type1Limit = 105; // fault bytes from here up are no codes
constexpr std::uint8_t Type4Marker = 0x90;
constexpr std::uint8_t Type5LeadLow = 0x80;
constexpr std::uint8_t Type5LeadHigh = 0xA0;
constexpr std::uint8_t Type5StartMax = 30;

// Byte at position p, counted from 1 as the module's data is.
std::uint8_t At(const Buffer& b, std::size_t p) {
    return b[p - 1];
}

std::string CountCaption(std::size_t m) {
    // TRANSLATORS: The fault count beside the report (Tahoma 11 px bold, about 185 px free): no
    // fault stored.
    if (m == 0) return tr("No errors");
    // TRANSLATORS: The fault count beside the report (Tahoma 11 px bold, about 185 px free). %d is
    // the number of faults, 1 or more.
    return Format(trn("%d error", "%d errors", m), static_cast<int>(m));
}

struct BcdCode {
    std::string text;
    std::uint16_t value = 0;
};

// Four hex digits read as BCD. A record with a digit above 9 is no valid code:
// it gets the value 0, which no table row holds, so it reports nothing.
BcdCode FromDigits(const std::string& digits) {
    BcdCode c;
    for (char d : digits) {
        if (d < '0' || d > '9') return {"B0000", 0};
        c.value = static_cast<std::uint16_t>(c.value * 10 + (d - '0'));
    }
    c.text = "B" + digits;
    return c;
}

void AddRecordEntries(FaultReport& r, const FaultTable& table, const BcdCode& code) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table.code(i) != code.value) continue;
        const std::string description(tr(table.description(i)));
        r.lines.push_back(code.text + "   " + description);
        r.lines.emplace_back();
        r.entries.push_back({code.text, description});
    }
}

// Single code bytes from position 4 on, up to (not including) the bound n.
void DecodeType1(const Buffer& data, FaultReport& r) {
    // The collected codes are kept in the leading positions of a working copy:
    // the k-th code goes to position k, which always lies behind the read position.
    Buffer buf = data;
    const std::size_t n = At(buf, 1);
    std::size_t collected = 0;
    for (std::size_t p = 4; p < n && p <= LastPosition; ++p) {
        const std::uint8_t b = At(buf, p);
        if (b < Type1Limit) buf[collected++] = b;
        if (b == 0) break; // the 0 itself was kept; it matches no row
    }
    if (collected == 0) {
        // Nothing to show; say so rather than leave an earlier read's count standing.
        r.caption = CountCaption(0);
        return;
    }
    r.cleared = true;
    for (std::size_t k = 1; k <= collected; ++k) {
        const std::uint8_t code = At(buf, k);
        for (std::size_t i = 0; i < FaultTable1.size(); ++i) {
            if (FaultTable1.code(i) != code) continue;
            std::string text = std::to_string(code);
            std::string description(tr(FaultTable1.description(i)));
            r.lines.emplace_back();
            r.lines.push_back(text + " - " + description);
            r.entries.push_back({std::move(text), std::move(description)});
        }
    }
    r.caption = CountCaption(r.entries.size());
}

// Records of 3 bytes: the marker 0x90, one code byte of two BCD digits, one
// byte that carries nothing for us.
void DecodeType4(const Buffer& data, FaultReport& r) {
    r.cleared = true;
    const std::size_t n = At(data, 1);
    std::size_t q = 0;
    for (std::size_t p = 1; p <= LastStartPosition; ++p) {
        if (At(data, p) == Type4Marker) {
            q = p;
            break;
        }
    }
    if (q != 0) {
        while (q < n && q <= LastRecordStart) {
            if (At(data, q) != Type4Marker) {
                ++q;
                continue;
            }
            AddRecordEntries(r, FaultTable4, FromDigits(WordToHex(At(data, q + 1))));
            q += 3;
        }
    }
    r.caption = CountCaption(r.entries.size());
}

// Records of 3 bytes: a lead byte 0x80..0xA0 holding the two high BCD digits
// plus 0x80, a byte holding the two low ones, one byte that carries nothing
// for us. They follow the first byte of 30 or less among positions 1 to 7.
void DecodeType5(const Buffer& data, FaultReport& r) {
    r.cleared = true;
    const std::size_t n = At(data, 1);
    std::size_t q = 0;
    for (std::size_t p = 1; p <= LastStartPosition; ++p) {
        if (At(data, p) <= Type5StartMax) {
            q = p + 1;
            break;
        }
    }
    if (q != 0) {
        while (q < n && q <= LastRecordStart) {
            const std::uint8_t lead = At(data, q);
            if (lead < Type5LeadLow || lead > Type5LeadHigh) {
                ++q;
                continue;
            }
            const std::string digits = ByteToHex(static_cast<std::uint8_t>(lead - Type5LeadLow)) +
                                       ByteToHex(At(data, q + 1));
            AddRecordEntries(r, FaultTable5, FromDigits(digits));
            q += 3;
        }
    }
    r.caption = CountCaption(r.entries.size());
}

} // namespace

bool IsDecoded(std::uint8_t moduleType) {
    return moduleType == 1 || moduleType == 4 || moduleType == 5;
}

FaultReport DecodeFaultData(std::uint8_t moduleType, const FaultBuffer& data) {
    FaultReport r;
    switch (moduleType) {
    case 1:
        DecodeType1(data, r);
        break;
    case 4:
        DecodeType4(data, r);
        break;
    case 5:
        DecodeType5(data, r);
        break;
    default:
        // Types 2, 3 and 6 have no known layout. Say so instead of leaving an
        // earlier read's count beside an empty report.
        // TRANSLATORS: In place of the fault count: the module type's fault data has no known
        // layout.
        r.caption = tr("Not decoded");
        break;
    }
    return r;
}

FaultReport DecodeFaults(std::uint8_t moduleType, const FaultBuffer& FaultData, FaultReadIO& ui) {
    const FaultReport r = DecodeFaultData(moduleType, FaultData);
    if (r.cleared) ui.ClearReport();
    for (const std::string& line : r.lines)
        ui.AppendReport(line);
    ui.SetFaultCount(r.caption);
    return r;
}

} // namespace srs
