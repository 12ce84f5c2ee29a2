// The walk over the mailer's netmail directory: the purge of the index
// builder's own old netmails with the files they attach, and the turning of
// netmail file requests into offline requests.  The walk waits for a mailer
// that scans the directory and holds its own scan semaphore while it works.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/address.h"
#include "formats/stored_message.h"
#include "indexer/offline_parts.h"
#include "indexer/run.h"
#include "platform/clock.h"

namespace indexer {

enum class ScanMode { Purge, Requests };

// A message longer than this is left alone.
inline constexpr int64_t kLongestScannedMessage = 20479;
// All mailers together are waited for at most this many seconds.
inline constexpr int kMailerScanWaits = 10;
// The text of the index builder's own scan semaphore, which tells it apart
// from a mailer's file of the same name.
inline constexpr std::string_view kOwnScanMarker = "ZOVINDEX netmail scan\r\n";

// A message the walk cannot take apart; the text says why.
struct MalformedMessage {
  std::string reason;
};

// The addresses a stored message names: the zones from its INTL line, else
// the header's when not 0, else the own zone; net and node from the header;
// the points from its TOPT and FMPT lines.  A FMPT or TOPT line that is not a
// number of 1 to 5 digits up to 65535 makes the message malformed.
struct MessageAddresses {
  formats::NodeAddress origin;
  formats::NodeAddress destination;
};
std::variant<MessageAddresses, MalformedMessage> ReadMessageAddresses(
    const formats::StoredMessage& message, int32_t ownZone);

// What a file request asks for: the requester (the from name) at his
// address, and the names of the text lines.
struct NetmailRequest {
  std::string requester;
  std::string address;
  std::vector<std::string> names;  // upper case, as they are queued
};

// Whether the message is a file request to the request processor that
// arrived here (Local attribute clear, addressed to one of the own
// addresses; subject with REQUEST or ZOVIX, to name with ZOVIX or
// FATTACH), and what it asks for.  The lines are the text after the control
// lines, each ended by CR (an LF after it is ignored) or by the end of the
// text (its NUL); a line whose first non-blank character is "-" is left
// out, and so is one that is no valid DOS file name.  A message shorter
// than its header is malformed.
struct NotARequest {};
std::variant<NotARequest, NetmailRequest, MalformedMessage> ReadNetmailRequest(
    std::string_view bytes, const std::vector<formats::NodeAddress>& own);

// Whether the message is one the index builder wrote: the from name begins
// with ZOV_INDEX, the Local attribute is set and it comes from an own
// address.
bool IsOwnNetmail(const formats::StoredMessage& message,
                  const std::vector<formats::NodeAddress>& own);

// The age in days of a message by the date field of its header ("DD Mon
// YY"), counted by days of the year (a year of 365 days), 365 days for each
// year back; a two-digit year up to 50 years ahead of today's is in the
// future (an age below 0).  nullopt for a month that is none of Jan to Dec.
std::optional<int32_t> NetmailAgeDays(std::string_view dateField, const platform::DateTime& today);

// The most names one netmail request queues: the task's files per call, at
// most the 50 names that one request list gives the request processor (none
// for a limit of 0 or below).  Names beyond it, and names queued for the
// requester already, are left out with a log line.
inline constexpr int kMostNamesPerRequest = 50;
int MostQueuedPerRequest(const formats::SetupRecord& setup);

// The names of the files a file attach's subject names (blank-separated).
std::vector<std::string> AttachedFileNames(std::string_view subject);

// Whether a name from a subject names a plain file in the hold directory
// (host form or DOS form, without regard to case; no wildcard).
bool InHoldDirectory(std::string_view name, std::string_view holdDos, std::string_view holdHost);

// One walk in the given mode (the age limit and the hold directory of the
// task record for the purge).  Returns having done nothing when a mailer is
// still scanning after ten seconds, or when the own scan semaphore cannot
// be put in place (logged).  The purge deletes a hold file only when no own
// file attach that it keeps names it.
void ScanNetmail(OfflineParts& parts, ScanMode mode);

}  // namespace indexer
