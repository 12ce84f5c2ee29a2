// The texts of messages.zov by the position at which each starts in the
// message block (MessageId), and the records of TEMPLATE.ZOV (TemplateId).
#pragma once

namespace requests {

enum class MessageId : int {
  kYesWord = 1,                // option summary: the word for "yes"
  kNoWord = 11,                // option summary: the word for "no"
  kOptionLabel = 21,           // label of the option-summary line
  kOlderMagicMatch = 41,       // a magic pattern's match older than the newest
  kInvalidName = 101,          // a requested name that is no valid DOS file name
  kAlreadySent = 141,          // a file already sent in this call
  kSecuredInbound = 171,       // refusal: secured-inbound directory
  kSecuredZoneSpecific = 211,  // refusal: secured zone-specific directory
  kZoneSpecific = 281,         // refusal: zone-specific directory
  kSentLineEnd = 331,          // after the size in a sent file's line
  kWrongPassword = 371,        // refusal: wrong password
  kSysopCopyHead = 421,        // first line of the sysop copy
  kBusyHead = 481,             // report head of a busy run
  kSpeedWindowClosed = 651,    // refusal: speed window at 0 %
  kBusyNotice = 741,           // busy notice, before the busy task number
  kBusyNoticeEnd = 771,        // busy notice, after the busy task number
  kScreenTitle = 871,          // title of the status screen
  kRefusalHead = 921,          // head of every whole-request refusal
  kNoRequestsAtAll = 1001,     // refusal: request policy 2
  kNotListed = 1051,           // refusal: request policy 1, caller not listed
  kNoRequestList = 1111,       // the request list does not exist
  kAllowanceExceeded = 1181,
  kTimePerCallExceeded = 1231,
  kDayLimitReached = 1311,
  kCallLimitReached = 1381,
  kTooSlow = 1451,  // refusal: speed below the minimum
  kNotFound = 1531,
  kQueuedOffline = 1571,
  kOnCdromVolume = 1651,
  kNotOnDisk = 1701,
  kScreenLabel1 = 1721,  // the six labels of the status screen, 20 apart
  kScreenLabel2 = 1741,
  kScreenLabel3 = 1761,
  kScreenLabel4 = 1781,
  kScreenLabel5 = 1801,
  kScreenLabel6 = 1821,
  kSessionLabel = 1841,  // label of the status-screen session line
  kUnsecuredSession = 1861,
  kSecuredSession = 1881,
  kUnlistedCaller = 1901,
  kListedCaller = 1921,
  kNodeLimitsStats = 1941,  // report statistics under node-specific limits
  kNodeLimitsMark = 1971,   // status-screen mark of node-specific limits
  kReportHeadLine = 1981,   // report-head line after the head template
  kCostTooHigh = 2021,      // refusal: call cost above the maximum
  kSentBefore = 2092,       // sent to this caller in an earlier call
  kTooManyMatches = 2161,   // more matches than the per-name maximum
};

// The secured text of a session (flag 0 or 1) and the listed text of a
// caller.
constexpr MessageId SecuredText(int secured) {
  return secured ? MessageId::kSecuredSession : MessageId::kUnsecuredSession;
}
constexpr MessageId ListedText(int listed) {
  return listed ? MessageId::kListedCaller : MessageId::kUnlistedCaller;
}

// Records 1 to 10 of TEMPLATE.ZOV.
enum class TemplateId : int {
  kReportHead = 1,
  kOwnSystem = 2,  // the own sysop, system and address
  kThisCall = 3,
  kToday = 4,
  kInTotal = 5,
  kLeftToday = 6,
  kNotFoundOffline = 7,  // one line: a name found on no volume
  kFilesBbsNote = 8,
  kTicNote = 9,
  kLimits = 10,
};

}  // namespace requests
