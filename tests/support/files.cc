/*
 * Reads, writes, dates and lists files for the tests, with contents handled in binary so that line
 * ends and NULs pass unchanged. Reading and listing answer a missing path with an empty result,
 * while writing and setting a time throw when the path cannot be opened or changed.
 */
#include "support/files.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

bool FileExists(const std::string& path) {
  // The error_code overload reports a failed look-up as false instead of throwing.
  std::error_code ec;
  return fs::exists(path, ec);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

namespace {
void MakeParent(const std::string& path) {
  // A bare file name has an empty parent, and then there is nothing to create.
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
}
}  // namespace

void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
  MakeParent(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteFileText(const std::string& path, std::string_view text) {
  WriteFileBytes(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void AppendFileText(const std::string& path, std::string_view text) {
  MakeParent(path);
  // Append mode creates a missing file and keeps the content of an existing one.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) throw std::runtime_error("cannot append to " + path);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void SetMtime(const std::string& path, int64_t unixSeconds) {
  struct timeval times[2];
  times[0].tv_sec = static_cast<time_t>(unixSeconds);
  times[0].tv_usec = 0;
  times[1] = times[0];
  if (utimes(path.c_str(), times) != 0) throw std::runtime_error("cannot set the time of " + path);
}

int64_t GetMtime(const std::string& path) {
  struct stat st {};
  // -1 stands for a path that cannot be examined.
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_mtime);
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  // A failed open or step sets ec and ends the loop without throwing. The sort below is needed
  // because directory order is unspecified.
  for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
