// SETUP.ZOV: one 1880-byte record per task, written by the configuration
// editor and only read by the programs.
//
// Text members hold the field's raw bytes (blank or NUL padded, exactly as
// read); each program cleans the value itself (CleanBlankNul / CleanCutNul in
// field.h).  A default-constructed record is all binary zeros.  When a writer
// puts a shorter text into a member, Bytes() pads it with blanks and cuts a
// longer one.  Reserved areas are kept as read, so an unchanged record gives
// back its bytes exactly.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "formats/field.h"

namespace formats {

struct SetupRecord {
  static constexpr int32_t kSize = 1880;
  static constexpr int kCdDriveSlots = 10;
  static constexpr size_t kCdDriveWidth = 2;

  int16_t taskNumber = 0;
  int16_t hitEnabled = 0;  // %HIT enabled
  std::string hitListFile;
  std::string logFile;
  std::string zoneDirList;         // zone-specific directory list
  std::string securedZoneDirList;  // secured zone-specific list
  std::string trailerFile;         // report trailer
  int16_t copyCdFiles = 0;         // copy CD-ROM files before sending
  std::string workDir;
  std::array<std::string, kCdDriveSlots> cdDrives;  // each "E:" or blank
  int16_t continueAfterRefusal = 0;
  int32_t workDriveKeepFree = 0;  // bytes to keep free
  std::array<uint8_t, 308> reserved494{};
  std::string securedInboundList;
  std::string inboundList;  // unsecured inbound list
  std::array<uint8_t, 80> reserved962{};
  std::string magicList;
  std::string securedMagicList;
  std::string speedWindowFile;
  std::string sysopName;
  std::string systemName;
  std::array<uint8_t, 12> reserved1442{};
  int16_t ownAkaCount = 0;  // 0 counts as 1
  int16_t keepAliveSeconds = 0;
  int16_t newCallerFilesList = 0;  // new callers get the FILES.BBS list
  int16_t minimumSpeed = 0;        // bits per second
  int16_t callsPerDay = 0;
  int16_t minutesPerCall = 0;
  int16_t minutesPerDay = 0;
  int32_t kbPerCall = 0;
  int32_t kbPerDay = 0;
  int16_t filesPerCall = 0;
  int16_t filesPerDay = 0;
  int16_t securedLinksLimits = 0;  // 1: secured sessions take "*SECURED *LINKS"
  int16_t comPort = 0;
  int16_t newCallerTic = 0;
  std::string helpFile;
  std::array<uint8_t, 60> reserved1550{};
  int16_t sendHelpToNewCallers = 0;  // 1: send
  int16_t logLevel = 0;
  int16_t sysopCopy = 0;
  int16_t newCallerCrc = 0;
  int16_t offlineMode = 0;  // 0 off, 1 queue, 2 queue + volume lists
  std::string holdDir;
  int16_t ageLimitDays = 0;
  std::string allowanceCheck;      // "Y": on
  int16_t allowanceThreshold = 0;  // kilobytes
  int16_t allowanceDivisor = 0;    // 0 counts as 30000
  std::array<uint8_t, 5> reserved1691{};
  int16_t timeSlice = 0;  // > 0: release under a multitasker
  int16_t maxCost = 0;    // @MAXCOST@
  std::array<uint8_t, 180> reserved1700{};

  // Every field binary zeros, texts at their full width.
  SetupRecord();

