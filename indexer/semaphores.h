// The task semaphores that keep zovindex apart from the other programs.
#pragma once
#include "indexer/run.h"

namespace indexer {

// Deletes the stale semaphores of the own task, then looks for the other
// programs on tasks 0 to 255.  Another zovindex ends the run at once, another
// program after one wait of 15 seconds for its task (shared::Stop, Exit 255).
// The own semaphore's name is noted for the way out.
void GuardSemaphores(const shared::MailerSettings& mailer, RunTask& task, RunLog& log,
                     WayOut& wayOut);

// Creates the own semaphore, which the way out deletes.
void CreateOwnSemaphore(const shared::MailerSettings& mailer, RunTask& task, RunLog& log,
                        WayOut& wayOut);

}  // namespace indexer
