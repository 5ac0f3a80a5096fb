// SPDX-License-Identifier: GPL-3.0-or-later
// srsdiag-bench.exe: one road of the benchmark under Windows (or Wine), on
// the cable that srsdiag-bench on Linux put on COM1. Prints its result as
// one line for that side to read.
//
//   srsdiag-bench.exe --road N [--long]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/win32.h"

#include "roads.h"
#include "support/temp_dir.h"

namespace srs::bench {

double CpuMs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ms = [](const FILETIME& f) {
        return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) |
                                   f.dwLowDateTime) /
               1e4; // 100 ns units
    };
    return ms(kernel) + ms(user);
}

// Windows keeps no count of a thread's time in the ready queue.
double WaitMs() {
    return 0;
}

} // namespace srs::bench

int main(int argc, char** argv) {
    int road = -1;
    bool longRun = false, usage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--road" && i + 1 < argc)
            road = std::atoi(argv[++i]);
        else if (a == "--long")
            longRun = true;
        else
            usage = true;
    }
    srs::test::TempDir dir;
    const auto roads = srs::bench::Roads(longRun, dir.path());
    if (usage || road < 0 || static_cast<std::size_t>(road) >= roads.size()) {
        std::fprintf(stderr, "usage: srsdiag-bench.exe --road 0..%zu [--long]\n", roads.size() - 1);
        return 2;
    }
    // COM1 is the cable that the Linux side mapped it to.
    const auto r = srs::bench::Measure(roads[static_cast<std::size_t>(road)], srs::Com1Port());
    std::printf("%s\n", srs::bench::ToLine(r).c_str());
    return r.Failed() ? 1 : 0;
}
