// zovcfg: makes SETUP.ZOV, messages.zov, TEMPLATE.ZOV and MESAMIS.ZOV from
// text, and shows them as text.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/zovcfg.h"

namespace {

int Usage() {
  std::fputs(
      "usage: zovcfg make KIND SOURCE.txt OUTPUT\n"
      "       zovcfg show KIND FILE\n"
      "KIND is setup (SETUP.ZOV), messages (messages.zov), template (TEMPLATE.ZOV)\n"
      "or limits (MESAMIS.ZOV).  'show' prints a text that 'make' reads back.\n"
      "       zovcfg show packet FILE.PKT   shows the messages of a type-2 packet\n",
      stderr);
  return 2;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string verb = argv[1];
  tools::Kind kind;
  if (!tools::ParseKind(argv[2], kind)) return Usage();
  std::vector<uint8_t> input;
  if (!ReadFile(argv[3], input)) {
    std::fprintf(stderr, "zovcfg: cannot read %s\n", argv[3]);
    return 1;
  }
  if (verb == "show" && argc == 4) {
    tools::Result r = tools::Show(kind, input);
    if (!r.ok) {
      std::fprintf(stderr, "zovcfg: %s: %s\n", argv[3], r.error.c_str());
      return 1;
    }
    std::fwrite(r.text.data(), 1, r.text.size(), stdout);
    return 0;
  }
  if (verb != "make" || argc != 5) return Usage();
  tools::Result r = tools::Make(kind, std::string(input.begin(), input.end()));
  if (!r.ok) {
    std::fprintf(stderr, "zovcfg: %s: %s\n", argv[3], r.error.c_str());
    return 1;
  }
  // Written beside the target and renamed, so a program never reads half a file.
  std::string target = argv[4];
  std::string temp = target + ".zovcfg-tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "zovcfg: cannot write %s\n", temp.c_str());
      std::remove(temp.c_str());
      return 1;
    }
  }
  // On the disk before it takes the target's place: a power loss leaves the
  // old file or the new one.
  int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced || std::rename(temp.c_str(), target.c_str()) != 0) {
    std::fprintf(stderr, "zovcfg: cannot put %s in place\n", target.c_str());
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
