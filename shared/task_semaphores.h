// Task semaphores: the files in the mailer's semaphore directory that mark a
// program as running on a task ("ZOVIX." + task and the like).  A run holds
// its own semaphore from its creation to its removal: the file stays open
// with a hold on it (platform::File::TryHold), which the system lets go when
// the process ends, however it ends.  So a semaphore that no process holds
// is one a run left behind when it broke off, and may be deleted; one that
// is held belongs to a run that is still working, and is never deleted.
#pragma once
#include <string>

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
bool SemaphoreHeld(const std::string& path);

// Deletes the semaphore when it exists and no process holds it; a held one
// stays.  Errors of the delete (75 for a read-only file, ...) are the
// platform's.
void DeleteStaleSemaphore(const std::string& path);

// The way out of a run: the semaphore `path` goes when this run holds it
// (`own`) or when no process holds it; one that another run holds stays.
void RemoveSemaphore(TaskSemaphore& own, const std::string& path);

}  // namespace shared
