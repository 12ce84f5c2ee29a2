/*
 * Appends lines to the mailer's response list through the handle held in Outputs, and takes one
 * out again by rewriting the file's tail. Removal searches for exact bytes, so it needs the text
 * WriteResponseLine returned, CR LF included.
 */
#include "requests/response_list.h"

#include <cstdint>
#include <span>

#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "requests/line_text.h"
#include "requests/session.h"

namespace requests {

std::string ResponseLineText(std::string_view prefix, std::string_view dosPath) {
  std::string line(prefix);
  line += platform::HostPathForMailer(dosPath);
  line += kCrLf;
  return line;
}

void WriteResponseText(const Caller& caller, Outputs& out, const std::string& lines) {
  // A list that is not open raises an error before anything is written.
  if (!out.responseList.IsOpen())
    throw platform::DosError(platform::kBadFileNameOrNumber, caller.responseListPath);
  out.responseList.Print(lines);
}

std::string WriteResponseLine(const Caller& caller, Outputs& out, std::string_view prefix,
                              std::string_view dosPath) {
  std::string line = ResponseLineText(prefix, dosPath);
  WriteResponseText(caller, out, line);
  return line;
}

void RemoveResponseLine(const Caller& caller, Outputs& out, const std::string& line) {
  if (line.empty()) return;
  // The append handle is write-only, so the file is reopened for reading too.
  out.responseList.Close();
  platform::File f = platform::File::Open(
      caller.responseListPath,
      {platform::Mode::Binary, platform::Access::ReadWrite, platform::Share::DenyNone});
  std::string bytes(static_cast<size_t>(f.Lof()), '\0');
  if (!bytes.empty())
    f.ReadAt(1, std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
  size_t at = bytes.rfind(line);
  if (at != std::string::npos) {
    // Later lines are kept: with a 20-byte line at offset 10 of 50 bytes, the file is cut to 10
    // and the last 20 bytes go back at position 11, counted from 1.
    std::string rest = bytes.substr(at + line.size());
    f.Truncate(static_cast<int64_t>(at));
    if (!rest.empty())
      f.WriteAt(
          static_cast<int64_t>(at) + 1,
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()));
  }
  f.Close();
  // Reopened even when the line was not found, since WriteResponseText throws on a closed list.
  out.responseList = platform::File::Open(
      caller.responseListPath,
      {platform::Mode::Append, platform::Access::Write, platform::Share::DenyNone});
}

}  // namespace requests
