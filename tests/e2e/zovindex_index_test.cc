// zovindex end to end: the hard-disk directory lists, DIRS.ZOV and the sorted
// FILES.ZOV, checked against an index reckoned from the host's tree.
#include <gtest/gtest.h>

#include "formats/index_records.h"
#include "formats/password.h"
#include "support/files.h"
#include "support/hexdiff.h"
#include "support/zovindex_install.h"

namespace {

using formats::DirectoryClass;
using formats::DirectoryRecord;
using testsupport::FileEntry;

// Builds directory trees and list files on a temporary drive C:, runs zovindex and checks
// DIRS.ZOV, FILES.ZOV and the log. The directory records are checked first, because CheckFilesZov
// takes them as given and works out from the host's directories which files each record should
// contribute. PasswordEntry makes the 59-byte records of the password source: 41 bytes of path,
// then 18 of password, both cut to fit. The later tests cover an empty index, one too large for a
// single sort run and lists that hold host paths.
std::array<uint8_t, 59> PasswordEntry(std::string_view path, std::string_view pw, bool nul = true) {
  std::array<uint8_t, 59> e{};
  // Filling with letters leaves no NUL after the path, so the path field has no end. The log of
  // the first test expects such an entry to be left out as having no path.
  if (!nul) e.fill('A');
  for (size_t i = 0; i < path.size() && i < 41; ++i) e[i] = static_cast<uint8_t>(path[i]);
  for (size_t i = 0; i < 18; ++i) e[41 + i] = i < pw.size() ? static_cast<uint8_t>(pw[i]) : 0;
  return e;
}

class IndexE2e : public ::testing::Test {
 protected:
  testsupport::ZovindexInstall inst_{ZOVINDEX_EXE};

  void Files(const std::string& dir, std::initializer_list<const char*> names) {
    inst_.MakeDir("c/" + dir);
    for (const char* n : names) testsupport::WriteFileText(inst_.C(dir + "/" + n), n);
  }
  // The host directory a DOS path of drive C: names (the tests create their
  // directories in upper case).
  std::string HostOf(std::string path) {
    if (path.size() > 3 && path.back() == '\\') path.pop_back();
    std::string rel = path.substr(3);
    for (char& c : rel)
      if (c == '\\') c = '/';
    return inst_.C(rel);
  }
  // The index the run should write: the files of each directory record in
  // DIRS.ZOV order, numbered by their record.
  std::vector<FileEntry> Expected(const std::vector<DirectoryRecord>& dirs) {
    std::vector<FileEntry> out;
    for (size_t d = 0; d < dirs.size(); ++d) {
      // A file carries the position of its directory in DIRS.ZOV, counted from 1, and not the
      // sequence number of the record. In the first test C:\FILES has sequence number 12 but is
      // record 11, so its files carry 11.
      auto files = testsupport::FilesOfHostDir(HostOf(dirs[d].Path()), static_cast<int16_t>(d + 1));
      out.insert(out.end(), files.begin(), files.end());
    }
    return out;
  }
  void CheckFilesZov(const std::vector<DirectoryRecord>& dirs) {
    bool terminated = false;
    std::vector<FileEntry> got =
        testsupport::ReadFileEntries(inst_.C("ZOV/FILES.ZOV"), &terminated);
    EXPECT_TRUE(terminated);
    // The order is checked on the entries as read, before SortEntries. Sorting both sides
    // afterwards lets them be compared one by one, however files with equal names were arranged.
    EXPECT_TRUE(testsupport::InIndexOrder(got));
    std::vector<FileEntry> expected = Expected(dirs);
    testsupport::SortEntries(got);
    testsupport::SortEntries(expected);
    // The sizes must agree before the loop, which indexes both vectors with one counter.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, expected[i].name) << i;
      EXPECT_EQ(got[i].directoryNumber, expected[i].directoryNumber) << got[i].name;
    }
  }
};

