#include "shared/screen.h"

namespace shared {

std::string CenterText(std::string& text, int16_t) { return text; }
int16_t DirExists(std::string&) { return 0; }
int16_t MakeWord(int16_t low, int16_t high) {
  return static_cast<int16_t>(static_cast<uint16_t>(((high & 0xFF) << 8) | (low & 0xFF)));
}
void DrawFrame(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}
int16_t CurrentScreenMode() { return 0; }
void GetVideoInfo(int16_t& colour, int16_t& mode, int16_t& videoKB) {
  colour = -1;
  mode = 13;
  videoKB = 256;
}

}  // namespace shared
