#include "indexer/zovindex.h"

#include <algorithm>
#include <vector>

#include "formats/index_records.h"
#include "formats/text_rules.h"
#include "formats/volume_line.h"
#include "indexer/directory_lists.h"
#include "indexer/errors.h"
#include "indexer/file_index.h"
#include "indexer/mailer.h"
#include "indexer/offline_steps.h"
#include "indexer/run_log.h"
#include "indexer/semaphores.h"
#include "indexer/setup.h"
#include "indexer/startup.h"
#include "indexer/volumes.h"
#include "platform/dir.h"
#include "platform/screen.h"
#include "shared/open_specs.h"
#include "shared/run_checks.h"
#include "shared/run_log.h"

namespace indexer {
namespace {

// Removes the new DIRS.ZOV and FILES.ZOV of a build that did not finish, so
// the previous pair stays in force.  A new FILES.ZOV without its DIRS.ZOV
// belongs to a pair half put in place and is left for the next run.
void DiscardNewIndex(const RunPaths& paths, DirectoryOutput& dirs, FileRuns& runs) {
  try {
    dirs.file.Close();
    runs.file.Close();
    if (platform::Exists(paths.newDirsName)) {
      platform::Kill(paths.newDirsName);
      if (platform::Exists(paths.newFilesName)) platform::Kill(paths.newFilesName);
    }
  } catch (const platform::DosError&) {
  }
}

// The line that tells, also to a run nobody watched, what the index in force
// holds: its files and directories and the CD-ROM volumes registered.  The
// number of files.
int32_t LogIndexSummary(const RunPaths& paths, RunLog& log) {
  auto records = [&](const std::string& name, int length) -> int32_t {
    log.currentFile = name;
    if (!platform::Exists(name)) return 0;
    platform::File f = platform::File::Open(name, shared::RecordsReadShared(length));
    return f.RecordCount();
  };
  int32_t files = std::max(0, records(paths.filesZov, formats::FileListRecord::kSize) - 1);
  int32_t directories = records(paths.dirsZov, formats::DirectoryRecord::kSize);
  int32_t volumes = records(paths.volumesZov, formats::VolumeLine::kLineBytes);
  Log(log, shared::LogText("- ", "  index in force: " + std::to_string(files) + " files in " +
                                     std::to_string(directories) + " directories, " +
                                     std::to_string(volumes) + " CD-ROM volumes registered"));
  return files;
}

// An index without a file because no directory the lists name is there is
// said on standard error too, where a run from cron is read.
void SayWhenNothingListedExists(const IndexRun& run, int32_t files) {
  const bool noHardDiskDirectory = run.slots[0].dirBase == 0;
  if (files != 0 || run.dirs.missingListed == 0 || !noHardDiskDirectory) return;
  shared::SayOnStderr("zovindex", run.paths.filesZov +
                                      " holds no file: none of the listed directories exists (" +
                                      run.step.log.name + " names them)");
}

// A build the index limits refuse: the new pair goes and the index in force
// stays; the log and standard error say why, and the run takes the way out.
[[noreturn]] void RefuseBuild(StepContext& step, const RunPaths& paths, const WorkFiles& work,
                              DirectoryOutput& dirs, FileRuns& runs, const Refusal& refusal) {
  DiscardNewIndex(paths, dirs, runs);
  shared::SayOnStderr("zovindex", formats::Trim(refusal.text));
  Attempt(step, StepMarker::General, [&] {
    Log(step.log, shared::LogText("? ", refusal.text));
    BeginRuns(runs, work, step.log);
  });
  platform::Cls();
  SoundAlarm();
  throw shared::Stop{shared::StopKind::Finish};
}

// The steps of the build, from the directory lists to the line on the index
// in force; a refusal ends them where it comes.
std::optional<Refusal> BuildSteps(IndexRun& run) {
  StepContext& step = run.step;
  std::vector<formats::DirectoryRecord> collected;
  Attempt(step, StepMarker::General,
          [&] { BuildHdDirList(run.work, run.mailer, run.setup, run.dirs, step.log, collected); });
  Attempt(step, StepMarker::General,
          [&] { DeduplicateHdDirectories(run.work, run.task, step.log, collected); });
  std::optional<Refusal> refusal;
  Attempt(step, StepMarker::General, [&] {
    refusal = WriteDirectoryList(run.paths, run.slots, run.dirs, step.log, collected);
  });
  if (!refusal) Attempt(step, StepMarker::General, [&] { refusal = BuildFileRuns(run); });
  if (refusal) return refusal;
  int32_t files = -1;
  Attempt(step, StepMarker::General, [&] { files = LogIndexSummary(run.paths, step.log); });
  SayWhenNothingListedExists(run, files);
  return std::nullopt;
}

}  // namespace

void BuildIndex(IndexRun& run) {
  std::optional<Refusal> refusal;
  try {
    refusal = BuildSteps(run);
  } catch (const shared::Stop&) {
    // The way out: a build that did not finish leaves the pair in force.
    DiscardNewIndex(run.paths, run.dirs, run.runs);
    throw;
  }
  if (refusal) RefuseBuild(run.step, run.paths, run.work, run.dirs, run.runs, *refusal);
}

namespace {

// The start-up, from the command line to the task record applied.
void StartRun(IndexRun& run, std::string_view commandTail) {
  StepContext& step = run.step;
  RunLog& log = run.step.log;
  Attempt(step, StepMarker::General, [&] { ProgramStart(run, commandTail); });
  Attempt(step, StepMarker::General, [&] { MakeTempNames(run.work, run.sw); });
  Attempt(step, StepMarker::General, [&] { ShowSystemInfo(run.task); });
  Attempt(step, StepMarker::General, [&] { ReadMailerConfig(run.task, run.mailer, log); });
  Attempt(step, StepMarker::General,
          [&] { GuardSemaphores(run.mailer, run.task, log, run.wayOut); });
  Attempt(step, StepMarker::General,
          [&] { CreateOwnSemaphore(run.mailer, run.task, log, run.wayOut); });
  // Before anything can end the run: an index pair half put in place by an
  // interrupted run is completed while the semaphore keeps zovix away.
  Attempt(step, StepMarker::General, [&] { RecoverInterruptedIndex(run.paths, log); });
  Attempt(step, StepMarker::General, [&] { RemoveWorkLeftovers(run.runs, run.work, log); });
  Attempt(step, StepMarker::General,
          [&] { run.setup = LoadSetupRecord(run.paths, run.task, log, run.wayOut); });
  ApplySetup(step, run.setup, run.paths, run.task, run.sw, run.slots);
}

// The run order, from the start-up to the index build.
void RunSteps(IndexRun& run, std::string_view commandTail) {
  StartRun(run, commandTail);
  // The CD-ROM volume phase.  Each operation of the phase names its own
  // marker; only running out of memory gets past them.
  Attempt(run.step, StepMarker::General, [&] { CheckCdDrives(run); });
  // The offline-request steps; /OFFLINEONLY ends the run there.
  bool buildIndex = true;
  Attempt(run.step, AfterVolumePhase(run.volumes), [&] { buildIndex = RunRequestSteps(run); });
  if (buildIndex) BuildIndex(run);
}

// The run and its way out; the exit code.  A run that ends without the way
// out (the help text, the environment, another program active) gives its
// own code.
int RunIndexer(IndexRun& run, std::string_view commandTail) {
  try {
    RunSteps(run, commandTail);
  } catch (const shared::Stop& stop) {
    if (stop.kind == shared::StopKind::Exit) return stop.code;
  }
  return ProgramEnd(run);
}

}  // namespace

int RunZovindex(std::string_view commandTail, shared::FailureRecord& failures) {
  if (!shared::DriveMapUsable("zovindex")) return shared::kExitEnvironment;
  IndexRun run;
  const int code = RunIndexer(run, commandTail);
  // A run that ends with the number of its first failed step says that
  // failure, unless it has said why already.
  const std::optional<shared::Failure>& first = run.step.firstFailure;
  if (code != 0 && first && code == first->number && !shared::StandardErrorUsed())
    shared::SayFailure("zovindex", *first);
  failures = run.step.failures;
  return code;
}

}  // namespace indexer
