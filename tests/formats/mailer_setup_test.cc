/*
 * Tests reading a mailer setup file, whose texts, single bytes and address table sit at fixed
 * positions counted from one. The same values are read in two ways, from a buffer in memory and
 * through an open file. An image laid out by hand serves the buffer tests and also proves the
 * fixture builder, which the file tests then use to write their input. Texts come either up to
 * their NUL or limited to a width.
 */
#include "formats/mailer_setup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/file.h"
#include "platform/testing.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "test_bytes.h"

namespace formats {
namespace {

using formats_test::Image;
namespace ms = mailer_setup;

// A setup file laid out by hand at the 1-based positions.
Image HandMadeFdSetup() {
  // The non-zero filling makes a read that misses its NUL run on into visible bytes; zeros would
  // hide the mistake.
  Image img(10300, 0xEE);
  // Positions count from one and image offsets from zero, hence the -1 throughout.
  img.At(1274 - 1, {12});
  img.Text(9407 - 1, std::string("c:\\fd\\") + '\0' + "GARBAGE");
  img.Text(9478 - 1, std::string("NETMAIL") + '\0');
  img.Text(9620 - 1, std::string("\\SEMA") + '\0');
  img.Text(9691 - 1, std::string("E:") + '\0');
  img.Text(9762 - 1, std::string("E:\\INBOUND") + '\0');
  // Each address takes eight bytes: zone, net, node and point as little-endian 16-bit words. F0 00
  // is 240, and the next entry starts at 9977 + 8 = 9985.
  img.At(9977 - 1, {0x02, 0x00, 0xF0, 0x00, 0x05, 0x00, 0x00, 0x00});  // 2:240/5
  img.At(9985 - 1, {0x02, 0x00, 0xF0, 0x00, 0x05, 0x00, 0x07, 0x00});  // 2:240/5.7
  img.At(9993 - 1, {0x01, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00});  // net 32768
  img.Text(10070 - 1, std::string("Joe Sysop") + '\0');
  return img;
}

TEST(MailerSetup, ReadsTextsAtTheirPositions) {
  Image img = HandMadeFdSetup();
  EXPECT_EQ(SetupZString(img.b, ms::kSystemDir), "c:\\fd\\");
  EXPECT_EQ(SetupZString(img.b, ms::kNetmailDir), "NETMAIL");
  EXPECT_EQ(SetupZString(img.b, ms::kSemaphoreDir), "\\SEMA");
  EXPECT_EQ(SetupZString(img.b, ms::kInboundDir), "E:");
  EXPECT_EQ(SetupZString(img.b, ms::kInboundDir2), "E:\\INBOUND");
  EXPECT_EQ(SetupZString(img.b, ms::kSysopName), "Joe Sysop");
  EXPECT_EQ(SetupFixedString(img.b, ms::kSysopName), "Joe Sysop");
  EXPECT_EQ(SetupByte(img.b, ms::kRequestPolicy), 12);
  EXPECT_EQ(RequestPolicyFromByte(SetupByte(img.b, ms::kRequestPolicy)), 1);
}

// The first reader goes on to the NUL however far away it is; the second stops after 80 bytes even
// when there is none.
TEST(MailerSetup, UnlimitedAndEightyByteReadsDiffer) {
  Image img(10300, 0);
  img.Fill(ms::kSystemDir - 1, 100, 'A');  // no NUL within 80 bytes
  EXPECT_EQ(SetupZString(img.b, ms::kSystemDir), std::string(100, 'A'));
  EXPECT_EQ(SetupFixedString(img.b, ms::kSystemDir), std::string(80, 'A'));
  // A text that reaches the end of the file ends there.
  Image tail(9410, 0);
  // The four letters fill offsets 9406 to 9409, the last bytes of the image, so no NUL follows
  // them.
  tail.Text(9407 - 1, "XYZW");
  EXPECT_EQ(SetupZString(tail.b, ms::kSystemDir), "XYZW");
  EXPECT_EQ(SetupFixedString(tail.b, ms::kSystemDir), "XYZW");
  // Positions past the end give empty texts.
  EXPECT_EQ(SetupZString(tail.b, ms::kSysopName), "");
  // Position 0 lies before the first byte, since positions start at one, and reads as 0.
  EXPECT_EQ(SetupByte(tail.b, 0), 0);
}

TEST(MailerSetup, AddressTableWords) {
  Image img = HandMadeFdSetup();
  auto a1 = SetupAddress(img.b, 1);
  EXPECT_EQ(a1.zone, 2);
  EXPECT_EQ(a1.net, 240);
  EXPECT_EQ(a1.node, 5);
  EXPECT_EQ(a1.point, 0);
  EXPECT_TRUE(a1.FitsSigned16());
  EXPECT_EQ(SetupAddress(img.b, 2).point, 7);
  auto a3 = SetupAddress(img.b, 3);
  EXPECT_EQ(a3.net, 32768);
  // The words are kept unsigned, and the signed accessors give the other reading of the same bits:
  // 0x8000 is 32768 or -32768, and 0xFFFF is 65535 or -1.
  EXPECT_EQ(a3.SignedNet(), -32768);
  EXPECT_EQ(a3.SignedNode(), -1);
  EXPECT_FALSE(a3.FitsSigned16());
}

// Of the bytes tried, 12 gives policy 1 and 10 gives policy 2; the others, 0 and 255 among them,
// fall back to 0.
TEST(MailerSetup, RequestPolicyCodes) {
  EXPECT_EQ(RequestPolicyFromByte(9), 0);
  EXPECT_EQ(RequestPolicyFromByte(12), 1);
  EXPECT_EQ(RequestPolicyFromByte(10), 2);
  EXPECT_EQ(RequestPolicyFromByte(0), 0);
  EXPECT_EQ(RequestPolicyFromByte(255), 0);
}

// An empty variable counts the same as a missing one, but a single blank is already a value.
TEST(MailerVariable, CountsWhenSetAndNotEmpty) {
  EXPECT_FALSE(MailerVariableSet(std::nullopt));
  EXPECT_FALSE(MailerVariableSet(std::string()));
  EXPECT_TRUE(MailerVariableSet(std::string(" ")));
  EXPECT_TRUE(MailerVariableSet(std::string("C:\\FD")));
}

TEST(MailerSetup, FixtureBuilderPlacesTheValues) {
  // The system directory is six characters and its NUL the seventh byte, so the raw text at 9407 +
  // 7 starts right behind it, as in the image made by hand. Address calls fill the table in the
  // order they are made.
  auto bytes = testsupport::FdSetupBuilder()
                   .Fill(0xEE)
                   .SystemDir("c:\\fd\\")
                   .Raw(9407 + 7, "GARBAGE")
                   .NetmailDir("NETMAIL")
                   .SemaphoreDir("\\SEMA")
                   .InboundDir("E:")
                   .InboundDir2("E:\\INBOUND")
                   .SysopName("Joe Sysop")
                   .RequestPolicy(12)
                   .Address(2, 240, 5)
                   .Address(2, 240, 5, 7)
                   .Address(1, 32768, 65535)
                   .Size(10300)
                   .Bytes();
  Image expected = HandMadeFdSetup();
  EXPECT_EQ(bytes, expected.b);
}

class MailerSetupFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Maps drive C: to the temporary directory, so a file written through dir_ can be opened as
    // "C:\\..." by the code under test.
    setenv("ZOVDRIVES", ("C:=" + dir_.path()).c_str(), 1);
    platform::testing::ResetAll();
  }
  // The environment belongs to the whole process, so the mapping is removed before another test
  // runs.
  void TearDown() override { unsetenv("ZOVDRIVES"); }
  testsupport::TempDir dir_;
};

