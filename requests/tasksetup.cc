#include "requests/tasksetup.h"

#include <optional>
#include <string>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "platform/dir.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "requests/data_file.h"
#include "requests/keep_alive.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "requests/session.h"
#include "requests/step.h"
#include "shared/open_specs.h"
#include "shared/run_checks.h"
#include "shared/task_record.h"

namespace requests {

namespace {

// A task without a record cannot run: the message on the screen, the own
// semaphore deleted, and the program ends.
[[noreturn]] void NoRecordForTask(const Invocation& run, RunLog& log, Semaphores& semaphores,
                                  Outputs& out) {
  platform::Beep();
  platform::Cls();
  platform::PrintLine();
  platform::PrintLine();
  platform::PrintLine("No record for task " + run.taskText + " found !");
  shared::NoticeOffScreen("No record for task " + run.taskText + " found !");
  try {
    if (!semaphores.ownPath.empty() && FileExists(semaphores.ownPath))
      shared::RemoveSemaphore(semaphores.held, semaphores.ownPath);
  } catch (const platform::DosError&) {
  }
  out.responseList.Close();
  log.file.Close();
  throw shared::Stop{shared::StopKind::Exit, kExitTaskCannotRun};
}

// A SETUP.ZOV that is missing or empty is error 202.
[[noreturn]] void SetupMissing(const RunPaths& paths) {
  throw platform::DosError(kErrSetupMissing, paths.setupPath);
}

}  // namespace

void LoadSetupRecord(StepContext& step, const Invocation& run, const RunPaths& paths,
                     Semaphores& semaphores, Outputs& out, TaskSetup& setup, Limits& limits) {
  setup.record = formats::SetupRecord();
  setup.record.taskNumber = run.taskNumber;
  // A file shorter than half a record holds none, so the task has no
  // record there.
  auto noRecord = [&] { NoRecordForTask(run, step.log, semaphores, out); };
  const shared::SetupRefusals refusals{[&] { SetupMissing(paths); }, [&] { SetupMissing(paths); },
                                       noRecord, noRecord};
  // The configuration-error handler.
  bool read = Step(step, Handler::Config, [&] {
    step.log.lastFile = "FILE: " + paths.setupPath;
    setup.record = shared::LoadSetupRecord(paths.setupPath, run.taskNumber, refusals);
  });
  // After an error the run goes on with an all-zero record.
  if (!read) setup.record = formats::SetupRecord();
  // The settings.
  Step(step, [&] { TakeSetupFields(step.log, step.keepAlive, setup, limits); });
}

namespace {

// The CD-ROM flag from the first drive slot, which keeps its cleaned text.
void TakeCdromFlag(TaskSetup& setup) {
  std::string slot = setup.record.cdDrives[0];
  std::string cleanSlot = formats::CleanCutNulInPlace(slot);
  setup.record.cdDrives[0] = slot;
  setup.cdromFlag = !cleanSlot.empty() && static_cast<unsigned char>(slot[0]) > 0;
}

// The help file's name and path; the field keeps what stands
// before its first NUL, cut after its first blank.
void TakeHelpFile(TaskSetup& setup) {
  std::string help = setup.record.helpFile;
  size_t nul = help.find('\0');
  if (nul != std::string::npos) help.resize(nul);
  setup.helpName.clear();
  if (!help.empty()) {
    std::string helpDir;
    formats::SplitPathName(help, helpDir, setup.helpName);
    setup.record.helpFile = help;
  }
  setup.helpFilePath = platform::ToDosForm(formats::CleanCutNul(help));
}

// The task's own log, when the record names one, takes over from zovix.err.
void SwitchToTaskLog(RunLog& log, formats::SetupRecord& r) {
  std::string logName = r.logFile;
  std::string cleanLog = formats::CleanCutNulInPlace(logName);
  r.logFile = logName;
  cleanLog = platform::ToDosForm(cleanLog);
  if (cleanLog.empty()) return;
  log.fileName = cleanLog;
  OpenDataFile(log, cleanLog, shared::kAppendShared, log.file);
}

// Allowance: a divisor of 0 counts as 30000; a check flag other than "Y"
// (either case) becomes "N".
void NormalizeAllowance(formats::SetupRecord& r) {
  if (r.allowanceDivisor == 0) r.allowanceDivisor = 30000;
  std::string check = r.allowanceCheck.substr(0, 1);
  if (formats::UpperAscii(check) != "Y") r.allowanceCheck = "N";
}

}  // namespace

void TakeSetupFields(RunLog& log, KeepAlive& keepAlive, TaskSetup& setup, Limits& limits) {
  limits.TakeLimits(setup.record);
  TakeCdromFlag(setup);
  setup.offlineMode = setup.record.offlineMode;
  TakeHelpFile(setup);
  // The rule line of the sysop copy.
  setup.ruleLine = " " + Rule('_') + kCrLf;
  SwitchToTaskLog(log, setup.record);
  // Keep-alive and COM port; the first keep-alive goes out at once.
  keepAlive.seconds = setup.record.keepAliveSeconds;
  keepAlive.comPort = setup.record.comPort;
  KeepAliveNow(keepAlive);
  NormalizeAllowance(setup.record);
}

}  // namespace requests
