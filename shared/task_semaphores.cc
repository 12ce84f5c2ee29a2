#include "shared/task_semaphores.h"

#include <chrono>
#include <thread>
#include <vector>

#include "formats/field.h"
#include "platform/dir.h"
#include "platform/dos_error.h"

namespace shared {
namespace {

// A look at a semaphore that may end in its deletion: opened for writing, so
// that its hold keeps both the semaphore's creator and any other such look
// away until the look is over.
constexpr platform::OpenSpec kDeletingLook{platform::Mode::Binary, platform::Access::ReadWrite,
                                           platform::Share::DenyNone};
// A look that only tests for a holder: held beside other such looks.
constexpr platform::OpenSpec kTestingLook{platform::Mode::Binary, platform::Access::Read,
                                          platform::Share::DenyNone};

// A hold refused to a new semaphore is either another run's, which stays, or
// another program's look at a leftover of that name, which is over within
// moments: a few tries tell the two apart.
constexpr int kCreateTries = 10;
constexpr auto kBetweenTries = std::chrono::milliseconds(2);

// The highest task a scan looks at.
constexpr int kHighestTask = 255;
// The extension that stands for every task.
constexpr std::string_view kEveryTask = "*";

}  // namespace

bool TaskSemaphore::Create(const std::string& path, const platform::OpenSpec& spec) {
  file_.Close();
  path_ = path;
  for (int attempt = 0; attempt < kCreateTries; ++attempt) {
    platform::File file = platform::File::Open(path, spec);
    if (file.TryHold()) {
      // A leftover deleted after the open and before the hold: make it anew.
      if (!file.StillNamed()) continue;
      file_ = std::move(file);
      return true;
    }
    file.Close();
    std::this_thread::sleep_for(kBetweenTries);
  }
  return false;
}

void TaskSemaphore::Remove() {
  if (!file_.IsOpen()) return;
  // Deleted while still held, so that nobody sees it unheld before it goes.
  try {
    if (file_.StillNamed()) platform::Kill(path_);
  } catch (const platform::DosError&) {
    file_.Close();
    throw;
  }
  file_.Close();
}

bool SemaphoreHeld(const std::string& path) {
  if (!platform::Exists(path)) return false;
  platform::File look;
  try {
    look = platform::File::Open(path, kTestingLook);
  } catch (const platform::DosError& e) {
    if (e.number == platform::kFileNotFound) return false;
    throw;
  }
  return !look.TryHold();
}

void DeleteStaleSemaphore(const std::string& path) {
  if (!platform::Exists(path)) return;
  platform::File look = platform::File::Open(path, kDeletingLook);
  if (!look.TryHold() || !look.StillNamed()) return;
  platform::Kill(path);
}

void RemoveSemaphore(TaskSemaphore& own, const std::string& path) {
  if (path.empty()) return;
  if (own.Held() && own.Path() == path) own.Remove();
  else DeleteStaleSemaphore(path);
}

void WithdrawSemaphore(TaskSemaphore& own) {
  try {
    own.Remove();
  } catch (const platform::DosError&) {
  }
}

std::string SemaphoreName(std::string_view dir, std::string_view program, std::string_view task) {
  return std::string(dir) + std::string(program) + "." + std::string(task);
}

namespace {

// Whether a semaphore (or a pattern of them) is there; a quiet look takes a
// directory it cannot reach for an empty one.
bool SemaphoreThere(const std::string& pattern, bool quietly) {
  try {
    return platform::Exists(pattern);
  } catch (const platform::DosError&) {
    if (quietly) return false;
    throw;
  }
}

}  // namespace

void ClearStaleSemaphores(const std::string& dir, const SemaphoreRules& rules,
                          std::string_view task,
                          const std::function<void(const std::string&)>& naming) {
  for (std::string_view program : rules.clearedFirst) {
    const std::string name = SemaphoreName(dir, program, task);
    naming(name);
    if (SemaphoreThere(name, rules.lookQuietly)) DeleteStaleSemaphore(name);
  }
}

bool CreateOwnSemaphore(TaskSemaphore& held, const std::string& dir, const SemaphoreRules& rules,
                        std::string_view task,
                        const std::function<void(const std::string&)>& naming) {
  const std::string name = SemaphoreName(dir, rules.own, task);
  naming(name);
  return held.Create(name, rules.createAs);
}

SemaphoreScan::SemaphoreScan(std::string dir, const SemaphoreRules& rules)
    : dir_(std::move(dir)), rules_(rules), task_(rules.firstTask) {}

SemaphoreScan SemaphoreScan::AfterOwn(std::string dir, const SemaphoreRules& rules,
                                      const TaskSemaphore& own) {
  SemaphoreScan again(std::move(dir), rules);
  again.own_ = own.Path();
  return again;
}

// Whether a semaphore (or, over every task, a pattern of them) counts: on
// the first look when it is there, on the look again when another run holds
// it.  Over every task the look again only passes over the own semaphore,
// which its program's pattern matches; the tasks are looked at one by one.
bool SemaphoreScan::Counts(const std::string& name, bool everyTask) const {
  if (own_.empty()) return SemaphoreThere(name, rules_.lookQuietly);
  if (everyTask) return OthersMatch(name);
  return name != own_ && SemaphoreThere(name, rules_.lookQuietly) && SemaphoreHeld(name);
}

// Whether the pattern matches a name beside the own semaphore's.
bool SemaphoreScan::OthersMatch(const std::string& pattern) const {
  std::vector<std::string> names;
  try {
    names = platform::FindNames(pattern);
  } catch (const platform::DosError&) {
    if (rules_.lookQuietly) return false;
    throw;
  }
  const std::string ownName = formats::UpperAscii(own_.substr(own_.find_last_of("\\:") + 1));
  for (const std::string& name : names)
    if (formats::UpperAscii(name) != ownName) return true;
  return false;
}

bool SemaphoreScan::Any(std::span<const std::string_view> programs, std::string_view task) const {
  for (std::string_view program : programs)
    if (Counts(SemaphoreName(dir_, program, task), task == kEveryTask)) return true;
  return false;
}

bool SemaphoreScan::Has(std::span<const std::string_view> programs, int task) const {
  return Any(programs, std::to_string(task));
}

std::optional<int> SemaphoreScan::Next(const std::function<void()>& eachTask) {
  if (!looked_) {
    looked_ = true;
    if (!Any(rules_.busyWith, kEveryTask)) task_ = kHighestTask + 1;
  }
  for (; task_ <= kHighestTask; ++task_) {
    if (eachTask) eachTask();
    if (Has(rules_.busyWith, task_)) return task_++;
  }
  return std::nullopt;
}

}  // namespace shared
