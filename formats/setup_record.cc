#include "formats/setup_record.h"

#include "formats/layout.h"

namespace formats {
namespace {

template <class R, class V>
void Fields(R& r, V& f) {
  f(0, r.taskNumber);
  f(2, r.hitEnabled);
  f(4, r.hitListFile, 78);
  f(82, r.logFile, 80);
  f(162, r.zoneDirList, 80);
  f(242, r.securedZoneDirList, 80);
  f(322, r.trailerFile, 80);
  f(402, r.copyCdFiles);
  f(404, r.workDir, 64);
  for (size_t k = 0; k < SetupRecord::kCdDriveSlots; ++k) f(468 + 2 * k, r.cdDrives[k], 2);
  f(488, r.continueAfterRefusal);
  f(490, r.workDriveKeepFree);
  f(494, r.reserved494);
  f(802, r.securedInboundList, 80);
  f(882, r.inboundList, 80);
  f(962, r.reserved962);
  f(1042, r.magicList, 80);
  f(1122, r.securedMagicList, 80);
  f(1202, r.speedWindowFile, 80);
  f(1282, r.sysopName, 80);
  f(1362, r.systemName, 80);
  f(1442, r.reserved1442);
  f(1454, r.ownAkaCount);
  f(1456, r.keepAliveSeconds);
  f(1458, r.newCallerFilesList);
  f(1460, r.minimumSpeed);
  f(1462, r.callsPerDay);
  f(1464, r.minutesPerCall);
  f(1466, r.minutesPerDay);
  f(1468, r.kbPerCall);
  f(1472, r.kbPerDay);
  f(1476, r.filesPerCall);
  f(1478, r.filesPerDay);
  f(1480, r.securedLinksLimits);
  f(1482, r.comPort);
  f(1484, r.newCallerTic);
  f(1486, r.helpFile, 64);
  f(1550, r.reserved1550);
  f(1610, r.sendHelpToNewCallers);
  f(1612, r.logLevel);
  f(1614, r.sysopCopy);
  f(1616, r.newCallerCrc);
  f(1618, r.offlineMode);
  f(1620, r.holdDir, 64);
  f(1684, r.ageLimitDays);
  f(1686, r.allowanceCheck, 1);
  f(1687, r.allowanceThreshold);
  f(1689, r.allowanceDivisor);
  f(1691, r.reserved1691);
  f(1696, r.timeSlice);
  f(1698, r.maxCost);
  f(1700, r.reserved1700);
}

}  // namespace

SetupRecord::SetupRecord() {
  for (auto& drive : cdDrives) drive = NulField(2);
}

SetupRecord SetupRecord::Parse(ByteSpan bytes) {
  SetupRecord r;
  layout::Reader reader{bytes};
  Fields(r, reader);
  return r;
}

std::array<uint8_t, SetupRecord::kSize> SetupRecord::Bytes() const {
  std::array<uint8_t, kSize> out{};
  layout::Writer writer{out};
  Fields(*this, writer);
  return out;
}

}  // namespace formats
