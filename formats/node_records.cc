#include "formats/node_records.h"

#include "formats/layout.h"
#include "platform/file.h"

namespace formats {
namespace {

template <class R, class V>
void LimitFields(R& r, V& v) {
  layout::OverRecord<NodeLimitRecord, R, V> over{r, v};
  VisitLimitFields(over);
}

// R is const when Bytes() calls this and plain when Parse does. The offsets are the file format:
// the last area starts at 127 and its 92 bytes end the record at 219.
template <class R, class V>
void StatsFields(R& r, V& f) {
  f(0, r.name, 20);
  f(20, r.address, 25);
  f(45, r.callsToday);
  f(47, r.kbToday);
  f(51, r.minutesToday);
  f(53, r.filesToday);
  f(55, r.callsMonth);
  f(57, r.kbMonth);
  f(61, r.minutesMonth);
  f(63, r.filesMonth);
  f(65, r.callsTotal);
  f(67, r.kbTotal);
  f(71, r.minutesTotal);
  f(73, r.filesTotal);
  f(75, r.firstCallDate, 10);
  f(85, r.ticFlag, 1);
  f(86, r.filesBbsFlag, 1);
  f(87, r.crcFlag, 1);
  f(88, r.ticArea, 12);
  f(100, r.noReportFlag, 1);
  f(101, r.allowance);
  f(103, r.unused103);
  f(105, r.lastCallDay);
  f(107, r.lastCallMonth);
  f(109, r.lastCallDate, 10);
  f(119, r.ticPassword, 8);
  f(127, r.unused127);
}

}  // namespace

NodeLimitRecord NodeLimitRecord::Parse(ByteSpan bytes) {
  NodeLimitRecord r;
  layout::Reader reader{bytes};
  LimitFields(r, reader);
  return r;
}

std::array<uint8_t, NodeLimitRecord::kSize> NodeLimitRecord::Bytes() const {
  std::array<uint8_t, kSize> out{};
  layout::Writer writer{out};
  LimitFields(*this, writer);
  return out;
}

NodeStatsRecord NodeStatsRecord::Parse(ByteSpan bytes) {
  NodeStatsRecord r;
  layout::Reader reader{bytes};
  StatsFields(r, reader);
  return r;
}

std::array<uint8_t, NodeStatsRecord::kSize> NodeStatsRecord::Bytes() const {
  std::array<uint8_t, kSize> out{};
  layout::Writer writer{out};
  StatsFields(*this, writer);
  return out;
}

bool NodeStatsRecord::IsPurged() const {
  // The length test must come first, as a shorter name has no third byte. The casts let 254
  // compare equal where char is signed.
  return name.size() >= 3 && static_cast<uint8_t>(name[0]) == 254 && name[1] == ' ' &&
         static_cast<uint8_t>(name[2]) == 254;
}

void NodeStatsRecord::MarkPurged() { name = std::string("\xFE \xFE") + std::string(17, ' '); }

void NodeStatsRecord::ClearToday() {
  callsToday = 0;
  kbToday = 0;
  minutesToday = 0;
  filesToday = 0;
}

int64_t CallerLockOffset(std::string_view sysop, std::string_view address) {
  constexpr int64_t kCallerLockBase = 0x70000000;
  constexpr int64_t kCallerLockSlots = int64_t{1} << 20;
  constexpr uint32_t kFnvOffset = 2166136261u;
  constexpr uint32_t kFnvPrime = 16777619u;
  // Cutting to the field widths gives an overlong name the same key as its stored form. The line
  // feed keeps "AB" with "C" apart from "A" with "BC".
  std::string key = UpperAscii(CleanCutNul(Fit(sysop, 20))) + "\n" + CleanCutNul(Fit(address, 25));
  uint32_t h = kFnvOffset;
  for (unsigned char c : key) h = (h ^ c) * kFnvPrime;
  // Results run from 0x70000000 to 0x700FFFFF. Two callers that share a slot merely wait for each
  // other.
  return kCallerLockBase + int64_t(h % kCallerLockSlots);
}

void NodeStatsRecord::CountCall() {
  // The sum is formed as int, so 32767 + 1 reaches the clamp as 32768 and does not wrap first.
  callsToday = Clamp16(callsToday + 1);
  callsMonth = Clamp16(callsMonth + 1);
  callsTotal = Clamp16(callsTotal + 1);
}

void NodeStatsRecord::AddKilobytes(int32_t kb, Today today) {
  if (today == Today::Add) kbToday = Clamp32(int64_t{kbToday} + kb);
  kbMonth = Clamp32(int64_t{kbMonth} + kb);
  kbTotal = Clamp32(int64_t{kbTotal} + kb);
}

void NodeStatsRecord::AddCall(const CallUsage& usage, Today today) {
  if (today == Today::Add) {
    CountCall();
    minutesToday = Clamp16(minutesToday + usage.minutes);
    filesToday = Clamp16(filesToday + usage.files);
  }
  // Called in both cases, because AddKilobytes itself decides whether today's counter takes part.
  AddKilobytes(usage.kb, today);
  minutesMonth = Clamp16(minutesMonth + usage.minutes);
  filesMonth = Clamp16(filesMonth + usage.files);
  minutesTotal = Clamp16(minutesTotal + usage.minutes);
  filesTotal = Clamp16(filesTotal + usage.files);
  if (filesToday < 0) filesToday = 0;
  if (kbToday < 0) kbToday = 0;
  if (callsToday < 1) callsToday = 1;
  if (minutesToday < 0) minutesToday = 0;
}

}  // namespace formats
