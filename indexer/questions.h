// What the index builder asks the sysop at the keyboard.
#pragma once
#include <string>

#include "indexer/run.h"

namespace indexer {

// Waits up to 15 seconds for Y or N; answer = the key in lower case ("" after
// a time-out).
void AskYesNo(RunTask& task, std::string& answer);

// Asks for the name of the disc that goes into drive slot index.
void EnterCdName(RunTask& task, std::string& name, int index);

}  // namespace indexer
