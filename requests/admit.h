// The admission of one candidate file: protection of its directory, the
// per-name count, limits, description, CRC and TIC file, the copy from
// CD-ROM and the response-list line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/index_records.h"

namespace requests {

struct RequestSession;
struct CallTotals;
struct MailerContext;
struct Caller;
struct RequestedName;

struct Candidate {
  bool magic = false;
  formats::DirectoryRecord directory;  // unless magic
  std::string resultName;              // the matched file name
  std::string magicPath;               // the full path of a magic item
};

enum class AdmitResult {
  Ended,      // the candidate is done (sent or reported)
  Dropped,    // not admitted and not reported (a notice was written before)
  Refused,    // refused; the search goes on (continue after refusal)
  TooMany,    // the per-name maximum is reached; the candidate is not admitted
  EndSearch,  // refused without continue-after-refusal: the search of the names ends
};

// Whether the search of the requested names goes on, or a refusal ended it.
enum class SearchFlow { GoesOn, Ended };

// Whether the path is one of the request's admitted paths (upper case).
bool IsAdmitted(const CallTotals& totals, std::string_view path);
// Whether a text occurs anywhere in the admitted paths.
bool AdmittedPathsContain(const CallTotals& totals, std::string_view text);

// The address test of classes 2 and 3 over the caller's addresses in as many
// slots as own addresses are used.
bool ZoneClassPasses(const MailerContext& mailer, const Caller& caller, int16_t directoryClass,
                     std::string_view text);

// Admits a candidate of the requested name (whose password opens password
// directories): presence, a second request of a file sent in this call,
// directory protection, the per-name count, limits, description, TIC file,
// response-list line.  The requested name itself stays as it is.
AdmitResult AdmitFile(RequestSession& s, const RequestedName& requested, Candidate& c);

}  // namespace requests
