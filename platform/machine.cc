// Machine, multitasker and process queries, and the way out of a process.
#include "platform/machine.h"

#include <sched.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/config.h"
#include "platform/internal.h"
#include "platform/trace.h"

namespace platform {
namespace {

std::array<uint8_t, 16>& Ica() {
  static std::array<uint8_t, 16> area{};
  return area;
}

internal::ResetRegistrar reset([] { Ica().fill(0); });

const std::string& Multitasker() { return Cfg().multitasker; }

}  // namespace

uint16_t TrueDosVersion() {
  return uint16_t((Cfg().dosMajor & 0xFF) | (Cfg().dosMinor & 0xFF) << 8);
}

uint8_t DosVersionAl() { return uint8_t(Cfg().dosMajor); }

// DESQview answers the impossible set-date call with its version in AL.
uint8_t DesqviewPresenceAl() { return Multitasker() == "desqview" ? 0x02 : 0xFF; }

// Windows 3.1 or later (either mode) answers 160Ah with AX = 0; without it the
// function number comes back unchanged.
uint16_t Int2F160A() {
  return Multitasker() == "windows" || Multitasker() == "winstd" ? 0x0000 : 0x160A;
}

// 1600h: the enhanced-mode version in AL (3.10 -> 03h); 00h otherwise.
uint8_t Int2F1600() { return Multitasker() == "windows" ? 0x03 : 0x00; }

void ReleaseTimeSlice() {
  sched_yield();
  Trace("timeslice");
}

int CpuType() { return Cfg().cpu; }
int FpuType() { return Cfg().fpu; }

int IcaByte(int mode, int index, int value) {
  if (index < 1 || index > 16) return -1;
  if (mode == 1) Ica()[size_t(index - 1)] = uint8_t(value);
  return Ica()[size_t(index - 1)];
}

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
  static bool exiting = false;
  if (!exiting) {
    exiting = true;
    Trace("exit " + std::to_string(code));
    internal::RunAtExit();
  }
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace platform
