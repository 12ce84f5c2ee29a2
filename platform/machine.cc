#include "platform/machine.h"

#include <sched.h>

#include <cstdlib>

#include "platform/internal.h"

namespace platform {

uint16_t TrueDosVersion() { return 6 | (22 << 8); }
uint8_t DosVersionAl() { return 6; }
uint8_t DesqviewPresenceAl() { return 0xFF; }
uint16_t Int2F160A() { return 0x160A; }
uint8_t Int2F1600() { return 0; }
void ReleaseTimeSlice() { sched_yield(); }
int CpuType() { return 486; }
int FpuType() { return 387; }
int IcaByte(int mode, int index, int value) { return 0; }
int PrinterReady(int port) { return 0; }
std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}
std::optional<std::string> GetEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}
void Exit(int code) {
  internal::RunAtExit();
  std::exit(code);
}

}  // namespace platform
