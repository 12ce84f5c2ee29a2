#include "shared/multitasker.h"

#include "platform/machine.h"

namespace shared {

void DetectMultitasker(int16_t& code) {
  // The OS/2 DOS box reports a major version of 20 or more; it is asked first
  // because DESQview or Windows may answer inside it as well.
  if (platform::DosVersionAl() >= 20) {
    code = kMultitaskerOs2;
    return;
  }
  // DESQview answers the set-date call with its impossible date.
  if (platform::DesqviewPresenceAl() != 0xFF) {
    code = kMultitaskerDesqview;
    return;
  }
  // Windows 3.1 or later in enhanced mode answers 160Ah with AX 0.
  if (platform::Int2F160A() != 0) {
    code = kMultitaskerNone;
    return;
  }
  const uint8_t al = platform::Int2F1600();
  code = (al == 0x00 || al == 0x80 || al == 0x01 || al == 0xFF) ? kMultitaskerNone
                                                                : kMultitaskerWindows;
}

}  // namespace shared
