// Task semaphores: the files in the mailer's semaphore directory that mark a
// program as running on a task ("ZOVIX." + task and the like).  A run holds
// its own semaphore from its creation to its removal: the file stays open
// with a hold on it (platform::File::TryHold), which the system lets go when
// the process ends, however it ends.  So a semaphore that no process holds
// is one a run left behind when it broke off, and may be deleted; one that
// is held belongs to a run that is still working, and is never deleted.
//
// The check of a run is written here once: the own task's leftovers go, the
// other programs' semaphores are looked for task by task, the own one is
// made.  Each program passes its rules (SemaphoreRules): its own name, the
// leftovers it clears, which programs' semaphores keep it from its work and
// the tasks it looks at; what it does when it finds one is its own.
#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace shared {

class TaskSemaphore {
 public:
  // Creates the semaphore at `path` (opened as `spec` says: the programs
  // create theirs for output or for appending) and holds it.  False when
  // another run holds a semaphore of that name: it stays as it is and this
  // run holds nothing.  Errors of the open are the platform's.
  bool Create(const std::string& path, const platform::OpenSpec& spec);
  bool Held() const { return file_.IsOpen(); }
  const std::string& Path() const { return path_; }
  // Deletes the semaphore this run holds (unless it is no longer the file
  // its name gives) and lets it go.  Errors of the delete are the platform's;
  // the hold is let go all the same.
  void Remove();

 private:
  platform::File file_;
  std::string path_;
};

// Whether a process holds the semaphore: the program it marks is running.
// False when there is none.
bool SemaphoreHeld(const std::string& path);

// Deletes the semaphore when it exists and no process holds it; a held one
// stays.  Errors of the delete (75 for a read-only file, ...) are the
// platform's.
void DeleteStaleSemaphore(const std::string& path);

// The way out of a run: the semaphore `path` goes when this run holds it
// (`own`) or when no process holds it; one that another run holds stays.
void RemoveSemaphore(TaskSemaphore& own, const std::string& path);

// Takes the own semaphore back from a run that ends beside another program
// before its work: deleted and let go.  A delete that fails leaves one that
// nobody holds once the run has ended, which the next run on the task clears.
void WithdrawSemaphore(TaskSemaphore& own);

// The programs of the family by the names of their semaphores.
inline constexpr std::string_view kZovixName = "ZOVIX";
inline constexpr std::string_view kZovIndexName = "ZOVINDEX";
inline constexpr std::string_view kZovStatName = "ZOVSTAT";
inline constexpr std::string_view kZovSetupName = "ZOVSETUP";

// The semaphore of a program on a task: dir + program + "." + task.
std::string SemaphoreName(std::string_view dir, std::string_view program, std::string_view task);

// What a program passes to the check of its task.
struct SemaphoreRules {
  std::string_view own;                            // the program's own name
  std::span<const std::string_view> clearedFirst;  // the own task's leftovers, in this order
  std::span<const std::string_view> busyWith;      // whose semaphores keep the run from its work
  int firstTask = 0;                               // the lowest task looked at; 255 the highest
  // A directory that cannot be looked at (its drive not there) holds no
  // semaphore: the error comes with the own semaphore's creation.
  bool lookQuietly = false;
  // How the own semaphore is made: created for output or for appending.
  platform::OpenSpec createAs{platform::Mode::Append, platform::Access::Write,
                              platform::Share::DenyNone};
};

// Deletes the own task's leftovers (rules.clearedFirst, in that order) that
// no run holds; naming(name) is told each name before it is touched, so
// that an error names it.
void ClearStaleSemaphores(const std::string& dir, const SemaphoreRules& rules,
                          std::string_view task,
                          const std::function<void(const std::string&)>& naming);

// Creates the own semaphore of the task (rules.own, made as rules.createAs)
// and holds it; naming(name) is told its name first.  False when another run
// of the program holds it.
bool CreateOwnSemaphore(TaskSemaphore& held, const std::string& dir, const SemaphoreRules& rules,
                        std::string_view task,
                        const std::function<void(const std::string&)>& naming);

// The tasks on which another program of rules.busyWith has a semaphore,
// from rules.firstTask to 255 in order.  The first look is one over every
// task (the extension "*"): when it finds nothing, no task is looked at.
//
// The look and the creation of the own semaphore are two steps, and another
// program may pass its look between them: each would miss the other.  So a
// run looks again once its own semaphore is made and held (AfterOwn), and
// takes what it finds there as it takes what the first look finds.  Of two
// programs that start together, the one that took its hold later finds the
// other's; when both find each other, both answer busy, which is safe: the
// mailer calls again and cron runs again, and nothing was touched.
class SemaphoreScan {
 public:
  SemaphoreScan(std::string dir, const SemaphoreRules& rules);
  // The look again once this run holds `own`: the same tasks and programs,
  // but only a semaphore that a process holds counts (one that is made but
  // not held yet belongs to a run that will find this one), and never the
  // own one.
  static SemaphoreScan AfterOwn(std::string dir, const SemaphoreRules& rules,
                                const TaskSemaphore& own);
  // The next such task after the one found last; none when there is no
  // more.  eachTask() runs before each task is looked at.
  std::optional<int> Next(const std::function<void()>& eachTask = {});
  // Whether one of the programs has a semaphore on the task.
  bool Has(std::span<const std::string_view> programs, int task) const;

 private:
  bool Any(std::span<const std::string_view> programs, std::string_view task) const;
  bool Counts(const std::string& name, bool everyTask) const;
  bool OthersMatch(const std::string& pattern) const;

  std::string dir_;
  SemaphoreRules rules_;
  std::string own_;  // the look again: the own semaphore, never counted
  int task_;         // the next task to look at
  bool looked_ = false;
};

}  // namespace shared
