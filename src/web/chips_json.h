// SPDX-License-Identifier: GPL-3.0-or-later
// The USB serial chip table as JSON, for the page's script: the page names
// adapters and picks their drivers from the same table as the program.
#pragma once

#include <nlohmann/json.hpp>

namespace srs::web {

// {"chips": [{"vid": 1027, "pid": 24577, "family": "ftdi", "name": "FTDI FT232",
//             "variants": [{"bcdDevice": 1536, "name": "FTDI FT232R", "oldPl2303": false}]},
//            ...],
//  "cdcAcm": {"family": "cdc-acm", "name": "USB CDC-ACM"}}
// Ids are numbers, as SerialPort.getInfo() gives them. "cdcAcm" names an
// adapter of any ids whose interface is of the CDC-ACM class.
nlohmann::json ChipTableJson();

} // namespace srs::web
