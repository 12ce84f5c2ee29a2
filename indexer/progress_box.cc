#include "indexer/progress_box.h"

#include <string>

#include "formats/field.h"
#include "platform/screen.h"

namespace indexer {

void DrawProgressBox() {
  const std::string blanks(53, ' ');
  const std::string shade(2, '\xB0');
  platform::PrintAt(10, 15, blanks, 8);
  for (int row = 11; row <= 20; ++row) platform::PrintAt(row, 15, blanks + shade, 8);
  platform::PrintAt(21, 16, std::string(54, '\xB0'), 8);
}

void ShowAt(int row, std::string_view text) {
  platform::PrintAt(row, 16, formats::Fit(text, 52), 3);
}

void ClearProgressRows() {
  for (int row = 12; row <= 14; ++row) platform::PrintAt(row, 16, std::string(52, ' '), 3);
}

}  // namespace indexer
