/*
 * Turns an error number into text from one table, in two forms. FormatErrorLine gives the full
 * line with time and file name, and ErrorName gives only the bare wording, with the framing around
 * the file name stripped by Bare. Both take the first row with the number and have their own
 * wording for a number that has no row.
 */
#include "shared/error_line.h"

#include "platform/clock.h"

namespace shared {
namespace {

struct ErrorRow {
  int16_t number;
  const char* before;  // text up to the file name (or the whole text)
  const char* after;   // text after the file name; nullptr when no name is inserted
};

// A null third entry drops the file name altogether, while an empty one, as in row 68, still puts
// the name at the end of the line.
constexpr ErrorRow kRows[] = {
    {4, "  memory error", nullptr},
    {5, "  illegal function call", nullptr},
    {6, "  overflow", nullptr},
    {7, "  out of memory", nullptr},
    {9, "  variable overflow", nullptr},
    {11, "  division by zero", nullptr},
    {24, "  device timeout", nullptr},
    {25, "  device fault", nullptr},
    {26, "  loop-error 1", nullptr},
    {29, "  loop-error 2", nullptr},
    {30, "  loop-error 3", nullptr},
    {33, "  wrong label", nullptr},
    {35, "  undefined subroutine", nullptr},
    {37, "  argument count mismatch", nullptr},
    {38, "  undefined array", nullptr},
    {40, "  variable required", nullptr},
    {50, "  field overflow", nullptr},
    {51, "  internal error", nullptr},
    {52, "  ", " wrong name"},
    {53, "  ", " does not exist"},
    {54, "  ", " wrong mode"},
    {55, "  ", " file open"},
    {57, "  device I/O error", nullptr},
    {61, "  disk full (", ")"},
    {62, "  input past end of file  (", ")"},
    {64, "  bad filename  (", ")"},
    {67, "  too many opened files  (", ")"},
    {68, "  device not available: ", ""},
    {70, "  record locked (", ")"},
    {71, "  disk not ready", nullptr},
    {72, "  disk-media-defect", nullptr},
    {75, "  file-access-error (", ")"},
    {76, "  path not found (", ")"},
    {81, "  invalid name (", ")"},
    {150, "  you didn't activate offline-request-support in ZOVSETUP", nullptr},
    {200, "  wrong pointentry (missing phone# or komma), stripped ", nullptr},
    {201, "  wrong pointentry (missing komma), stripped ", nullptr},
    {202, "  SETUP.ZOV missing or empty!", nullptr},
    {249, "  wrong hostentry, fixed ", nullptr},
};

// The text without the blanks, brackets and colon that frame a file name.
std::string_view Bare(std::string_view text) {
  // Only the ends are trimmed, so blanks between words stay: "  input past end of file  (" becomes
  // "input past end of file", and ")" becomes empty.
  constexpr std::string_view kFrame = " (:)";
  size_t b = text.find_first_not_of(kFrame);
  if (b == std::string_view::npos) return {};
  return text.substr(b, text.find_last_not_of(kFrame) - b + 1);
}

}  // namespace

std::string ErrorName(int16_t errorNumber) {
  for (const ErrorRow& row : kRows) {
    if (row.number != errorNumber) continue;
    std::string name(Bare(row.before));
    std::string_view after = row.after != nullptr ? Bare(row.after) : std::string_view();
    // The joining blank is added only between two non-empty halves, so 53 gives "does not exist"
    // with no blank in front.
    if (!name.empty() && !after.empty()) name += ' ';
    name += after;
    return name;
  }
  return "undefined error";
}

// The fileName view must not point into message, which is emptied before the name is copied.
// Number 53 with A.DAT gives "? ", the time and then "  A.DAT does not exist".
void FormatErrorLine(int16_t errorNumber, std::string& message, std::string_view fileName) {
  message.clear();
  message += "? ";
  message += platform::TimeText();
  for (const ErrorRow& row : kRows) {
    if (row.number != errorNumber) continue;
    message += row.before;
    if (row.after != nullptr) {
      message += fileName;
      message += row.after;
    }
    // Leaves here so that the wording for unknown numbers is not added to a line that is already
    // complete.
    return;
  }
  message += "  undefined error #";
  // The blank takes the place of a minus sign: 99 ends the line with "# 99", -3 with "#-3".
  if (errorNumber >= 0) message += ' ';
  message += std::to_string(errorNumber);
}

}  // namespace shared
