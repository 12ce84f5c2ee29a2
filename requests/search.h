// The index search: each requested name is looked up in a sorted file list
// (FILES.ZOV or a volume's CD_VOL list) by bisection, and every file whose
// name matches it by DOS wildcard rules goes to the admission.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/index_records.h"
#include "requests/admit.h"

namespace requests {

struct RequestSession;

// The records of a sorted file list, read by number (1-based).
class FileListSource {
 public:
  virtual ~FileListSource() = default;
  // Records that can be searched: the list's records without the closing
  // all-zero record.
  virtual int32_t Count() = 0;
  virtual formats::FileListRecord Read(int32_t number) = 0;
  // The record's 16 bytes, for walks that look at every record.
  virtual std::array<uint8_t, formats::FileListRecord::kSize> Bytes(int32_t number) {
    return Read(number).Bytes();
  }
};

// The first record whose name begins with the prefix or sorts after it
// (Count() + 1 when none): a bisection over the 12 name bytes compared as
// unsigned bytes.  Every probe removes at least one record from the range,
// so it ends for every input, sorted or not.
int32_t FirstRecordFrom(FileListSource& source, std::string_view prefix);

// Whether a record's 12 name bytes begin with the prefix.
bool RecordStartsWith(const formats::FileListRecord& record, std::string_view prefix);

// Calls `hit` for every record, in index order, whose name matches the
// requested name (upper case, "?" and "*" as wildcards); stops when `hit`
// returns false.  Records of directory number 0 or below and empty names are
// skipped.
void ForEachMatch(FileListSource& source, std::string_view requested,
                  const std::function<bool(int32_t number, const formats::FileListRecord&,
                                           const std::string& name)>& hit);

// The matches of several patterns that begin with a wildcard (and so have to
// look at every record of the list), found in one walk over the list.
class LeadingWildcardMatches {
 public:
  // Walks the list once for the patterns (requested names in upper case);
  // keeps at most `keep` record numbers per pattern.
  void Scan(FileListSource& source, const std::vector<std::string>& patterns, size_t keep = 4096);
  bool Holds(std::string_view pattern) const { return found_.count(std::string(pattern)) != 0; }
  // ForEachMatch for a pattern that Scan walked for: the kept records first,
  // then, when more were left out, the records after the last one kept; for
  // any other pattern the plain ForEachMatch.
  void ForEachMatch(FileListSource& source, std::string_view pattern,
                    const std::function<bool(int32_t, const formats::FileListRecord&,
                                             const std::string&)>& hit) const;

 private:
  struct Found {
    std::vector<int32_t> records;
    int32_t resumeAt = 0;  // 0: every match is in records
  };
  std::map<std::string, Found> found_;
};

// Whether a requested name has no literal beginning, so that its search
// walks the whole list.
bool WalksWholeList(std::string_view requested);

// The search step over the requested names in the index the run's
// IndexSearch names (its path and dirListPath); its pass is 0 for FILES.ZOV,
// 1 for a volume.  Ended when a refusal ends the search of the names.
SearchFlow SearchIndex(RequestSession& s);

}  // namespace requests