// Feeds one run from five sources that overlap on purpose, so that merging, classes, numbering and
// the complete log are checked together.
TEST_F(IndexE2e, EverySourceAndClassWithDuplicates) {
  Files("PRIV", {"SECRET.ZIP", "MORE.ARJ"});
  Files("PRIV2", {"ONE.ZIP", "TWO.ZIP"});
  Files("PRIV3", {"A.ZIP"});
  Files("AREA", {"README.TXT", "FILES.BBS", "FILES.ZOV", ".hidden", "long-file-name.txt",
                 "lower.zip", "A.ZIP"});
  Files("SECIN", {"SEC.ZIP"});
  Files("SECURE", {"S.LZH"});
  Files("ZONE", {"Z2.ZIP"});
  Files("BOTH", {"B.ZIP", "A.ZIP"});
  Files("FILES", {"F1.ZIP", "FILES", "A.ZIP"});
  inst_.MakeDir("c/AREA/SUBDIR");  // directories are never indexed

  testsupport::FdSetupBuilder fd;
  fd.SystemDir("C:\\FD\\SYS").SemaphoreDir("\\SEMA").NetmailDir("NETMAIL").Address(2, 246, 1);
  inst_.UseFrontDoor(fd);
  std::vector<uint8_t> request;
  // Entries 4 and 5 have no usable path and entry 6 names a directory that does not exist, so all
  // three are left out. An entry for a file or a wildcard stands for its directory:
  // c:\priv2\one.zip gives C:\PRIV2\, and TWO.ZIP is indexed as well.
  for (auto e : {PasswordEntry("C:\\PRIV", "SECRET"), PasswordEntry("c:\\priv2\\one.zip", "pw2"),
                 PasswordEntry("C:\\PRIV3\\*.ZIP", ""), PasswordEntry("", "empty"),
                 PasswordEntry("C:\\NONUL", "x", false), PasswordEntry("C:\\NOSUCH\\X.ZIP", "n"),
                 PasswordEntry("C:\\AREA", "Xxcret"), PasswordEntry("C:\\SECIN", "YPASS")})
    request.insert(request.end(), e.begin(), e.end());
  testsupport::WriteFileBytes(inst_.C("FD/SYS/request.FD"), request);

  // C:\ALONE has no address after it and leads to neither a record nor a log line, while the
  // missing directory is reported.
  testsupport::WriteFileText(inst_.C("ZOV/ZONE.LST"),
                             "C:\\ZONE   2:\r\nc:\\both 1:\r\nC:\\ALONE\r\nC:\\MISSING 2:\r\n");
  testsupport::WriteFileText(inst_.C("ZOV/SZONE.LST"), "C:\\BOTH 1:246\r\n");
  testsupport::WriteFileText(inst_.C("ZOV/SECIN.LST"), "C:\\SECIN\r\n  C:\\SECURE\\  \r\n");
  // C:\AREA and C:\FILES are each named twice, once with another case and a closing backslash. The
  // sources give 5 + 2 + 1 + 2 + 4 = 14 directories; two repeats of AREA and one of FILES fall
  // away, which leaves the 11 of the log.
  testsupport::WriteFileText(
      inst_.C("ZOV/INBOUND.LST"),
      "C:\\AREA\r\nc:\\files\\\r\nC:\\AREA\r\nC:\\FILES\r\nC:\\NOTTHERE\r\n");
  auto setup = inst_.DefaultSetup();
  setup.ZoneDirList("C:\\ZOV\\ZONE.LST")
      .SecuredZoneDirList("C:\\ZOV\\SZONE.LST")
      .SecuredInboundList("C:\\ZOV\\SECIN.LST")
      .InboundList("C:\\ZOV\\INBOUND.LST");
  inst_.WriteSetup({setup});

  testsupport::RunResult r = inst_.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;

  std::vector<DirectoryRecord> dirs = testsupport::ReadDirList(inst_.C("ZOV/DIRS.ZOV"));
  struct Want {
    const char* path;
    int16_t seq;
    DirectoryClass cls;
    const char* text;  // address text, or the password for a verifier
    bool verifier;
  } want[] = {
      {"C:\\PRIV", 1, DirectoryClass::PasswordSecured, "SECRET", true},
      {"C:\\PRIV2\\", 2, DirectoryClass::PasswordSecured, "PW2", true},
      {"C:\\PRIV3\\", 3, DirectoryClass::PasswordSecured, "", true},
      {"C:\\AREA", 4, DirectoryClass::Unrestricted, "XXCRET", true},  // merged, keeps its verifier
      {"C:\\SECIN", 5, DirectoryClass::PasswordSecured, "YPASS", true},
      {"C:\\ZONE\\", 6, DirectoryClass::ZoneSpecific, "2:", false},
      {"C:\\BOTH\\", 7, DirectoryClass::ZoneSpecific, "1:", false},
      {"C:\\BOTH\\", 8, DirectoryClass::SecuredZoneSpecific, "1:246", false},
      {"C:\\SECIN", 9, DirectoryClass::SecuredInbound, "", false},
      {"C:\\SECURE", 10, DirectoryClass::SecuredInbound, "", false},
      {"C:\\FILES", 12, DirectoryClass::Unrestricted, "", false},
  };
  ASSERT_EQ(dirs.size(), std::size(want));
  for (size_t i = 0; i < dirs.size(); ++i) {
    SCOPED_TRACE(want[i].path);
    EXPECT_EQ(dirs[i].path, formats::Fit(want[i].path, 64));
    EXPECT_EQ(dirs[i].sequenceNumber, want[i].seq);
    EXPECT_EQ(dirs[i].directoryClass, static_cast<int16_t>(want[i].cls));
    EXPECT_EQ(dirs[i].lineEnd, (std::array<uint8_t, 2>{13, 10}));
    if (want[i].verifier) {
      // The passwords are given in upper case although some entries held lower case, as pw2 did.
      // An empty password has a verifier too, which must still refuse a wrong word.
      EXPECT_TRUE(formats::CheckPasswordVerifier(want[i].text, dirs[i].text));
      EXPECT_FALSE(formats::CheckPasswordVerifier("WRONG", dirs[i].text));
      // An empty text would be found at position 0 in anything, and a very short one could turn up
      // by chance, so the search starts at three characters.
      if (std::string_view(want[i].text).size() >= 3) {  // never the password itself
        EXPECT_EQ(dirs[i].text.find(want[i].text), std::string::npos);
      }
    } else {
      EXPECT_EQ(dirs[i].text, formats::Fit(want[i].text, 40));
    }
  }
  CheckFilesZov(dirs);

  std::vector<std::string> log = inst_.RunLogLines();
  // The count is read back from the index because the last log lines repeat it. A record has 16
  // bytes and one more closes the list, hence 16 times the count plus one.
  std::vector<FileEntry> files = testsupport::ReadFileEntries(inst_.C("ZOV/FILES.ZOV"));
  std::vector<std::string> expectedLog = {
      "----------  Friday, 1st March 1996 ZOV_Index v1.18 working",
      // Offline support is off: no purge; netmail requests are still taken.
      "? 10:00:00  skipping old fileattaches",
      "- 10:00:00  checking netmailrequests",
      "+ 10:00:00  working on password-secured files.",
      "? 10:00:00  C:\\FD\\SYS\\request.FD: entry 4 has no path, left out",
      "? 10:00:00  C:\\FD\\SYS\\request.FD: entry 5 has no path, left out",
      "? 10:00:00  C:\\NOSUCH\\X.ZIP (listed in C:\\FD\\SYS\\request.FD) does not exist, left out",
      "+ 10:00:00  working on zone-specific dirs.",
      "? 10:00:00  C:\\MISSING (listed in C:\\ZOV\\ZONE.LST) does not exist, left out",
      "+ 10:00:00  working on secured zone-specific dirs.",
      "+ 10:00:00  working on secured inbound dirs.",
      "+ 10:00:00  working on unsecured inbound dirs.",
      "? 10:00:00  C:\\NOTTHERE (listed in C:\\ZOV\\INBOUND.LST) does not exist, left out",
      "+ 10:00:00  comparing  14 hd-directories",
      "+ 10:00:00  11 directories overall",
      "- 10:00:00  writing allfiles-list",
      "? 10:00:00  C:\\AREA\\: 1 files left out for their names (not DOS 8.3 names)",
      "+ 10:00:00  Sorting all",
      "+ 10:00:00  checking existance of C:\\ZOV\\FILES.ZOV",
      "- 10:00:00  " + std::to_string(files.size()) + " files sorted",
      "- 10:00:00  C:\\ZOV\\FILES.ZOV does exist ! (" + std::to_string(16 * (files.size() + 1)) +
          "bytes)",
      "- 10:00:00  index in force: " + std::to_string(files.size()) +
          " files in 11 directories, 0 CD-ROM volumes registered",
  };
  // The log is compared as a whole, so an additional line or a changed order of the phases fails
  // the test too.
  EXPECT_EQ(log, expectedLog);
  // No work file is left behind, and no semaphore.
  EXPECT_EQ(testsupport::ListDir(inst_.C("TMP")), std::vector<std::string>{});
  EXPECT_EQ(testsupport::ListDir(inst_.C("SEMA")), std::vector<std::string>{});
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/DIRS.$$$")));
}

