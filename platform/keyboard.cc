#include "platform/keyboard.h"

#include "platform/testing.h"

namespace platform {

int GetKey() { return kKeyEnter; }
bool KeyWaiting() { return false; }
int InKey() { return 0; }
void FlushKeys() {}

namespace testing {
void PushKeys(std::string_view) {}
}  // namespace testing

}  // namespace platform
