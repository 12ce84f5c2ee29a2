// What the offline service tells a requester and the sysop: the subjects
// and texts of its netmails, and the attributes a requester's mail flavour
// gives the notice and the file attach of a served file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/stored_message.h"

namespace indexer {

inline constexpr std::string_view kNoticeSubject = "Offline answer to your request";
inline constexpr std::string_view kSummarySubject = "There are offline-requests left";
// The text of a file attach.
inline constexpr std::string_view kAttachText =
    "\x01"
    "FLAGS DIR KFS\r\r";

// The mail flavour of a requester without a flavour of his own.
inline constexpr int16_t kFlavourNormal = 'N';

// The attribute word of a notice that is no answer to a served file, and of
// the sysop's summary.
inline constexpr uint16_t kPlainNoticeAttribute = formats::StoredMessage::kPrivate |
                                                  formats::StoredMessage::kKillSent |
                                                  formats::StoredMessage::kLocal;

// The attribute bytes of the two netmails for a served file by the
// requester's mail flavour: 'H' puts the attach on hold, 'C' sends both
// crash; every other code is taken as 'N'.
struct FlavourAttributes {
  uint8_t noticeLow, noticeHigh, attachLow, attachHigh;
};
FlavourAttributes AttributesForFlavour(int16_t flavour);

// The notice texts.
std::string NotFoundNoticeText(std::string_view requester, std::string_view name,
                               std::string_view requestDate, int16_t ageLimit);
std::string FoundNoticeText(std::string_view requester, std::string_view name);

}  // namespace indexer
