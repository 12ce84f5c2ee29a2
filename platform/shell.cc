#include "platform/shell.h"

#include <string>

#include "platform/testing.h"

namespace platform {

bool ShellAvailable() { return true; }
void DirCommand(std::string_view dirSpec, std::string_view redirectFile) {}
std::string RootListing(char drive) { return {}; }
bool CopyCommand(std::string_view src, std::string_view dst) { return false; }

namespace testing {
void FailNext(Op op, int16_t error) {}
void SetShellAvailable(bool available) {}
}  // namespace testing

}  // namespace platform
