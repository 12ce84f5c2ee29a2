// zovcfg: makes SETUP.ZOV, messages.zov, TEMPLATE.ZOV and MESAMIS.ZOV from
// text, and shows them as text.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "formats/field.h"
#include "zovcfg/zovcfg.h"

namespace {

constexpr const char* kUsage =
    "usage: zovcfg make KIND SOURCE.txt OUTPUT\n"
    "       zovcfg show KIND FILE\n"
    "KIND is setup (SETUP.ZOV), messages (messages.zov), template (TEMPLATE.ZOV)\n"
    "or limits (MESAMIS.ZOV).  'show' prints a text that 'make' reads back.\n"
    "       zovcfg show packet FILE.PKT   shows the messages of a type-2 packet\n"
    "An OUTPUT that exists under another case of its name is replaced under that name.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// The file the output replaces: an existing entry of the directory whose
// name differs only in case keeps its spelling, so no second file appears
// beside it (the programs find files case-insensitively).
std::string ExistingSpelling(const std::string& target) {
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  auto upper = [](const std::string& t) { return formats::UpperAscii(t); };
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) return target;
  std::string wanted = upper(name);
  std::vector<std::string> matches;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (upper(e->d_name) == wanted) matches.emplace_back(e->d_name);
    ::closedir(d);
  }
  if (matches.empty()) return target;
  std::sort(matches.begin(), matches.end());  // the one the programs resolve first
  return (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + matches.front();
}

// The bytes of a file; false, with the system's reason, when it cannot be
// read whole (a directory among others).
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  bytes.clear();
  std::vector<uint8_t> block(size_t{64} * 1024);
  for (;;) {
    ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) reason = std::strerror(errno);
    if (n <= 0) {
      ::close(fd);
      return n == 0;
    }
    bytes.insert(bytes.end(), block.begin(), block.begin() + n);
  }
}

// Prints the text of a file; 1 when the file is not of its kind.
int ShowFile(zovcfg::Kind kind, const char* path, const std::vector<uint8_t>& input) {
  zovcfg::Result r = zovcfg::Show(kind, input);
  if (!r.ok) {
    std::fprintf(stderr, "zovcfg: %s: %s\n", path, r.error.c_str());
    return 1;
  }
  std::fwrite(r.text.data(), 1, r.text.size(), stdout);
  return 0;
}

// Writes the bytes beside the target; false (and nothing left) when they
// cannot all be written.
bool WriteTemporary(const std::string& temp, const std::vector<uint8_t>& bytes) {
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (out) return true;
  std::fprintf(stderr, "zovcfg: cannot write %s\n", temp.c_str());
  std::remove(temp.c_str());
  return false;
}

// Puts the written file in the target's place once it is on the disk, so a
// power loss leaves the old file or the new one.
bool PutInPlace(const std::string& temp, const std::string& target) {
  int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (synced && std::rename(temp.c_str(), target.c_str()) == 0) return true;
  std::fprintf(stderr, "zovcfg: cannot put %s in place\n", target.c_str());
  std::remove(temp.c_str());
  return false;
}

// Makes the file from its text source; written beside the target and
// renamed, so a program never reads half a file.
int MakeFile(zovcfg::Kind kind, const char* sourcePath, const std::vector<uint8_t>& input,
             const char* output) {
  zovcfg::Result r = zovcfg::Make(kind, std::string(input.begin(), input.end()));
  if (!r.ok) {
    std::fprintf(stderr, "zovcfg: %s: %s\n", sourcePath, r.error.c_str());
    return 1;
  }
  std::string target = ExistingSpelling(output);
  std::string temp = target + ".zovcfg-tmp";
  if (!WriteTemporary(temp, r.bytes) || !PutInPlace(temp, target)) return 1;
  return 0;
}

}  // namespace

namespace {

int Run(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 4) return Usage();
  const std::string verb = argv[1];
  zovcfg::Kind kind;
  if (!zovcfg::ParseKind(argv[2], kind)) return Usage();
  std::vector<uint8_t> input;
  std::string reason;
  if (!ReadFile(argv[3], input, reason)) {
    std::fprintf(stderr, "zovcfg: cannot read %s: %s\n", argv[3], reason.c_str());
    return 1;
  }
  if (verb == "show" && argc == 4) return ShowFile(kind, argv[3], input);
  if (verb != "make" || argc != 5) return Usage();
  return MakeFile(kind, argv[3], input, argv[4]);
}

}  // namespace

// No failure leaves the program as an exception: it is said on standard
// error like every other refusal.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zovcfg: %s\n", e.what());
  } catch (...) {
    std::fputs("zovcfg: unknown failure\n", stderr);
  }
  return 1;
}
