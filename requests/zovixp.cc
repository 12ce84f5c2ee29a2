#include "requests/zovixp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formats/address.h"
#include "formats/packet.h"
#include "platform/dos_error.h"

namespace requests {

namespace {

constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}

void PutText(std::string& out, std::string_view text, size_t max) {
  out.append(text.substr(0, std::min(max, text.size())));
  out.push_back('\0');
}

}  // namespace

std::string MsgIdSerial(const platform::DateTime& t) {
  int month = t.month < 1 || t.month > 12 ? 1 : t.month;
  int dayOfYear = kDaysBefore[month - 1] + t.day;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%d%03d%d", t.year % 10, dayOfYear,
                t.hour * 3600 + t.minute * 60 + t.second);
  unsigned long long value = std::strtoull(digits, nullptr, 10);
  char hex[24];
  std::snprintf(hex, sizeof hex, "%llx", value & 0xFFFFFFFFull);
  return hex;
}

std::string PacketDateField(const platform::DateTime& t, std::string_view monthAbbrev) {
  std::string f = Two(t.day) + " " + std::string(monthAbbrev) + " " + Two(t.year) + "  " +
                  Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second);
  f.resize(19, ' ');
  f.push_back('\0');
  return f;
}

std::string PacketAddress(std::string_view address) {
  return formats::NormalizedAddressText(address);
}

std::string BuildNetmailPacket(std::string_view fromName, std::string_view toName,
                               std::string& destination, std::string& origin,
                               std::string_view pidText, std::string_view lineEnd,
                               std::string_view monthAbbrev) {
  destination = PacketAddress(destination);
  origin = PacketAddress(origin);
  formats::NodeAddress dest = formats::NodeAddress::Parse(destination);
  formats::NodeAddress orig = formats::NodeAddress::Parse(origin);
  if (!dest.FitsSigned16()) throw platform::DosError(platform::kOverflow, destination);
  if (!orig.FitsSigned16()) throw platform::DosError(platform::kOverflow, origin);
  platform::DateTime now = platform::Now();

  formats::PacketHeader h = formats::PacketHeader::WithFixedFields();
  auto w = [](int32_t v) { return static_cast<uint16_t>(static_cast<int16_t>(v)); };
  h.origNode = w(orig.node);
  h.destNode = w(dest.node);
  h.year = static_cast<uint16_t>(now.year);
  h.month = static_cast<uint16_t>(now.month - 1);
  h.day = static_cast<uint16_t>(now.day);
  h.hour = static_cast<uint16_t>(now.hour);
  h.minute = static_cast<uint16_t>(now.minute);
  h.second = static_cast<uint16_t>(now.second);
  h.origNet = w(orig.net);
  h.destNet = w(dest.net);
  h.origZone = w(orig.zone);
  h.destZone = w(dest.zone);
  h.origZone2 = w(orig.zone);
  h.destZone2 = w(dest.zone);
  h.origPoint = w(orig.point);
  h.destPoint = w(dest.point);
  auto headerBytes = h.Bytes();
  std::string out(reinterpret_cast<const char*>(headerBytes.data()), headerBytes.size());

  formats::PackedMessageHeader m;
  m.messageType = 2;
  m.origNode = w(orig.node);
  m.destNode = w(dest.node);
  m.origNet = w(orig.net);
  m.destNet = w(dest.net);
  m.attribute = 0x0181;
  m.cost = 0;
  std::string date = PacketDateField(now, monthAbbrev);
  m.dateTime = date;
  // The names and subject follow as NUL-terminated texts.
  std::vector<uint8_t> fixed = m.Bytes();
  out.append(reinterpret_cast<const char*>(fixed.data()),
             std::min<size_t>(fixed.size(), formats::PackedMessageHeader::kFixedSize));
  std::string subject = "Your request-result " + origin + " :";
  PutText(out, toName, 35);
  PutText(out, fromName, 35);
  PutText(out, subject, 71);

  std::string le(lineEnd);
  out += "\x01INTL " + dest.TextWithoutPoint() + " " + orig.TextWithoutPoint() + " " + le;
  if (dest.point > 0) out += "\x01TOPT " + std::to_string(dest.point) + le;
  if (orig.point > 0) out += "\x01" "FMPT " + std::to_string(orig.point) + le;
  out += "\x01MSGID: " + origin + " " + MsgIdSerial(now) + le;
  out += "\x01PID: " + std::string(pidText) + le;
  return out;
}

}  // namespace requests