  // Reads a record from its bytes; a short buffer reads as zeros beyond its end.
  static SetupRecord Parse(ByteSpan bytes);
  std::array<uint8_t, kSize> Bytes() const;
};

// The record's field table, written down once for the reader, the writer and
// the configuration tool: visit(offset, name, member) for numbers and reserved
// areas, visit(offset, name, member, width) for texts.  The CD-ROM slots come
// as one entry "cdDrives" (kCdDriveSlots texts of kCdDriveWidth each).
template <class V>
void VisitSetupFields(V& visit) {
  using R = SetupRecord;
  visit(0, "taskNumber", &R::taskNumber);
  visit(2, "hitEnabled", &R::hitEnabled);
  visit(4, "hitListFile", &R::hitListFile, 78);
  visit(82, "logFile", &R::logFile, 80);
  visit(162, "zoneDirList", &R::zoneDirList, 80);
  visit(242, "securedZoneDirList", &R::securedZoneDirList, 80);
  visit(322, "trailerFile", &R::trailerFile, 80);
  visit(402, "copyCdFiles", &R::copyCdFiles);
  visit(404, "workDir", &R::workDir, 64);
  visit(468, "cdDrives", &R::cdDrives, R::kCdDriveWidth);
  visit(488, "continueAfterRefusal", &R::continueAfterRefusal);
  visit(490, "workDriveKeepFree", &R::workDriveKeepFree);
  visit(494, "reserved494", &R::reserved494);
  visit(802, "securedInboundList", &R::securedInboundList, 80);
  visit(882, "inboundList", &R::inboundList, 80);
  visit(962, "reserved962", &R::reserved962);
  visit(1042, "magicList", &R::magicList, 80);
  visit(1122, "securedMagicList", &R::securedMagicList, 80);
  visit(1202, "speedWindowFile", &R::speedWindowFile, 80);
  visit(1282, "sysopName", &R::sysopName, 80);
  visit(1362, "systemName", &R::systemName, 80);
  visit(1442, "reserved1442", &R::reserved1442);
  visit(1454, "ownAkaCount", &R::ownAkaCount);
  visit(1456, "keepAliveSeconds", &R::keepAliveSeconds);
  visit(1458, "newCallerFilesList", &R::newCallerFilesList);
  visit(1460, "minimumSpeed", &R::minimumSpeed);
  visit(1462, "callsPerDay", &R::callsPerDay);
  visit(1464, "minutesPerCall", &R::minutesPerCall);
  visit(1466, "minutesPerDay", &R::minutesPerDay);
  visit(1468, "kbPerCall", &R::kbPerCall);
  visit(1472, "kbPerDay", &R::kbPerDay);
  visit(1476, "filesPerCall", &R::filesPerCall);
  visit(1478, "filesPerDay", &R::filesPerDay);
  visit(1480, "securedLinksLimits", &R::securedLinksLimits);
  visit(1482, "comPort", &R::comPort);
  visit(1484, "newCallerTic", &R::newCallerTic);
  visit(1486, "helpFile", &R::helpFile, 64);
  visit(1550, "reserved1550", &R::reserved1550);
  visit(1610, "sendHelpToNewCallers", &R::sendHelpToNewCallers);
  visit(1612, "logLevel", &R::logLevel);
  visit(1614, "sysopCopy", &R::sysopCopy);
  visit(1616, "newCallerCrc", &R::newCallerCrc);
  visit(1618, "offlineMode", &R::offlineMode);
  visit(1620, "holdDir", &R::holdDir, 64);
  visit(1684, "ageLimitDays", &R::ageLimitDays);
  visit(1686, "allowanceCheck", &R::allowanceCheck, 1);
  visit(1687, "allowanceThreshold", &R::allowanceThreshold);
  visit(1689, "allowanceDivisor", &R::allowanceDivisor);
  visit(1691, "reserved1691", &R::reserved1691);
  visit(1696, "timeSlice", &R::timeSlice);
  visit(1698, "maxCost", &R::maxCost);
  visit(1700, "reserved1700", &R::reserved1700);
}

// Reads record n (1-based) of a SETUP.ZOV into bytes, zeros past the file's
// end, the way a random-record read does.
using SetupRecordReader = std::function<void(int32_t n, MutableByteSpan bytes)>;

// The first of the count records that read gives whose task number is task;
// none when no record holds the task.
std::optional<SetupRecord> FindTaskRecord(int32_t count, int16_t task,
                                          const SetupRecordReader& read);

}  // namespace formats
