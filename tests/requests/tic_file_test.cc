// The TIC file that announces a sent file: its name and its lines.
#include <gtest/gtest.h>

#include <string>

#include "requests/tic_file.h"

namespace requests {
namespace {

// After "RQ" comes the second character of the task text, or 0 when there is none, then the
// counter in five digits: task "12" with counter 1 gives 2 and 00001.
TEST(TicFile, NamesFromTaskAndCounter) {
  EXPECT_EQ(TicFileName("12", 1), "RQ200001.TIC");
  EXPECT_EQ(TicFileName("1", 1), "RQ000001.TIC");
  EXPECT_EQ(TicFileName("", 25), "RQ000025.TIC");
  EXPECT_EQ(TicFileName("1", 2), "RQ000002.TIC");
}

TEST(TicFile, LinesInOrderWithFromEndedByCr) {
  TicData d;
  d.crc = "CBF43926";
  d.versionText = "Zovix v1.18";
  d.callerAddress = "2:5020/2";
  d.ourAddress = "2:5020/1";
  // The description brings its own line end; TicText adds none.
  d.description = "Desc A tool\r\n";
  d.password = "NOPW";
  d.area = "REQUEST";
  d.callerSysop = "John Smith";
  d.fileName = "A.ZIP";
  EXPECT_EQ(TicText(d),
            "Origin 2:5020/1\r\nFrom 2:5020/1\rTo John Smith, 2:5020/2\r\nFile A.ZIP\r\n"
            "Desc A tool\r\nCRC CBF43926\r\nCreated by Zovix v1.18\r\nPath 2:5020/1\r\n"
            "Seen-By 2:5020/1\r\nSeen-By 2:5020/2\r\nArea REQUEST\r\nPw NOPW\r\n");
  // An empty CRC drops its whole line, keyword included.
  d.crc.clear();
  EXPECT_EQ(TicText(d).find("CRC"), std::string::npos);
}

}  // namespace
}  // namespace requests
