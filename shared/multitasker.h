// Which multitasker the program runs under.
#pragma once
#include <cstdint>

namespace shared {

// Multitasker codes.
constexpr int16_t kMultitaskerNone = 0;
constexpr int16_t kMultitaskerWindows = 2;  // Windows enhanced mode
constexpr int16_t kMultitaskerOs2 = 3;      // DOS box of OS/2
constexpr int16_t kMultitaskerDesqview = -1;

// Sets code to 3 (OS/2), -1 (DESQview), 2 (Windows enhanced mode) or 0.
void DetectMultitasker(int16_t& code);

}  // namespace shared
