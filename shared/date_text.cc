#include "shared/date_text.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "formats/text_rules.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/screen.h"

namespace shared {
namespace {

// The names as the module stores them: one text of 9-character slots.
const std::string kWeekdays = "Sunday   Monday   Tuesday  WednesdayThursday Friday   Saturday ";
const std::string kMonthNames =
    "January  February March    April    May      June     July     August   "
    "SeptemberOctober  November December ";

std::string Slot(const std::string& table, int index) {
  std::string s = table.substr(static_cast<size_t>(index) * 9, 9);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::string Suffix(int day) {
  if (day == 1 || day == 21 || day == 31) return "st";
  if (day == 2 || day == 22) return "nd";
  if (day == 3 || day == 23) return "rd";
  return "th";
}

int Number(const std::string& text, size_t pos, size_t len) {
  if (pos >= text.size()) return 0;
  return std::atoi(text.substr(pos, len).c_str());
}

// Reads up to three numbers of at most two digits each from the field and
// writes it back as DD/MM/YY.
std::string Normalise(const std::string& field, int& day, int& month, int& year) {
  int numbers[3] = {0, 0, 0};
  int n = 0, digits = 0;
  for (char c : field) {
    if (n >= 3) break;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (digits == 2) {
        ++n;
        digits = 0;
        if (n >= 3) break;
      }
      numbers[n] = numbers[n] * 10 + (c - '0');
      ++digits;
    } else if (digits > 0) {
      ++n;
      digits = 0;
    }
  }
  day = numbers[0];
  month = numbers[1];
  year = numbers[2];
  return formats::TwoDigits(day) + "/" + formats::TwoDigits(month) + "/" + formats::TwoDigits(year);
}

constexpr std::string_view kBlankDate = "        ";
constexpr std::string_view kDatePlaceholder = "DD/MM/YY";

// The exit code of a key that ends the date's edit, none for any other key.
std::optional<int> DateEndingKey(int key) {
  switch (key) {
    case platform::kKeyEnter: return 0;
    case platform::kKeyEsc: return 1;
    case platform::kKeyF2: return 2;
    case platform::kKeyUp:
    case platform::kKeyShiftTab: return 3;
    case platform::kKeyDown:
    case platform::kKeyTab: return 4;
    case platform::kKeyPgUp: return 5;
    case platform::kKeyPgDn: return 6;
    default: return std::nullopt;
  }
}

// A key that edits the date's eight positions: Left, Right, Home and End move;
// Ctrl+End blanks to the end; Backspace blanks the position before the cursor
// (a beep at the start); F1 shows help; a blank, "-", "/" or digit is written
// over the cursor's position.  Other keys do nothing.
void EditDateKey(int key, int16_t helpContext, const std::string& helpTopic, std::string& field,
                 int& pos) {
  switch (key) {
    case platform::kKeyLeft:
      if (pos > 1) --pos;
      break;
    case platform::kKeyRight:
      if (pos < 8) ++pos;
      break;
    case platform::kKeyHome: pos = 1; break;
    case platform::kKeyEnd: pos = 8; break;
    case platform::kKeyCtrlEnd:
      field.replace(static_cast<size_t>(pos - 1), std::string::npos,
                    std::string(static_cast<size_t>(9 - pos), ' '));
      break;
    case platform::kKeyBackspace:
      if (pos == 1) platform::Beep();
      else field[static_cast<size_t>(--pos - 1)] = ' ';
      break;
    case platform::kKeyF1: platform::ShowHelpTopic(0, "", helpContext, helpTopic); break;
    default:
      if (key == ' ' || key == '-' || key == '/' || (key >= '0' && key <= '9')) {
        field[static_cast<size_t>(pos - 1)] = static_cast<char>(key);
        if (pos < 8) ++pos;
      }
      break;
  }
}

// When the edit ends: a blank field or the placeholder gives a blank date;
// any other field is written as DD/MM/YY and must be a real date.  False when
// it is none (the field keeps its normalised form).
bool AcceptDate(std::string& field) {
  if (field == kBlankDate || field == kDatePlaceholder) {
    field = kBlankDate;
    return true;
  }
  int d, m, y;
  field = Normalise(field, d, m, y);
  int16_t year = static_cast<int16_t>(y);
  return !LongDateText(static_cast<int16_t>(d), static_cast<int16_t>(m), year).empty();
}

}  // namespace

std::string LongDateText(int16_t day, int16_t month, int16_t& year) {
  if (year < 100) year = static_cast<int16_t>(year + 1900);
  if (year < 1980 || year > 2099) return {};
  int w = platform::DosDayOfWeek(day, month, year);
  if (w < 0 || w > 6) return {};
  return Slot(kWeekdays, w) + ", " + std::to_string(day) + Suffix(day) + " " +
         Slot(kMonthNames, month - 1) + " " + std::to_string(year);
}

std::string InputDate(const std::string& deflt, int16_t helpContext, const std::string& helpTopic,
                      int16_t& exitCode) {
  std::string field = deflt.substr(0, 8);
  field.resize(8, ' ');
  if (field == kBlankDate) field = kDatePlaceholder;
  const int row = platform::CursorRow(), col = platform::CursorCol();
  platform::SetCursorVisible(true);
  platform::FlushKeys();
  exitCode = 0;
  int pos = 1;
  for (;;) {
    platform::PrintAt(row, col, field, 0x70);
    platform::Locate(row, col + pos - 1 > 80 ? 80 : col + pos - 1);
    const int key = platform::GetKey();
    const std::optional<int> end = DateEndingKey(key);
    if (!end) {
      EditDateKey(key, helpContext, helpTopic, field, pos);
      continue;
    }
    if (AcceptDate(field)) {
      exitCode = static_cast<int16_t>(*end);
      break;
    }
    platform::Beep();
  }
  platform::PrintAt(row, col, field, 0x07);
  return field;
}

int32_t DaysBetweenDates(const std::string& date1, const std::string& date2) {
  auto dayNumber = [](const std::string& t) {
    int year = t.size() >= 4 ? std::atoi(t.substr(t.size() - 4).c_str()) : 0;
    return platform::JulianDay(Number(t, 0, 2), Number(t, 3, 2), year);
  };
  return platform::JulianDaysApart(dayNumber(date1), dayNumber(date2));
}

}  // namespace shared
