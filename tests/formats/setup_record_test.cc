/*
 * Checks the 1880-byte setup record against an image laid out by offset. The image goes through
 * Parse and Bytes, whole or with single fields changed, and must come back with its reserved areas
 * and text padding intact. Other tests cover NUL-filled and short input, overlong texts, the
 * builder used for test fixtures and the field table that describes the layout. The last one
 * drives the search for a task's record through a reader that notes which records are asked for.
 */
#include "formats/setup_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "formats/field.h"
#include "support/fixtures.h"
#include "support/hexdiff.h"
#include "test_bytes.h"

namespace formats {
namespace {

using formats_test::Image;

// A full record laid out by hand: every field set, reserved areas filled
// with patterns, texts mixed blank- and NUL-padded.
Image HandMadeSetup() {
  Image img(1880);
  img.At(0, {0x03, 0x00});  // task 3
  img.At(2, {0x01, 0x00});  // %HIT on
  // Fill has to come before Text, or the blanks would wipe out the name. The field takes bytes
  // 4..81, two fewer than the 80-byte names that follow.
  img.Fill(4, 78, ' ').Text(4, "C:\\ZOV\\HITS.TXT");
  img.Text(82, "C:\\ZOV\\ZOVIX.LOG");  // NUL-padded
  img.Fill(162, 80, ' ').Text(162, "ZONES.LST");
  img.Fill(242, 80, ' ').Text(242, "SZONES.LST");
  img.Text(322, "TRAILER.TXT");
  img.At(402, {0x01, 0x00});
  img.Fill(404, 64, ' ').Text(404, "D:\\WORK");
  // Each slot is two bytes wide, so slot n starts at 468 + 2 * (n - 1), which puts slot 10 at 486.
  img.Text(468, "E:").Text(470, "F:").Text(486, "N:");  // slots 1, 2 and 10
  img.At(488, {0x01, 0x00});
  img.At(490, {0x78, 0x56, 0x34, 0x12});
  // Each reserved area gets its own pattern, so bytes that are lost or moved show up in the
  // comparison. This one ends at 494 + 308 = 802, where the next field starts.
  img.Fill(494, 308, 0xA5);
  img.Text(802, "SECINB.LST");
  img.Text(882, "INB.LST");
  img.Fill(962, 80, 0x5A);
  img.Text(1042, "MAGIC.LST");
  img.Text(1122, "SMAGIC.LST");
  img.Text(1202, "SPEED.ZOV");
  img.Fill(1282, 80, ' ').Text(1282, "Joe Sysop");
  img.Text(1362, "The Board");
  img.Fill(1442, 12, 0x11);
  img.At(1454, {0x02, 0x00});
  img.At(1456, {0x1E, 0x00});  // 30 s
  img.At(1458, {0x01, 0x00});
  img.At(1460, {0x60, 0x09});  // 2400
  img.At(1462, {0x05, 0x00});
  img.At(1464, {0x0A, 0x00});
  img.At(1466, {0x3C, 0x00});
  // Low byte first this is 0x00011170 = 70000, too large for 16 bits, so it shows that all four
  // bytes are read.
  img.At(1468, {0x70, 0x11, 0x01, 0x00});  // 70000 kB per call
  img.At(1472, {0xA0, 0x86, 0x01, 0x00});  // 100000 kB per day
  img.At(1476, {0x07, 0x00});
  img.At(1478, {0x14, 0x00});
  img.At(1480, {0x01, 0x00});
  img.At(1482, {0x02, 0x00});
  img.At(1484, {0x01, 0x00});
  img.Fill(1486, 64, ' ').Text(1486, "C:\\ZOV\\HELP.TXT");
  img.Fill(1550, 60, 0x22);
  img.At(1610, {0x01, 0x00});
  img.At(1612, {0x02, 0x00});
  img.At(1614, {0x01, 0x00});
  img.At(1616, {0x01, 0x00});
  img.At(1618, {0x02, 0x00});
  img.Text(1620, "C:\\HOLD");
  img.At(1684, {0x0E, 0x00});
  img.Text(1686, "Y");
  // The one-byte text at 1686 pushes the numbers behind it to odd offsets; the layout has no
  // alignment padding.
  img.At(1687, {0xF4, 0x01});  // 500, at an odd offset
  img.At(1689, {0x30, 0x75});  // 30000
  img.Fill(1691, 5, 0x33);
  img.At(1696, {0x01, 0x00});
  img.At(1698, {0xFF, 0xFF});  // -1
  img.Fill(1700, 180, 0x44);
  return img;
}

TEST(SetupRecord, ReadsEveryFieldAtItsOffset) {
  Image img = HandMadeSetup();
  SetupRecord r = SetupRecord::Parse(img.b);
  EXPECT_EQ(r.taskNumber, 3);
  EXPECT_EQ(r.hitEnabled, 1);
  EXPECT_EQ(CleanBlankNul(r.hitListFile), "C:\\ZOV\\HITS.TXT");
  // Parse keeps a text at its full stored width, padding included, which is why the texts are
  // cleaned before they are compared.
  EXPECT_EQ(r.hitListFile.size(), 78u);
  EXPECT_EQ(CleanCutNul(r.logFile), "C:\\ZOV\\ZOVIX.LOG");
  EXPECT_EQ(r.logFile.size(), 80u);
  EXPECT_EQ(CleanBlankNul(r.zoneDirList), "ZONES.LST");
  EXPECT_EQ(CleanBlankNul(r.securedZoneDirList), "SZONES.LST");
  EXPECT_EQ(CleanBlankNul(r.trailerFile), "TRAILER.TXT");
  EXPECT_EQ(r.copyCdFiles, 1);
  EXPECT_EQ(CleanBlankNul(r.workDir), "D:\\WORK");
  EXPECT_EQ(r.cdDrives[0], "E:");
  EXPECT_EQ(r.cdDrives[1], "F:");
  // An unused slot reads as two NULs, not as an empty string. Index 2 is slot 3, which the image
  // leaves unset.
  EXPECT_EQ(r.cdDrives[2], std::string(2, '\0'));
  EXPECT_EQ(r.cdDrives[9], "N:");
  EXPECT_EQ(r.continueAfterRefusal, 1);
  EXPECT_EQ(r.workDriveKeepFree, 0x12345678);
  EXPECT_EQ(r.reserved494[0], 0xA5);
  EXPECT_EQ(r.reserved494[307], 0xA5);
  EXPECT_EQ(CleanBlankNul(r.securedInboundList), "SECINB.LST");
  EXPECT_EQ(CleanBlankNul(r.inboundList), "INB.LST");
  EXPECT_EQ(CleanBlankNul(r.magicList), "MAGIC.LST");
  EXPECT_EQ(CleanBlankNul(r.securedMagicList), "SMAGIC.LST");
  EXPECT_EQ(CleanBlankNul(r.speedWindowFile), "SPEED.ZOV");
  EXPECT_EQ(CleanBlankNul(r.sysopName), "Joe Sysop");
  EXPECT_EQ(CleanBlankNul(r.systemName), "The Board");
  EXPECT_EQ(r.ownAkaCount, 2);
  EXPECT_EQ(r.keepAliveSeconds, 30);
  EXPECT_EQ(r.newCallerFilesList, 1);
  EXPECT_EQ(r.minimumSpeed, 2400);
  EXPECT_EQ(r.callsPerDay, 5);
  EXPECT_EQ(r.minutesPerCall, 10);
  EXPECT_EQ(r.minutesPerDay, 60);
  EXPECT_EQ(r.kbPerCall, 70000);
  EXPECT_EQ(r.kbPerDay, 100000);
  EXPECT_EQ(r.filesPerCall, 7);
  EXPECT_EQ(r.filesPerDay, 20);
  EXPECT_EQ(r.securedLinksLimits, 1);
  EXPECT_EQ(r.comPort, 2);
  EXPECT_EQ(r.newCallerTic, 1);
  EXPECT_EQ(CleanBlankNul(r.helpFile), "C:\\ZOV\\HELP.TXT");
  EXPECT_EQ(r.sendHelpToNewCallers, 1);
  EXPECT_EQ(r.logLevel, 2);
  EXPECT_EQ(r.sysopCopy, 1);
  EXPECT_EQ(r.newCallerCrc, 1);
  EXPECT_EQ(r.offlineMode, 2);
  EXPECT_EQ(CleanBlankNul(r.holdDir), "C:\\HOLD");
  EXPECT_EQ(r.ageLimitDays, 14);
  EXPECT_EQ(r.allowanceCheck, "Y");
  EXPECT_EQ(r.allowanceThreshold, 500);
  EXPECT_EQ(r.allowanceDivisor, 30000);
  EXPECT_EQ(r.timeSlice, 1);
  EXPECT_EQ(r.maxCost, -1);
  EXPECT_EQ(r.reserved1700[179], 0x44);
}

// Texts padded with blanks and texts padded with NULs both occur in the image, so Bytes must write
// back the padding that was read and not settle on one kind.
TEST(SetupRecord, RoundTripIsByteExactIncludingReservedBytes) {
  Image img = HandMadeSetup();
  auto bytes = SetupRecord::Parse(img.b).Bytes();
  EXPECT_TRUE(testsupport::SameBytes(img.b, bytes));
}

TEST(SetupRecord, ChangingOneFieldKeepsTheReservedBytes) {
  Image img = HandMadeSetup();
  SetupRecord r = SetupRecord::Parse(img.b);
  r.offlineMode = 1;
  r.sysopName = "Ann";  // shorter text: blank-padded
  Image expected = img;
  expected.At(1618, {0x01, 0x00});
  // The blanks must go in first: writing Ann straight over the old name would leave "Ann Sysop".
  expected.Fill(1282, 80, ' ').Text(1282, "Ann");
  EXPECT_TRUE(testsupport::SameBytes(expected.b, r.Bytes()));
}

TEST(SetupRecord, NulFilledTextFieldsReadAsEmpty) {
  Image img(1880);
  img.At(0, {0x01, 0x00});
  SetupRecord r = SetupRecord::Parse(img.b);
  for (const std::string* field :
       {&r.hitListFile, &r.logFile, &r.zoneDirList, &r.securedZoneDirList, &r.trailerFile,
        &r.workDir, &r.securedInboundList, &r.inboundList, &r.magicList, &r.securedMagicList,
        &r.speedWindowFile, &r.sysopName, &r.systemName, &r.helpFile, &r.holdDir, &r.allowanceCheck,
        &r.cdDrives[0], &r.cdDrives[9]}) {
    // Both cleaning rules have to agree on an all-NUL field: one turns the NULs into blanks and
    // trims them, the other cuts at the first byte.
    EXPECT_EQ(CleanBlankNul(*field), "");
    EXPECT_EQ(CleanCutNul(*field), "");
  }
}

TEST(SetupRecord, DefaultRecordIsAllZeroAndShortBufferReadsAsZero) {
  SetupRecord r;
  auto bytes = r.Bytes();
  for (uint8_t b : bytes) ASSERT_EQ(b, 0);
  // A record that runs past the end of the file: the missing bytes are zero.
  Image partial(500);
  // 500 bytes end inside the reserved area at 494. The log file at 82 is complete, while the hold
  // directory at 1620 and the time slice at 1696 lie beyond the end and read as zero bytes.
  partial.At(0, {0x04, 0x00}).Text(82, "LOG.TXT");
  SetupRecord p = SetupRecord::Parse(partial.b);
  EXPECT_EQ(p.taskNumber, 4);
  EXPECT_EQ(CleanCutNul(p.logFile), "LOG.TXT");
  EXPECT_EQ(p.timeSlice, 0);
  EXPECT_EQ(CleanBlankNul(p.holdDir), "");
}

TEST(SetupRecord, LongTextsAreCutToTheirWidth) {
  SetupRecord r;
  // Seven characters go into a two-byte slot; anything past "E:" would spill into slot 2 at 470.
  r.cdDrives[0] = "E:\\LONG";
  r.logFile = std::string(100, 'L');
  auto bytes = r.Bytes();
  EXPECT_EQ(bytes[468], 'E');
  EXPECT_EQ(bytes[469], ':');
  EXPECT_EQ(bytes[470], 0);  // slot 2 untouched
  // The log file takes bytes 82..161, so 161 is its last byte and 162 already belongs to the zone
  // list.
  EXPECT_EQ(bytes[161], 'L');
  EXPECT_EQ(bytes[162], 0);  // the zone list is not overwritten
}

TEST(SetupZovBuilder, WritesTextsPaddedAsAsked) {
  auto blank = testsupport::SetupZovBuilder(2).LogFile("A.LOG").CdDrive(0, "E:").Bytes();
  EXPECT_EQ(blank[0], 2);
  EXPECT_EQ(blank[82], 'A');
  // "A.LOG" takes bytes 82..86, so 87 is the first padding byte: a blank by default, a NUL when
  // the builder is given one.
  EXPECT_EQ(blank[87], ' ');
  EXPECT_EQ(blank[161], ' ');
  EXPECT_EQ(blank[468], 'E');
  EXPECT_EQ(blank[162], 0);  // fields not set stay zero
  auto nul = testsupport::SetupZovBuilder(2, '\0').LogFile("A.LOG").Bytes();
  EXPECT_EQ(nul[87], 0);
  EXPECT_EQ(testsupport::SetupZovBytes({SetupRecord(), SetupRecord()}).size(), 3760u);
}

// The field table covers the record end to end, field after field, with a
// name for each and no name twice.
TEST(SetupRecord, FieldTableCoversTheWholeRecordInOrder) {
  formats_test::TableSpan<SetupRecord> span;
  // The visitor calls span once for each field, and span compares the offset with the end of the
  // field before. A gap or an overlap clears ordered. For cdDrives it counts the slot width times
  // the number of slots, 2 * 10 = 20 bytes.
  VisitSetupFields(span);
  EXPECT_TRUE(span.ordered);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(span.twice.empty()) << span.twice.front();
  EXPECT_EQ(span.next, static_cast<size_t>(SetupRecord::kSize));
  EXPECT_EQ(span.names.count("hitListFile"), 1u);
  EXPECT_EQ(span.names.count("cdDrives"), 1u);
}

// A new record holds NULs at full width, not empty strings, so its texts equal those parsed from a
// zeroed buffer.
TEST(SetupRecord, DefaultTextsAreNulAtTheirWidths) {
  SetupRecord r;
  EXPECT_EQ(r.hitListFile, NulField(78));
  EXPECT_EQ(r.helpFile, NulField(64));
  EXPECT_EQ(r.allowanceCheck, NulField(1));
  EXPECT_EQ(r.cdDrives[9], NulField(2));
  auto bytes = r.Bytes();
  for (uint8_t b : bytes) ASSERT_EQ(b, 0);
}

TEST(SetupRecord, FindTaskRecordReadsNoFurtherThanTheTasksRecord) {
  std::vector<int32_t> read;
  SetupRecord two;
  two.taskNumber = 2;
  auto bytes = two.Bytes();
  auto reader = [&](int32_t n, MutableByteSpan out) {
    read.push_back(n);
    // Clearing the buffer first gives the other records task number 0, so record 2 alone can
    // match. The buffer must hold a whole record for the copy below.
    std::fill(out.begin(), out.end(), uint8_t{0});
    if (n == 2) std::copy(bytes.begin(), bytes.end(), out.begin());
  };
  EXPECT_TRUE(FindTaskRecord(4, 2, reader));
  // Records are numbered from 1 and read in order. The search for task 2 stops at its record,
  // while the missing task 7 costs a read of all four.
  EXPECT_EQ(read, (std::vector<int32_t>{1, 2}));
  read.clear();
  EXPECT_FALSE(FindTaskRecord(4, 7, reader));
  EXPECT_EQ(read, (std::vector<int32_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace formats
