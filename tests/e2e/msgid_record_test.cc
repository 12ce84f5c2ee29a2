// The MSGID serials of all three programs come from one record of the last
// serial in the home directory: a program that writes at a moment another one
// wrote already takes the serial after it.
#include "formats/packet.h"
#include "zovstat_e2e.h"

namespace zovstate2e {
namespace {

// The MSGID serial of the first message of a packet.
std::string PacketSerial(const std::string& packet) {
  const std::string tag = "\x01MSGID: 2:5020/1 ";
  size_t at = packet.find(tag);
  if (at == std::string::npos) return {};
  at += tag.size();
  return packet.substr(at, packet.find('\r', at) - at);
}

class MsgidRecord : public ZovstatTest {
 protected:
  std::string StatsPacket(const std::string& name) const {
    return testsupport::ReadFileText(Host("C:\\FD\\IN") + "/" + name);
  }
  std::string ReportPacket() const {
    std::string list = Read("C:\\MAIL\\RESP.RSP");
    std::string dos = list.substr(1, list.find_first_of("\r\n") - 1);
    return testsupport::ReadFileText(dos[0] == '/' ? dos : Host(dos));
  }
};

TEST_F(MsgidRecord, ZovixAndZovstatAtOneMomentTakeSerialsOneAfterTheOther) {
  WriteNodes({Node("Some Sysop", "2:1/1", 0, 50, 50)});
  Call(kJohn, "NOSUCH.ZIP\r\n", "1995-06-02 14:03:00");
  // 2 June 1995 at 14:03:00: 5 153 50580.
  EXPECT_EQ(PacketSerial(ReportPacket()), "1eb7a034");
  EXPECT_EQ(Read("C:\\ZOV\\MSGID.ZOV"), "1eb7a034\r\n");
  ASSERT_EQ(Stat({"MONTHLY", "SM"}, "1995-06-02 14:03:00").exitCode, 0);
  EXPECT_EQ(PacketSerial(StatsPacket("02140399.pkt")), "1eb7a035");
  EXPECT_EQ(Read("C:\\ZOV\\MSGID.ZOV"), "1eb7a035\r\n");
  // A moment of its own keeps the statistics form of the serial.
  std::remove(Host("C:\\FD\\IN\\02140399.pkt").c_str());
  ASSERT_EQ(Stat({"MONTHLY", "SM"}, "1995-06-02 14:03:05").exitCode, 0);
  EXPECT_EQ(PacketSerial(StatsPacket("02140399.pkt")), "99252A1311");
}

}  // namespace
}  // namespace zovstate2e
