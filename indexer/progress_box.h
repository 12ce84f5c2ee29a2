// The box in the middle of the screen in which the steps show their
// progress.
#pragma once
#include <string_view>

namespace indexer {

// The empty box.
void DrawProgressBox();

// A progress text in the box: printed at (row, 16), cut or blank-padded to
// the 52 columns of the box.
void ShowAt(int row, std::string_view text);

// Clears the progress rows 12 to 14.
void ClearProgressRows();

}  // namespace indexer
