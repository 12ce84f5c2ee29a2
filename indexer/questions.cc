#include "indexer/questions.h"

#include "formats/text_rules.h"
#include "indexer/time_slice.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shared/input_field.h"

namespace indexer {

void AskYesNo(RunTask& task, std::string& answer) {
  double start = platform::Timer();
  answer.clear();
  auto decided = [&] { return answer == "Y" || answer == "y" || answer == "N" || answer == "n"; };
  while (!decided() && SecondsSince(start) < 15.0) {
    int key = platform::InKey();
    if (key > 0) {
      answer = std::string(1, static_cast<char>(key));
    } else if (key < 0) {
      answer = std::string("\0", 1) + static_cast<char>(-key);
    } else {
      answer.clear();
    }
    CountRound(task, 100);
    if (!decided()) platform::Idle();
  }
  for (char& c : answer)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void EnterCdName(RunTask& task, std::string& name, int index) {
  std::string allowed =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-_!$%&()][=#*"
      "\x84\x94\x81\x8E\x99\x9A:/.1234567890";
  platform::PrintAt(12, 16, "ENTER the name of the CD-Rom" + formats::NumText(index + 1) + ": ",
                    11);
  // Any key goes on; the key itself is dropped.  The wait gives up the time
  // slice through the keyboard's own polling.
  ReleaseTimeSlice(task);
  platform::GetKey();
  platform::Locate(16, 16);
  int16_t window = 20;
  int16_t exitCode = 0;
  name = shared::InputField(20, window, name, allowed, 0, "", 0, exitCode);
  platform::PrintAt(16, 16, std::string(48, ' '), 11);
}

}  // namespace indexer
