#include "formats/text_lines.h"

#include "formats/field.h"

namespace formats {
namespace {

std::string Column(std::string_view line, size_t from, size_t width) {
  // substr throws when from is past the end. A 40-character line gives an address of 8 characters
  // and an empty date.
  if (from >= line.size()) return {};
  return std::string(line.substr(from, width));
}

}  // namespace

OfflineRequestLine OfflineRequestLine::Parse(std::string_view line) {
  OfflineRequestLine r;
  r.name = Column(line, 0, 12);
  r.requester = Column(line, 12, 20);
  r.address = Column(line, 32, 25);
  r.date = Column(line, 57, 10);
  return r;
}

std::string OfflineRequestLine::Format() const {
  return Fit(name, 12) + Fit(requester, 20) + Fit(address, 25) + Fit(date, 10);
}

std::string OfflineRequestLine::Name() const { return CleanBlankNul(name); }

SentFileLine SentFileLine::Parse(std::string_view line) {
  SentFileLine s;
  size_t blank = line.find(' ');
  if (blank == std::string_view::npos) {
    s.address = std::string(line);
  } else {
    s.address = std::string(line.substr(0, blank));
    s.path = std::string(line.substr(blank + 1));
  }
  return s;
}

}  // namespace formats
