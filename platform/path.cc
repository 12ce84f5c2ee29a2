#include "platform/path.h"

#include "platform/dos_error.h"

namespace platform {

bool IsHostForm(std::string_view path) { return !path.empty() && path[0] == '/'; }

std::string ToDosForm(std::string_view value) {
  if (!IsHostForm(value)) return std::string(value);
  std::string out = "C:";
  for (char c : value) out += c == '/' ? '\\' : c;
  return out;
}

std::string ResolveHost(std::string_view dosPath, bool forCreate) {
  std::string p(dosPath);
  if (p.size() >= 2 && p[1] == ':') p = p.substr(2);
  for (char& c : p) if (c == '\\') c = '/';
  return p;
}

std::optional<std::string> TryResolveHost(std::string_view dosPath) {
  return ResolveHost(dosPath, false);
}

std::string HostPathForMailer(std::string_view dosPath) { return ResolveHost(dosPath, true); }

std::optional<std::string> DosNameOf(std::string_view hostName) { return std::string(hostName); }

bool IsDosNameChar(unsigned char c) { return c > 32; }

bool DosPatternMatch(std::string_view name, std::string_view pattern) { return true; }

std::string FullDosPath(std::string_view path) { return std::string(path); }

std::pair<std::string, std::string> SplitDirName(std::string_view path) {
  size_t p = path.find_last_of("\\:");
  if (p == std::string_view::npos) return {"", std::string(path)};
  return {std::string(path.substr(0, p + 1)), std::string(path.substr(p + 1))};
}

}  // namespace platform
