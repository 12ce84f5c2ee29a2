// The request list: %-commands, names with passwords, the name checks and
// the search over a small index.
#include <algorithm>

#include "platform/dos_error.h"
#include "requests/names.h"
#include "requests/reqlist.h"
#include "requests/search.h"
#include "requests/session.h"
#include "requests/wildcard.h"
#include "shared/text_routines.h"
#include "support/zovix_fuzz.h"

namespace {

// Runs the input lines through the request parser into one session, then puts the names that
// remain through password splitting, the name check and a search over this fixed in-memory list.
// The list's names are in ascending byte order, '.' before '0', so FILE1.ZIP precedes FILE10.ZIP.
class Index : public requests::FileListSource {
 public:
  Index() {
    for (const char* n :
         {"A.ZIP", "FILE1.ZIP", "FILE10.ZIP", "FILE2.ZIP", "README", "README.TXT", "Z"})
      records_.push_back(formats::FileListRecord::Make(n, 1));
  }
  int32_t Count() override { return static_cast<int32_t>(records_.size()); }
  // Record numbers start at 1, so n = 1 reads element 0; at() throws on a number outside 1 to
  // Count().
  formats::FileListRecord Read(int32_t n) override {
    return records_.at(static_cast<size_t>(n - 1));
  }

 private:
  std::vector<formats::FileListRecord> records_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  requests::RequestSession s;
  for (const std::string& line : zovixfuzz::Lines(zovixfuzz::Text(data, size))) {
    if (line.empty()) break;
    try {
      if (!requests::ApplyRequestLine(s.setup, s.mailer, s.caller, s.node, s.request, s.texts,
                                      s.outputs, line))
        break;
    } catch (const platform::DosError&) {
      // %HELP and %HIT write to the response list, which is not open here.
    }
  }
  if (s.request.count > s.mailer.maxNames) __builtin_trap();
  requests::MovePasswordNamesToFront(s.request);
  Index index;
  // Requested names are numbered from 1, so the loop includes count itself.
  for (int i = 1; i <= s.request.count; ++i) {
    requests::RequestedName& n = s.request.names[i];
    requests::SplitNameAndPassword(n.name, n.password);
    // A result of -1 lets the name through; with anything else it is not searched for.
    if (n.name.empty() || shared::ValidDosFileName(n.name) != -1) continue;
    std::string pattern = n.name, prefix, suffix;
    int16_t wild, exact;
    requests::SplitWildcard(pattern, prefix, suffix, wild, exact);
    // The callback returns true for every match.
    requests::ForEachMatch(
        index, n.name,
        [](int32_t, const formats::FileListRecord&, const std::string&) { return true; });
  }
  requests::RemoveDuplicateNames(s.request.names, s.request.count);
  return 0;
}
