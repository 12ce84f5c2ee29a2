/*
 * Reports no multitasker on each call, without probing the machine.
 */
#include "shared/mtdetect.h"

namespace shared {

void DetectMultitasker(int16_t& code) { code = kMultitaskerNone; }

}  // namespace shared
