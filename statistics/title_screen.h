// The title screen of zovstat and the box in it where the sections show
// their progress (rows 10 to 20, columns 15 to 67).
#pragma once
#include <string_view>

#include "statistics/run.h"

namespace statistics {

// The column of the box's texts.
inline constexpr int kBoxTextColumn = 16;

// The banner, the frame lines, the operating system, the version and the
// empty box.
void ShowTitleScreen(const RunTask& task);

// Clears the inside of the box.
void ClearBox();

// A progress text in the box (nothing is drawn without a terminal).
void ShowProgress(int row, int col, std::string_view text, int attribute = 3);

}  // namespace statistics
