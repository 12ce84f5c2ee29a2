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
#include <span>
#include <string>

#include "formats/field.h"

namespace formats {

struct SetupRecord {
  static constexpr int32_t kSize = 1880;
  static constexpr int kCdDriveSlots = 10;

  int16_t taskNumber = 0;                        //    0
  int16_t hitEnabled = 0;                        //    2  %HIT enabled
  std::string hitListFile = NulField(78);        //    4  78
  std::string logFile = NulField(80);            //   82  80
  std::string zoneDirList = NulField(80);        //  162  80  zone-specific directory list
  std::string securedZoneDirList = NulField(80); //  242  80  secured zone-specific list
  std::string trailerFile = NulField(80);        //  322  80  report trailer
  int16_t copyCdFiles = 0;                       //  402  copy CD-ROM files before sending
  std::string workDir = NulField(64);            //  404  64
  std::array<std::string, kCdDriveSlots> cdDrives;  // 468 + 2k, each 2 ("E:")
  int16_t continueAfterRefusal = 0;              //  488
  int32_t workDriveKeepFree = 0;                 //  490  bytes to keep free
  std::array<uint8_t, 308> reserved494{};        //  494
  std::string securedInboundList = NulField(80); //  802  80
  std::string inboundList = NulField(80);        //  882  80  unsecured inbound list
  std::array<uint8_t, 80> reserved962{};         //  962
  std::string magicList = NulField(80);          // 1042  80
  std::string securedMagicList = NulField(80);   // 1122  80
  std::string speedWindowFile = NulField(80);    // 1202  80
  std::string sysopName = NulField(80);          // 1282  80
  std::string systemName = NulField(80);         // 1362  80
  std::array<uint8_t, 12> reserved1442{};        // 1442
  int16_t ownAkaCount = 0;                       // 1454  0 counts as 1
  int16_t keepAliveSeconds = 0;                  // 1456
  int16_t newCallerFilesList = 0;                // 1458  new callers get the FILES.BBS list
  int16_t minimumSpeed = 0;                      // 1460  bits per second
  int16_t callsPerDay = 0;                       // 1462
  int16_t minutesPerCall = 0;                    // 1464
  int16_t minutesPerDay = 0;                     // 1466
  int32_t kbPerCall = 0;                         // 1468
  int32_t kbPerDay = 0;                          // 1472
  int16_t filesPerCall = 0;                      // 1476
  int16_t filesPerDay = 0;                       // 1478
  int16_t securedLinksLimits = 0;                // 1480  1: secured sessions take "*SECURED *LINKS"
  int16_t comPort = 0;                           // 1482
  int16_t newCallerTic = 0;                      // 1484
  std::string helpFile = NulField(64);           // 1486  64
  std::array<uint8_t, 60> reserved1550{};        // 1550
  int16_t sendHelpToNewCallers = 0;              // 1610  1: send
  int16_t logLevel = 0;                          // 1612
  int16_t sysopCopy = 0;                         // 1614
  int16_t newCallerCrc = 0;                      // 1616
  int16_t offlineMode = 0;                       // 1618  0 off, 1 queue, 2 queue + volume lists
  std::string holdDir = NulField(64);            // 1620  64
  int16_t ageLimitDays = 0;                      // 1684
  std::string allowanceCheck = NulField(1);      // 1686  1  "Y": on
  int16_t allowanceThreshold = 0;                // 1687  kilobytes
  int16_t allowanceDivisor = 0;                  // 1689  0 counts as 30000
  std::array<uint8_t, 5> reserved1691{};         // 1691
  int16_t timeSlice = 0;                         // 1696  > 0: release under a multitasker
  int16_t maxCost = 0;                           // 1698  @MAXCOST@
  std::array<uint8_t, 180> reserved1700{};       // 1700

  SetupRecord();

  // Reads a record from its bytes; a short buffer reads as zeros beyond its end.
  static SetupRecord Parse(ByteSpan bytes);
  std::array<uint8_t, kSize> Bytes() const;
};

}  // namespace formats
