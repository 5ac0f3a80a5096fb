// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the USB serial chip table as JSON, for the build to put into the page.
#include <cstdio>

#include "web/chips_json.h"

int main() {
    std::puts(srs::web::ChipTableJson().dump().c_str());
    return 0;
}
