// The mailer's password request list (59-byte entries): each entry gives a
// directory and a password, or is left out; never a crash.  The verifier's
// hash itself is libsodium's and is not part of what is fuzzed here.
#include <cstddef>
#include <cstdint>
#include <span>

#include "indexer/directory_lists.h"
#include "support/zovindex_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testsupport::ZovindexScratch scratch;
  std::span<const uint8_t> bytes(data, size);
  for (size_t at = 0; at < size; at += indexer::kPasswordEntrySize) {
    std::span<const uint8_t> entry =
        bytes.subspan(at, std::min(indexer::kPasswordEntrySize, size - at));
    indexer::PasswordEntry parsed = indexer::ParsePasswordEntry(entry);
    if (!parsed.usable) continue;
    if (parsed.text.size() > 41 || parsed.password.size() > 18) __builtin_trap();
    try {
      std::optional<std::string> path = indexer::PasswordEntryPath(parsed.text);
      if (path && path->empty()) __builtin_trap();
    } catch (const platform::DosError&) {
    }
  }
  return 0;
}
