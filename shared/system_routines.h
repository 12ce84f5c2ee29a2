// The device and system routines: the printer wait, the DOS version text,
// the media id of a drive and the inter-application communication area.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace shared {

// --- devices ----------------------------------------------------------------

// Waits until the printer on port is ready (ready -1), or until Esc is
// pressed at the "Printer NOT Ready" prompt (ready 0).
void WaitPrinterReady(int16_t port, int16_t& ready);

// --- system texts -----------------------------------------------------------

// The true DOS version as "major.minor" ("6.22", "5.0", "20.30").
std::string DosVersionText();

// Reads (and with write not 0, first sets) the media id of a drive: serial as
// upper-case hex, the 11 label characters, the 8 file-system type characters.
// Under DOS 4 or earlier nothing changes.  A drive that rejects the query
// yields what the run's media-id block held from the last successful read.
void DiskMediaInfo(int16_t write, std::string_view drive, std::string& label, std::string& serial,
                   std::string& fsType);
// Empties the run's media-id block (start of a run; tests).
void ResetMediaIdBlock();

// Byte index (1-16) of the inter-application communication area, -1 outside.
int16_t GetIcaByte(int16_t index);
// Writes the low byte of value to byte index (1-16); other indexes do nothing.
void SetIcaByte(int16_t index, int16_t value);

}  // namespace shared
