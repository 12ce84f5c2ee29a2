// The pieces the report and log lines are made of: numbers as texts, padded
// and aligned fields, the rules of the report, the time of day.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace requests {

// The line end of every text the program writes.
inline constexpr const char* kCrLf = "\r\n";

// A number without the sign blank formats::NumText puts before 0 and above.
std::string IntText(int64_t value);
// A number right-aligned in 10 characters after formats::NumText (a longer
// text keeps its last 10 characters): the template number fields.
std::string TemplateNumber(int64_t value);

// Blanks appended up to `width` characters; a longer text stays as it is.
std::string PadTo(std::string_view text, size_t width);
// Right-aligned in `width` characters; a longer text stays as it is.
std::string AlignRight(std::string_view text, size_t width);

// The 75-character rules of the report.
std::string Rule(char c);

// "hh:mm:ss" of the clock now.
std::string NowTime();

}  // namespace requests
