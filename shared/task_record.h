// The task's record of SETUP.ZOV, loaded the same way by the three
// programs: the file is looked for, opened shared for reading as records of
// 1880 bytes and searched for the first record whose task number is the
// run's.  What a program does when the file is missing, empty, too short
// to hold a record, or holds no record of the task, are its refusals: it
// passes them, and each either ends the run (throws) or returns, and the
// run goes on with a record of binary zeros.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "formats/setup_record.h"

namespace shared {

struct SetupRefusals {
  std::function<void()> missing;        // no such file
  std::function<void()> empty;          // a file of 0 bytes
  std::function<void()> noWholeRecord;  // 1 to 940 bytes: the record count rounds to 0
  std::function<void()> noRecord;       // no record holds the task
};

// The first record of `task` in the SETUP.ZOV at `path`, or what a refusal
// that returns leaves: a record of binary zeros.  eachRecord() runs before
// each record is read.  The file is closed before a refusal; errors of the
// file are the platform's.
formats::SetupRecord LoadSetupRecord(const std::string& path, int16_t task,
                                     const SetupRefusals& refusals,
                                     const std::function<void()>& eachRecord = {});

}  // namespace shared
