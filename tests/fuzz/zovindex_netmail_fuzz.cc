// Stored netmail messages of the netmail directory: any bytes are either
// not a request, a request whose names are valid DOS file names, or a
// malformed message; the purge's own-message and age tests never fail.
#include <cstddef>
#include <cstdint>

#include "formats/stored_message.h"
#include "indexer/netmail_scan.h"
#include "platform/clock.h"
#include "shared/text_routines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<formats::NodeAddress> own = {formats::NodeAddress::Parse("2:246/1"),
                                                        formats::NodeAddress::Parse("0:0/0")};
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::variant<indexer::NotARequest, indexer::NetmailRequest, indexer::MalformedMessage> read =
      indexer::ReadNetmailRequest(bytes, own);
  if (const auto* request = std::get_if<indexer::NetmailRequest>(&read))
    for (const std::string& name : request->names)
      if (shared::ValidDosFileName(name) != -1 || name.size() > 12) __builtin_trap();
  if (const auto* bad = std::get_if<indexer::MalformedMessage>(&read))
    if (bad->reason.empty()) __builtin_trap();
  formats::StoredMessage message = formats::StoredMessage::Parse(formats::ByteSpan(data, size));
  indexer::IsOwnNetmail(message, own);
  platform::DateTime today;
  today.year = 1996, today.month = 3, today.day = 1;
  indexer::NetmailAgeDays(message.dateTime, today);
  for (const std::string& name : indexer::AttachedFileNames(message.Subject()))
    indexer::InHoldDirectory(name, "C:\\HOLD\\", "/srv/hold/");
  return 0;
}
