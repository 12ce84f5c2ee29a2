// SETUP.ZOV and MESAMIS.ZOV as text: a "[task N]" or "[node]" section of
// "name = value" lines for each record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zovcfg/result.h"

namespace zovcfg {

Result MakeSetup(const std::string& source);
Result ShowSetup(const std::vector<uint8_t>& bytes);

Result MakeLimits(const std::string& source);
Result ShowLimits(const std::vector<uint8_t>& bytes);

}  // namespace zovcfg
