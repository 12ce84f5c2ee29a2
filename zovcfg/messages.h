// messages.zov as text: a "POSITION: text" line for each text of the block.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zovcfg/result.h"

namespace zovcfg {

Result MakeMessages(const std::string& source);
Result ShowMessages(const std::vector<uint8_t>& bytes);

}  // namespace zovcfg
