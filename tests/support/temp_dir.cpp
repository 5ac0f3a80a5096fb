// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace srs::test {

TempDir::TempDir() {
    namespace fs = std::filesystem;
    // Tests run side by side, in threads and in processes: the name mixes a
    // random number, the clock and a count, and making the folder is what
    // claims a name, since it fails when the name is taken.
    static std::atomic<unsigned> serial{0};
    std::random_device random;
    const auto stamp = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const fs::path base = fs::temp_directory_path();
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p =
            base / ("srsdiag-test-" + std::to_string(random()) + "-" +
                    std::to_string(stamp % 1000000007u) + "-" + std::to_string(serial++));
        if (fs::create_directory(p, ec)) {
            path_ = p.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a folder in " + base.string() + ": " + ec.message());
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace srs::test
