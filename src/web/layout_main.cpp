// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the page's layout as JSON, for the build to put into the page.
#include <cstdio>

#include "web/layout_json.h"

int main() {
    std::puts(srs::web::Layout().dump().c_str());
    return 0;
}
