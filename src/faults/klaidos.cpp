// SPDX-License-Identifier: GPL-3.0-or-later
// Fault descriptions of the SRS module types 1, 4 and 5, in report order.
#include "faults/klaidos.h"

#include <algorithm>

#include "base/i18n.h"

// A fault description, for the catalogue: the decoder translates it where it
// reports it. tools/po-update gives each the translators' note.
#define N_FAULT(text) text

namespace srs {

constexpr std::array<std::uint16_t, FaultTable1Size> FaultCodes1{
    2,  3,  4,  5,  6,  7,  8,  9,  12, 13, 14, 15, 16, 21, 22, 23, 24, 25,  26,  31,  32,  33, 34,
    35, 36, 37, 38, 43, 44, 45, 46, 48, 49, 51, 52, 53, 55, 56, 65, 66, 67,  68,  69,  71,  72, 75,
    76, 77, 78, 79, 81, 82, 85, 86, 87, 89, 89, 90, 92, 93, 95, 98, 99, 101, 102, 103, 104,
};

constexpr std::array<std::string_view, FaultTable1Size> FaultTexts1{
    N_FAULT("Inflatable curtain, driver side"),                                              // 2
    N_FAULT("Inflatable curtain, passenger side"),                                           // 3
    N_FAULT("Driver airbag - circuit failure"),                                              // 4
    N_FAULT("Front passenger airbag - circuit failure"),                                     // 5
    N_FAULT("Pyrotechnic pretensioner, driver side - circuit failure"),                      // 6
    N_FAULT("Pyrotechnic pretensioner, passenger side - circuit failure"),                   // 7
    N_FAULT("Front side airbag, driver side - short circuit to earth"),                      // 8
    N_FAULT("Front side airbag, passenger side - short circuit to earth"),                   // 9
    N_FAULT("Driver airbag - short circuit to earth"),                                       // 12
    N_FAULT("Driver airbag - short circuit to earth"),                                       // 13
    N_FAULT("Pyrotechnic pretensioner, LH - short circuit to earth"),                        // 14
    N_FAULT("Driver airbag - short circuit to positive"),                                    // 15
    N_FAULT("Pyrotechnic pretensioner, LH - short circuit to positive"),                     // 16
    N_FAULT("Driver airbag - short circuit to earth"),                                       // 21
    N_FAULT("Driver airbag - short circuit to positive"),                                    // 22
    N_FAULT("Front passenger airbag - short circuit to earth"),                              // 23
    N_FAULT("Pyrotechnic pretensioner, RH - short circuit to earth"),                        // 24
    N_FAULT("Front passenger airbag - short circuit to positive"),                           // 25
    N_FAULT("Pyrotechnic pretensioner, RH - short circuit to positive"),                     // 26
    N_FAULT("Driver airbag - high resistance"),                                              // 31
    N_FAULT("Driver airbag - low resistance"),                                               // 32
    N_FAULT("Front passenger airbag - high resistance"),                                     // 33
    N_FAULT("Front passenger airbag - low resistance"),                                      // 34
    N_FAULT("Pyrotechnic pretensioner, driver side - high resistance"),                      // 35
    N_FAULT("Pyrotechnic pretensioner, driver side - low resistance"),                       // 36
    N_FAULT("Pyrotechnic pretensioner, passenger side - high resistance"),                   // 37
    N_FAULT("Pyrotechnic pretensioner, passenger side - low resistance"),                    // 38
    N_FAULT("Warning lamp - short circuit to positive"),                                     // 43
    N_FAULT("Warning lamp - open circuit/short circuit to earth"),                           // 44
    N_FAULT("Front passenger airbag deactivation warning lamp - short circuit to positive"), // 45
    N_FAULT("Front passenger airbag deactivation warning lamp - short circuit to earth/open "
            "circuit"),                                                                    // 46
    N_FAULT("Supply voltage low"),                                                         // 48
    N_FAULT("Supply voltage high"),                                                        // 49
    N_FAULT("SRS control module new/Not programmed"),                                      // 51
    N_FAULT("SRS control module new Not programmed"),                                      // 52
    N_FAULT("SRS control module incorrectly coded Programming error, SRS control module"), // 53
    N_FAULT("SRS control module - internal fault SRS control module"),                     // 55
    N_FAULT("SRS control module - replacement code Pyrotechnic pretensioner(s)/side airbag(s) "
            "deployed 3 times"),                                                              // 56
    N_FAULT("SRS control module - replacement code Front passenger airbag deployed"),         // 65
    N_FAULT("SRS control module - replacement code Driver airbag deployed"),                  // 66
    N_FAULT("SRS control module - deployment register Pyrotechnic pretensioner(s) deployed"), // 67
    N_FAULT("SRS control module - deployment register Driver side airbag deployed"),          // 68
    N_FAULT("SRS control module - deployment register Passenger side airbag deployed"),       // 69
    N_FAULT("Front side crash sensor, driver side - circuit failure"),                        // 71
    N_FAULT("Front side crash sensor, driver side - short circuit"),                          // 72
    N_FAULT("Front side crash sensor, driver side - short circuit to earth"),                 // 75
    N_FAULT("Front side crash sensor, driver side - short circuit to positive"),              // 76
    N_FAULT("Front side airbag, driver side - high resistance"),                              // 77
    N_FAULT("Front side airbag, driver side - low resistance"),                               // 78
    N_FAULT("Front side crash sensor, driver side"),                                          // 79
    N_FAULT("Front side crash sensor, passenger side - circuit failure"),                     // 81
    N_FAULT("Front side crash sensor, passenger side - short circuit"),                       // 82
    N_FAULT("Front side crash sensor, passenger side - short circuit to earth"),              // 85
    N_FAULT("Front side crash sensor, passenger side - short circuit to positive"),           // 86
    N_FAULT("Front side airbag, passenger side - high resistance"),                           // 87
    N_FAULT("Front side airbag, passenger side - low resistance"),                            // 89
    N_FAULT("Front side crash sensor, passenger side"),                                       // 89
    N_FAULT("Passenger seat pressure sensor - communication error Fuse"),                     // 90
    N_FAULT("Passenger seat pressure sensor - circuit malfunction Fuse"),                     // 92
    N_FAULT("Passenger seat pressure sensor"),                                                // 93
    N_FAULT("Child seat detection sensor"),                                                   // 95
    N_FAULT("Airbags deployed telematic output - short circuit to earth"),                    // 98
    N_FAULT("Passenger seat pressure sensor - short circuit to earth/open circuit"),          // 99
    N_FAULT("Inflatable curtain, driver side - high resistance"),                             // 101
    N_FAULT("Inflatable curtain, driver side - low resistance"),                              // 102
    N_FAULT("Inflatable curtain, passenger side - high resistance"),                          // 103
    N_FAULT("Inflatable curtain, passenger side - low resistance"),                           // 104
};

constexpr std::array<std::uint16_t, FaultTable4Size> FaultCodes4{
    15, 16, 18, 19, 21, 22, 24, 25, 31, 32, 41, 42, 43, 44, 45, 46, 47, 48, 51, 54, 56,
    57, 58, 61, 63, 64, 65, 66, 71, 72, 73, 74, 75, 81, 82, 83, 84, 85, 86, 87, 88,
};

constexpr std::array<std::string_view, FaultTable4Size> FaultTexts4{
    N_FAULT("Passenger airbag - high resistance"),                                         // 15
    N_FAULT("Passenger airbag - low resistance"),                                          // 16
    N_FAULT("Passenger airbag - short circuit to earth"),                                  // 18
    N_FAULT("Passenger airbag - short circuit to positive"),                               // 19
    N_FAULT("Driver airbag - high resistance"),                                            // 21
    N_FAULT("Driver airbag - low resistance"),                                             // 22
    N_FAULT("Driver airbag - short circuit to earth"),                                     // 24
    N_FAULT("Driver airbag - short circuit to positiv"),                                   // 25
    N_FAULT("System voltage high Alternator"),                                             // 31
    N_FAULT("System voltage low Alternator"),                                              // 32
    N_FAULT("Pyrotechnic pretensioner, driver side - high resistance"),                    // 41
    N_FAULT("Pyrotechnic pretensioner, driver side - low resistance"),                     // 42
    N_FAULT("Pyrotechnic pretensioner, driver side - short circuit to earth"),             // 43
    N_FAULT("Pyrotechnic pretensioner, driver side - short circuit to positive"),          // 44
    N_FAULT("Pyrotechnic pretensioner, passenger side - high resistance"),                 // 45
    N_FAULT("Pyrotechnic pretensioner, passenger side - low resistance"),                  // 46
    N_FAULT("Pyrotechnic pretensioner, passenger side - short circuit to earth"),          // 47
    N_FAULT("Pyrotechnic pretensioner, passenger side - short circuit to positive"),       // 48
    N_FAULT("Front airbag deployed SRS control module"),                                   // 51
    N_FAULT("Pyrotechnic pretensioners deployed 5 times SRS control module"),              // 54
    N_FAULT("Side airbag, driver side - airbag deployed Erase trouble code"),              // 56
    N_FAULT("Side airbag, passenger side - airbag deployed Erase trouble code"),           // 57
    N_FAULT("Pyrotechnic pretensioners deployed Erase trouble code"),                      // 58
    N_FAULT("SRS warning lamp - circuit malfunction"),                                     // 61
    N_FAULT("Side crash sensor, driver side - short circuit to earth"),                    // 63
    N_FAULT("Side crash sensor, driver side - short circuit to positive/open circuit"),    // 64
    N_FAULT("Side crash sensor, passenger side - short circuit to earth"),                 // 65
    N_FAULT("Side crash sensor, passenger side - short circuit to positive/open circuit"), // 66
    N_FAULT("SRS control module/crash data stored"),                                       // 71
    N_FAULT("Side crash sensor, driver side - circuit malfunction"),                       // 72
    N_FAULT("Side crash sensor, driver side - communication error"),                       // 73
    N_FAULT("Side crash sensor, passenger side - circuit malfunction"),                    // 74
    N_FAULT("Side crash sensor, passenger side - communication error"),                    // 75
    N_FAULT("Side airbag, driver side - high resistance"),                                 // 81
    N_FAULT("Side airbag, driver side - low resistance"),                                  // 82
    N_FAULT("Side airbag, driver side - short circuit to earth"),                          // 83
    N_FAULT("Side airbag, driver side - short circuit to positive"),                       // 84
    N_FAULT("Side airbag, passenger side - high resistance"),                              // 85
    N_FAULT("Side airbag, passenger side - low resistance"),                               // 86
    N_FAULT("Side airbag, passenger side - short circuit to earth"),                       // 87
    N_FAULT("Side airbag, passenger side - short circuit to positive"),                    // 88
};

constexpr std::array<std::uint16_t, FaultTable5Size> FaultCodes5{
    16, 17, 18, 19, 22, 24, 25, 26, 28, 28, 29,  30,  32,   40,   40,   41,
    45, 46, 57, 58, 59, 60, 64, 65, 66, 67, 73,  74,  75,   76,   77,   78,
    79, 80, 81, 82, 86, 87, 88, 89, 92, 94, 670, 680, 1000, 1001, 1327, 2050,
};

constexpr std::array<std::string_view, FaultTable5Size> FaultTexts5{
    N_FAULT("Passenger airbag - low resistance/SRS control module incorrectly programmed"), // 16
    N_FAULT("Passenger airbag - high resistance"),                                          // 17
    N_FAULT("Passenger airbag - short circuit to earth"),                                   // 18
    N_FAULT("Passenger airbag - short circuit to positive"),                                // 19
    N_FAULT("Driver airbag - low resistance/SRS control module incorrectly programmed/spiral "
            "cable"),                                                   // 22
    N_FAULT("Driver airbag - short circuit to earth"),                  // 24
    N_FAULT("Driver airbag - short circuit to positive"),               // 25
    N_FAULT("Driver airbag - high resistance"),                         // 26
    N_FAULT("Side airbag, passenger side - incorrectly programmed"),    // 28
    N_FAULT("Side airbag, passenger side - low resistance"),            // 28
    N_FAULT("Side airbag, passenger side - high resistance"),           // 29
    N_FAULT("Side airbag, passenger side - short circuit to earth"),    // 30
    N_FAULT("Side airbag, passenger side - short circuit to positive"), // 32
    N_FAULT("Side airbag, driver side - incorrectly programmed"),       // 40
    N_FAULT("Side airbag, driver side - low resistance"),               // 40
    N_FAULT("Side airbag, driver side - high resistance"),              // 41
    N_FAULT("Side airbag, driver side - short circuit to earth"),       // 45
    N_FAULT("Side airbag, driver side - short circuit to positive"),    // 46
    N_FAULT(
        "Pyrotechnic pretensioner, passenger side - low resistance/SRS control module incorrectly "
        "programmed"),                                                               // 57
    N_FAULT("Pyrotechnic pretensioner, passenger side - high resistance"),           // 58
    N_FAULT("Pyrotechnic pretensioner, passenger side - short circuit to earth"),    // 59
    N_FAULT("Pyrotechnic pretensioner, passenger side - short circuit to positive"), // 60
    N_FAULT("Pyrotechnic pretensioner, driver side - low resistance/SRS control module incorrectly "
            "programmed"),                                                        // 64
    N_FAULT("Pyrotechnic pretensioner, driver side - high resistance"),           // 65
    N_FAULT("Pyrotechnic pretensioner, driver side - short circuit to earth"),    // 66
    N_FAULT("Pyrotechnic pretensioner, driver side - short circuit to positive"), // 67
    N_FAULT("Inflatable curtain, driver side - low resistance/SRS control module incorrectly "
            "programmed"),                                                  // 73
    N_FAULT("Inflatable curtain, driver side - high resistance"),           // 74
    N_FAULT("Inflatable curtain, driver side - short circuit to earth"),    // 75
    N_FAULT("Inflatable curtain, driver side - short circuit to positive"), // 76
    N_FAULT("Side crash sensor, driver side - circuit malfunction"),        // 77
    N_FAULT("Side crash sensor, passenger side - circuit malfunction"),     // 78
    N_FAULT(
        "Side crash sensor, driver side - incorrect sensor fitted Incorrect sensor fitted"), // 79
    N_FAULT("Side crash sensor, driver side - sensor malfunction"),                          // 80
    N_FAULT(
        "Side crash sensor, passenger side - incorrect sensor fitted Incorrect sensor fitted"), // 81
    N_FAULT("Side crash sensor, passenger side - sensor malfunction"), // 82
    N_FAULT("Inflatable curtain, passenger side - low resistance/SRS control module incorrectly "
            "programmed"),                                                     // 86
    N_FAULT("Inflatable curtain, passenger side - high resistance"),           // 87
    N_FAULT("Inflatable curtain, passenger side - short circuit to earth"),    // 88
    N_FAULT("Inflatable curtain, passenger side - short circuit to positive"), // 89
    N_FAULT("Passenger seat pressure sensor Fuse"),                            // 92
    N_FAULT("Child seat detection sensor Passenger seat pressure sensor"),     // 94
    N_FAULT("SRS warning lamp - circuit malfunction Fuse"),                    // 670
    N_FAULT("Front passenger airbag deactivation warning lamp Fuse"),          // 680
    N_FAULT("SRS control module/crash data stored"),                           // 1000
    N_FAULT(
        "Passenger seat pressure sensor - configuration mismatch SRS control module incorrectly "
        "programmed"),                                                    // 1001
    N_FAULT("Passenger seat pressure sensor - voltage low Fuse"),         // 1327
    N_FAULT("Passenger seat pressure sensor - communication error Fuse"), // 2050
};
constinit const FaultTable FaultTable1{FaultCodes1, FaultTexts1};
constinit const FaultTable FaultTable4{FaultCodes4, FaultTexts4};
constinit const FaultTable FaultTable5{FaultCodes5, FaultTexts5};

namespace {

// The decoder walks the rows in order and stops nowhere, so order only matters
// for the report; still, a row typed out of order is almost surely a typo. Code 0
// must stay free: the decoders use it for records that carry no valid code.
template <std::size_t N>
constexpr bool WellFormed(const std::array<std::uint16_t, N>& codes,
                          const std::array<std::string_view, N>& texts) {
    return std::is_sorted(codes.begin(), codes.end()) &&
           std::find(codes.begin(), codes.end(), 0) == codes.end() &&
           std::all_of(texts.begin(), texts.end(),
                       [](std::string_view t) { return !t.empty() && t.size() <= 99; });
}

static_assert(WellFormed(FaultCodes1, FaultTexts1));
static_assert(WellFormed(FaultCodes4, FaultTexts4));
static_assert(WellFormed(FaultCodes5, FaultTexts5));

// Type 1 passes over fault bytes of 105 and up, so no row may need one.
static_assert(FaultCodes1.back() < 105);
// Type 4 codes are two decimal digits.
static_assert(FaultCodes4.back() <= 99);

} // namespace

} // namespace srs
