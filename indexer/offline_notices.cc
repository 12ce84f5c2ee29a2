#include "indexer/offline_notices.h"

#include "formats/text_rules.h"
#include "indexer/run.h"

namespace indexer {
namespace {

using formats::StoredMessage;

constexpr std::string_view kCrLf = "\r\n";
constexpr int16_t kFlavourHold = 'H';
constexpr int16_t kFlavourCrash = 'C';

constexpr uint8_t Low(uint16_t attribute) { return static_cast<uint8_t>(attribute & 0xFF); }
constexpr uint8_t High(uint16_t attribute) { return static_cast<uint8_t>(attribute >> 8); }

}  // namespace

FlavourAttributes AttributesForFlavour(int16_t flavour) {
  constexpr uint8_t kNotice = Low(StoredMessage::kPrivate | StoredMessage::kKillSent);
  constexpr uint8_t kAttach = kNotice | Low(StoredMessage::kFileAttached);
  constexpr uint8_t kCrash = Low(StoredMessage::kCrash);
  constexpr uint8_t kLocal = High(StoredMessage::kLocal);
  constexpr uint8_t kHold = High(StoredMessage::kHold);
  switch (flavour) {
    case kFlavourHold: return {kNotice, kLocal, kAttach, static_cast<uint8_t>(kLocal | kHold)};
    case kFlavourCrash:
      return {static_cast<uint8_t>(kNotice | kCrash), kLocal,
              static_cast<uint8_t>(kAttach | kCrash), kLocal};
    default: return {kNotice, kLocal, kAttach, kLocal};
  }
}

std::string NotFoundNoticeText(std::string_view requester, std::string_view name,
                               std::string_view requestDate, int16_t ageLimit) {
  const std::string crlf(kCrLf);
  return crlf + "Dear " + std::string(requester) + "," + crlf +
         "Sorry, I just worked on your request for " + std::string(name) +
         " offline, but i couldn't find it." + crlf + crlf + "You requested " + std::string(name) +
         " on " + std::string(requestDate) + ", remember, that I will kill this request " +
         formats::NumText(ageLimit) + " days after it's coming in." + crlf + crlf + crlf +
         " Your's, " + std::string(kVersionText) + crlf + "\r\r";
}

std::string FoundNoticeText(std::string_view requester, std::string_view name) {
  const std::string crlf(kCrLf);
  return crlf + "Dear " + std::string(requester) + "," + crlf + "Great, I found " +
         std::string(name) + " and placed it on hold for you." + crlf + crlf + " Your's, " +
         std::string(kVersionText) + crlf +
         "\x01"
         "FREQ " +
         std::string(kVersionText) + " offline" + crlf +
         "\x01"
         "FLAGS DIR\r\r";
}

}  // namespace indexer
