// TEMPLATE.ZOV as text: a "[record N]" section of up to four lines for each
// of its ten records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zovcfg/result.h"

namespace zovcfg {

Result MakeTemplate(const std::string& source);
Result ShowTemplate(const std::vector<uint8_t>& bytes);

}  // namespace zovcfg
