// Report texts (messages.zov), templates (TEMPLATE.ZOV), the report trailer
// and the speed window.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace requests {

struct StepContext;
struct Invocation;
struct RunPaths;
struct Caller;
struct MailerContext;
struct TaskSetup;
struct Texts;

// What the preparation of the message block puts into the texts.
struct TextContext {
  std::string ownSysop;  // after text 421
  std::string longDate;  // "@DATE@" of text 921
  std::string timeNow;   // "@TIME@" of text 921 (the time of loading)
  int16_t maxCost = 0;   // "@MAXCOST@" of text 2021
};

// The texts of messages.zov: where each lies in the 2221-byte block, how long
// it is, and whether it is taken raw (blanks and all) rather than cleaned.
struct MessageTextSlot {
  int position;  // 1-based
  int length;
  bool raw;
};
std::vector<MessageTextSlot> MessageTextSlots();

// Prepares every text of the 2221-byte block, by position.
std::map<int, std::string> PrepareMessageTexts(std::string_view block, const TextContext& context);

// Line n (1 to 4) of a template record: the 76 characters at n * 76 - 75
// without trailing blanks; a single blank when that begins with NUL;
// otherwise cut before its first NUL.
void GetTemplateLine(std::string& line, std::string_view record, int n);

// The text of template record `number` (1 to 10): its lines joined with
// CR LF, lines that begin with byte 1 left out; record 7 has one line.
std::string TemplateText(std::string_view record, int number);

// The loading step after the task record: the texts, the status-screen
// session line, the number of own addresses, the templates and the
// trailer.
void LoadTextsAndTemplates(StepContext& step, const Invocation& run, const RunPaths& paths,
                           const Caller& caller, MailerContext& mailer, TaskSetup& setup,
                           Texts& texts);

}  // namespace requests
