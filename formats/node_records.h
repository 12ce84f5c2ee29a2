// MESAMIS.ZOV (NodeLimitRecord, 63 bytes) and ALLNODES.ZOV (NodeStatsRecord,
// 219 bytes): random-access files of fixed records without line ends.
//
// Text members hold the field's raw bytes.  A default-constructed record is
// all binary zeros; Bytes() pads a shorter text with blanks and cuts a longer
// one.  The unused areas of NodeStatsRecord are kept as read.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/field.h"
#include "platform/file.h"

namespace formats {

struct NodeLimitRecord {
  static constexpr int32_t kSize = 63;
  static constexpr const char* kSecuredLinksName = "*SECURED *LINKS";

  std::string name = NulField(20);     //  0  20  sysop name or "*SECURED *LINKS"
  std::string address = NulField(23);  // 20  23  zone:net/node[.point]
  int16_t mailFlavour = 0;             // 43  character code of N, H or C
  int16_t callsPerDay = 0;             // 45
  int32_t kbPerCall = 0;               // 47
  int16_t minutesPerCall = 0;          // 51
  int16_t filesPerCall = 0;            // 53
  int32_t kbPerDay = 0;                // 55
  int16_t minutesPerDay = 0;           // 59
  int16_t filesPerDay = 0;             // 61

  static NodeLimitRecord Parse(ByteSpan bytes);
  std::array<uint8_t, kSize> Bytes() const;
};

// The record's field table, written down once for the reader, the writer and
// the configuration tool: visit(offset, name, member) for numbers,
// visit(offset, name, member, width) for texts.
template <class V>
void VisitLimitFields(V& visit) {
  using R = NodeLimitRecord;
  visit(0, "name", &R::name, 20);
  visit(20, "address", &R::address, 23);
  visit(43, "mailFlavour", &R::mailFlavour);
  visit(45, "callsPerDay", &R::callsPerDay);
  visit(47, "kbPerCall", &R::kbPerCall);
  visit(51, "minutesPerCall", &R::minutesPerCall);
  visit(53, "filesPerCall", &R::filesPerCall);
  visit(55, "kbPerDay", &R::kbPerDay);
  visit(59, "minutesPerDay", &R::minutesPerDay);
  visit(61, "filesPerDay", &R::filesPerDay);
}

// What one call used: kilobytes, minutes and files sent.
struct CallUsage {
  int32_t kb = 0;
  int16_t minutes = 0;
  int16_t files = 0;
};

struct NodeStatsRecord {
  static constexpr int32_t kSize = 219;
  static constexpr size_t kAddressAt = 20, kAddressWidth = 25;  // the address field

  std::string name = NulField(20);           //   0  20  (254, 32, 254 marks a purged record)
  std::string address = NulField(25);        //  20  25
  int16_t callsToday = 0;                    //  45
  int32_t kbToday = 0;                       //  47
  int16_t minutesToday = 0;                  //  51
  int16_t filesToday = 0;                    //  53
  int16_t callsMonth = 0;                    //  55
  int32_t kbMonth = 0;                       //  57
  int16_t minutesMonth = 0;                  //  61
  int16_t filesMonth = 0;                    //  63
  int16_t callsTotal = 0;                    //  65
  int32_t kbTotal = 0;                       //  67
  int16_t minutesTotal = 0;                  //  71
  int16_t filesTotal = 0;                    //  73
  std::string firstCallDate = NulField(10);  //  75  10  MM-DD-YYYY
  std::string ticFlag = NulField(1);         //  85  1   "Y": wants TIC files
  std::string filesBbsFlag = NulField(1);    //  86  1   "Y": wants the FILES.BBS list
  std::string crcFlag = NulField(1);         //  87  1   "Y": wants CRC-32 values
  std::string ticArea = NulField(12);        //  88  12
  std::string noReportFlag = NulField(1);    // 100  1   "Y" / "N"
  int16_t allowance = 0;                     // 101
  std::array<uint8_t, 2> unused103{};        // 103
  int16_t lastCallDay = 0;                   // 105  day of the month
  int16_t lastCallMonth = 0;                 // 107
  std::string lastCallDate = NulField(10);   // 109  10  MM-DD-YYYY
  std::string ticPassword = NulField(8);     // 119  8   empty is stored as "NOPW"
  std::array<uint8_t, 92> unused127{};       // 127

  static NodeStatsRecord Parse(ByteSpan bytes);
  std::array<uint8_t, kSize> Bytes() const;

  // The name field starts with the purge mark 254, 32, 254.
  bool IsPurged() const;
  // The name becomes the purge mark followed by blanks; the counters stay.
  void MarkPurged();
  // Today's calls, kilobytes, minutes and files back to 0 (a new day).
  void ClearToday();

  // One more call today, this month and in total.
  void CountCall();
  // Whether today's counters already hold the call: a record in memory
  // counts the call when it is read and books what is sent as it goes.
  enum class Today { Add, AlreadyCounted };
  // Adds kilobytes to the month's and the total counters, and with
  // Today::Add to today's as well; every sum stops at the field's limits.
  void AddKilobytes(int32_t kb, Today today);
  // Adds a call with its usage to the month and total counters, and with
  // Today::Add to today's counters as well (the call counted, the usage
  // added); then keeps today's counters in range: no count below zero, and
  // at least this one call.  Every sum stops at the field's limits.
  void AddCall(const CallUsage& usage, Today today);
};

// The byte of ALLNODES.ZOV that a program holds locked from reading a
// caller's record to writing it back, so that two programs (or two calls)
// updating one caller see each other's counts: one of 2^20 bytes below the
// write-back lock, chosen by a hash of the sysop name and the address as the
// record holds them (cut to 20 and 25, cleaned, the name without regard to
// case).
int64_t CallerLockOffset(std::string_view sysop, std::string_view address);

// Holds the lock that keeps the programs' read-modify-write of caller
// records in ALLNODES.ZOV apart: from the reading of a record to its write
// back, no other program changes a record or appends one.  The lock covers
// one byte far beyond any record, so it never blocks a plain read.  Waits
// until granted; released when the guard goes away.
class NodeStatsLock : public platform::RegionLock {
 public:
  static constexpr int64_t kOffset = 0x7FFFFF00;

  explicit NodeStatsLock(platform::File& allNodes) : RegionLock(allNodes, kOffset, 1) {}
};

}  // namespace formats
