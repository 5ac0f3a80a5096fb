// The test support's temporary folder, for Windows, where the rest of the
// support (which runs programs through fork) does not build.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/sim_process.h"

namespace srs::test {

TempDir::TempDir() {
    namespace fs = std::filesystem;
    static std::atomic<unsigned> serial{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p = fs::temp_directory_path() / ("srsdiag-test-" + std::to_string(stamp) +
                                                        "-" + std::to_string(serial++));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = p.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace srs::test
