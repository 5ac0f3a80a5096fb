#include "catalogue.h"
#include "read.h"

namespace srs {
const std::array<const char*, ModelCount> ModelNames{};
const std::array<std::uint8_t, ModelCount> ModelModuleType{};
const std::array<std::array<std::uint8_t, 12>, YearCount> YearModels{};
std::vector<std::string> YearItems() { return {}; }
std::vector<std::string> ModelsOfYear(int) { return {}; }
std::uint8_t ModuleTypeOf(std::string_view) { return 0; }
void ReadFaultCodes(MainState&, UserIO& ui, bool, const std::string&) { ui.ClearReport(); }
} // namespace srs
