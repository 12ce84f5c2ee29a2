// Machine, multitasker and process queries; the way out of a process.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Kit: the true DOS version, major in the low byte, minor in the high byte
// (6.22 unless ZOVDOSVER says otherwise).
uint16_t TrueDosVersion();
// INT 21h 3000h: AL = major version.
uint8_t DosVersionAl();
// INT 21h 2B01h CX=4445h DX=5351h: AL (FFh when no DESQview answers).
uint8_t DesqviewPresenceAl();
// INT 2Fh 160Ah: AX (0 when Windows 3.1+ enhanced mode answers).
uint16_t Int2F160A();
// INT 2Fh 1600h: AL.
uint8_t Int2F1600();
// INT 2Fh 1680h: gives up the time slice (sched_yield); never moves the clock.
void ReleaseTimeSlice();

int CpuType();  // 486
int FpuType();  // 387
// Kit: the 16-byte inter-application communication area: mode 0 reads,
// mode 1 writes value into byte index (1-16); returns the byte now stored.
int IcaByte(int mode, int index, int value);
// Kit: 0 (no printer is ready here).
int PrinterReady(int port);

// The command tail as DOS hands it over: the arguments joined by blanks.
std::string CommandTail(int argc, char** argv);
// An environment variable, nullopt when unset.
std::optional<std::string> GetEnv(const char* name);

// Ends the process: draws the screen a last time, writes the screen dump and
// the trace, restores the terminal, then exits with code.
[[noreturn]] void Exit(int code);

}  // namespace platform
