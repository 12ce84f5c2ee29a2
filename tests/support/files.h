// Whole-file helpers on host paths for fixtures and checks.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

bool FileExists(const std::string& path);
// The whole file; empty when it does not exist.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);
// Creates or replaces the file (parent directories are created).
void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);
void WriteFileText(const std::string& path, std::string_view text);
void AppendFileText(const std::string& path, std::string_view text);
// Sets the modification (and access) time, seconds since 1970.
void SetMtime(const std::string& path, int64_t unixSeconds);
int64_t GetMtime(const std::string& path);
// The names in a directory, sorted; empty when it does not exist.
std::vector<std::string> ListDir(const std::string& path);

}  // namespace testsupport
