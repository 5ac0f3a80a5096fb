#include "flash.h"

namespace srs {
std::string FileNamePart(const std::string& path) {
    const auto p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}
void StartUpdate(MainState&, UserIO&, const std::string&) {}
} // namespace srs
