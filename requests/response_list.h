// The response list: the files the mailer is to send to the caller, one
// line each.
#pragma once
#include <string>
#include <string_view>

namespace requests {

struct Caller;
struct Outputs;

// Appends a line to the response list: the prefix and the path as the mailer
// must open it (host form), CR LF.  Returns the line written.
std::string WriteResponseLine(const Caller& caller, Outputs& out, std::string_view prefix,
                              std::string_view dosPath);

// A line of the response list: the prefix and the path in host form, CR LF.
std::string ResponseLineText(std::string_view prefix, std::string_view dosPath);
// Appends lines made by ResponseLineText in one write: all of them reach the
// list, or none.
void WriteResponseText(const Caller& caller, Outputs& out, const std::string& lines);

// Takes a line written by WriteResponseLine out of the response list again
// (its last copy), leaving the list open for more lines.
void RemoveResponseLine(const Caller& caller, Outputs& out, const std::string& line);

}  // namespace requests
