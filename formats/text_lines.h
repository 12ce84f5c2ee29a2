// Text-line files: the offline-request lists OFFL_URQ.<task>
// (OfflineRequestLine) and the sent-files log zovix.rq (SentFileLine).
// OfflineRequestLine::Format() gives the line without its line end;
// kLineEnd follows every line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

inline constexpr std::string_view kLineEnd = "\r\n";

// 67 characters: requested name 12, requester 20, requester address 25,
// date MM-DD-YYYY 10.  Parse keeps each column's characters as read (a short
// line leaves the missing columns short); Format() fits every column to its
// width with blanks, cutting longer texts.
struct OfflineRequestLine {
  static constexpr size_t kWidth = 67;

  std::string name;       // columns  1-12
  std::string requester;  // columns 13-32  the NodeStatsRecord name field as stored
  std::string address;    // columns 33-57  the NodeStatsRecord address field as stored
  std::string date;       // columns 58-67

  static OfflineRequestLine Parse(std::string_view line);
  std::string Format() const;  // exactly 67 characters

  // The requested name without leading and trailing blanks (NULs as blanks).
  std::string Name() const;
};

// The caller's main address, a blank and the full path of a served file;
// the whole line in upper case.
struct SentFileLine {
  std::string address;
  std::string path;

  // Splits at the first blank: the address before it, the path after it
  // (everything to the end of the line).  A line without a blank is all
  // address.
  static SentFileLine Parse(std::string_view line);
};

}  // namespace formats