TEST_F(IndexE2e, NothingToIndexGivesEmptyFiles) {
  inst_.WriteSetup({inst_.DefaultSetup()});
  testsupport::RunResult r = inst_.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(testsupport::ReadFileBytes(inst_.C("ZOV/DIRS.ZOV")).size(), 0u);
  // Without files the index still has its closing record of 16 zero bytes, while DIRS.ZOV has no
  // closing record and is empty.
  EXPECT_EQ(testsupport::ReadFileBytes(inst_.C("ZOV/FILES.ZOV")), std::vector<uint8_t>(16, 0));
  std::vector<std::string> log = inst_.RunLogLines();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[1], "? 10:00:00  skipping old fileattaches");
  EXPECT_EQ(log[2], "- 10:00:00  checking netmailrequests");
  EXPECT_EQ(log[3], "+ 10:00:00  comparing  0 hd-directories");
  EXPECT_EQ(log[log.size() - 2], "- 10:00:00  C:\\ZOV\\FILES.ZOV does exist ! (16bytes)");
  EXPECT_EQ(log.back(),
            "- 10:00:00  index in force: 0 files in 0 directories, 0 CD-ROM volumes registered");
}

TEST_F(IndexE2e, ManyFilesInManyRunsAreSortedAsAWhole) {
  std::string list;
  for (int d = 0; d < 12; ++d) {
    std::string dir = "AREA" + std::to_string(d);
    inst_.MakeDir("c/" + dir);
    for (int f = 0; f < 400; ++f) {
      char name[16];
      // 997 is prime and f stays below 400, so the number differs for every f within a directory
      // and no file overwrites another. For d = 0 and f = 1 the name is H0031.ZIP. With SAME.ZIP
      // this makes 12 times 401, or 4812 files.
      std::snprintf(name, sizeof name, "%c%04d.ZIP", 'A' + (f * 7 + d) % 26, (f * 31 + d) % 997);
      testsupport::WriteFileText(inst_.C(dir + "/" + name), "");
    }
    testsupport::WriteFileText(inst_.C(dir + "/SAME.ZIP"), "");  // in every directory
    list += "C:\\" + dir + "\r\n";
  }
  testsupport::WriteFileText(inst_.C("ZOV/INBOUND.LST"), list);
  inst_.WriteSetup({inst_.DefaultSetup().InboundList("C:\\ZOV\\INBOUND.LST")});
  testsupport::RunResult r = inst_.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<DirectoryRecord> dirs = testsupport::ReadDirList(inst_.C("ZOV/DIRS.ZOV"));
  ASSERT_EQ(dirs.size(), 12u);
  CheckFilesZov(dirs);
  std::vector<FileEntry> got = testsupport::ReadFileEntries(inst_.C("ZOV/FILES.ZOV"));
  EXPECT_GT(got.size(), 3000u);  // three runs and more
}

TEST_F(IndexE2e, HostPathsInTheListsAreTakenInDosForm) {
  Files("AREA", {"HOST.ZIP"});
  testsupport::WriteFileText(inst_.C("ZOV/INBOUND.LST"), inst_.C("AREA") + "\r\n");
  // The setup names the list by its host path too, so both the name of the list and the line in it
  // have to be turned into DOS form.
  inst_.WriteSetup({inst_.DefaultSetup().InboundList(inst_.C("ZOV/INBOUND.LST"))});
  testsupport::RunResult r = inst_.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<DirectoryRecord> dirs = testsupport::ReadDirList(inst_.C("ZOV/DIRS.ZOV"));
  ASSERT_EQ(dirs.size(), 1u);
  EXPECT_EQ(dirs[0].Path(), "C:\\AREA");
  CheckFilesZov(dirs);
}

}  // namespace