TEST_F(MailerSetupFile, ReadsThroughAnOpenFile) {
  testsupport::FdSetupBuilder()
      .SystemDir("C:\\FD")
      .SysopName(std::string(300, 'S'))
      .RequestPolicy(10)
      .Address(2, 240, 1, 3)
      .Write(dir_ / "SETUP.FD");
  platform::File f = platform::File::Open(
      "C:\\SETUP.FD", {platform::Mode::Binary, platform::Access::Read, platform::Share::DenyNone});
  EXPECT_EQ(ReadSetupZString(f, ms::kSystemDir), "C:\\FD");
  EXPECT_EQ(f.Loc(), ms::kSystemDir + 5);  // left on the NUL
  EXPECT_EQ(ReadSetupZString(f, ms::kSysopName), std::string(300, 'S'));
  // This reads the position just read by the line before, so the result must not depend on where
  // the file was left.
  EXPECT_EQ(ReadSetupFixedString(f, ms::kSysopName), std::string(80, 'S'));
  EXPECT_EQ(ReadSetupByte(f, ms::kRequestPolicy), 10);
  auto a = ReadSetupAddress(f, 1);
  EXPECT_EQ(a.zone, 2);
  EXPECT_EQ(a.net, 240);
  EXPECT_EQ(a.node, 1);
  EXPECT_EQ(a.point, 3);
  // Only one address was given to the builder, and the unused second entry reads as zeros.
  EXPECT_EQ(ReadSetupAddress(f, 2).zone, 0);
}

TEST_F(MailerSetupFile, TextRunningToTheEndOfTheFile) {
  // The image is 9406 + 600 = 10006 bytes long, so the first text has no NUL before the end of the
  // file, and the sysop name at 10070 lies beyond it.
  Image img(9407 - 1 + 600, 0);
  img.Fill(9407 - 1, 600, 'D');
  testsupport::WriteFileBytes(dir_ / "FD.SYS", img.b);
  platform::File f = platform::File::Open(
      "C:\\FD.SYS", {platform::Mode::Binary, platform::Access::Read, platform::Share::DenyNone});
  EXPECT_EQ(ReadSetupZString(f, ms::kSystemDir), std::string(600, 'D'));
  EXPECT_EQ(ReadSetupZString(f, ms::kSysopName), "");
}

TEST_F(MailerSetupFile, TheTextsToTheirNulOrOfAWidth) {
  testsupport::FdSetupBuilder()
      .SystemDir("c:\\fd ")
      .NetmailDir("NETMAIL")
      .SemaphoreDir("")
      .InboundDir("E:")
      .InboundDir2("E:\\INBOUND")
      .SysopName(std::string(100, 'S'))
      .Write(dir_ / "SETUP.FD");
  platform::File f = platform::File::Open(
      "C:\\SETUP.FD", {platform::Mode::Binary, platform::Access::Read, platform::Share::DenyNone});
  FdSetupTexts t = ReadFdSetupTexts(f);
  // The trailing blank is kept: these texts are cut at the NUL but not trimmed.
  EXPECT_EQ(t.systemDir, "c:\\fd ");
  EXPECT_EQ(t.netmailDir, "NETMAIL");
  EXPECT_EQ(t.semaphoreDir, "");
  EXPECT_EQ(t.inboundDir, "E:");
  EXPECT_EQ(t.inboundDir2, "E:\\INBOUND");
  EXPECT_EQ(t.sysopName, std::string(100, 'S'));
  // With a width, a text stops there even though more of it follows in the file.
  EXPECT_EQ(ReadFdSetupTexts(f, 80).sysopName, std::string(80, 'S'));
}

}  // namespace
}  // namespace formats
