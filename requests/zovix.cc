#include "requests/zovix.h"

#include "requests/handover.h"
#include "requests/line_text.h"
#include "requests/names.h"
#include "requests/node.h"
#include "requests/offline.h"
#include "requests/report.h"
#include "requests/reqlist.h"
#include "requests/search.h"
#include "requests/session.h"
#include "requests/startup.h"
#include "requests/step.h"
#include "requests/tasksetup.h"
#include "requests/texts.h"
#include "shared/run_checks.h"

namespace requests {

namespace {

// A request that is not busy: refusals, request list,
// names, search, offline queue, report completion.
void ServeRequest(RequestSession& s) {
  RefusalOutcome outcome = RefusalOutcome::Proceed;
  Step(s, [&] { outcome = ApplyWholeRequestRefusals(s); });
  if (outcome == RefusalOutcome::Proceed) {
    bool search = false;
    try {
      Step(s, [&] { LoadMagicList(s.log, s.caller, s.setup, s.request); });
      Step(s, [&] { ReadRequestList(s); });
      // The names are searched under the general handler, in force again.
      PutGeneralHandlerBack(s);
      Step(s, [&] { search = ResolveRequestedNames(s); });
      if (search) {
        s.index.pass = 0;
        s.index.path = s.paths.filesPath;
        s.index.dirListPath = s.paths.dirsPath;
        Step(s, [&] { SearchIndex(s); });
        Step(s, [&] { QueueOfflineRequests(s); });
      }
    } catch (const shared::Stop& stop) {
      if (stop.kind != shared::StopKind::NameSearch) throw;
      // A refusal ended the name search; the report is completed.  The
      // refusal's own line is ended first, so the completion starts on a
      // line of its own.
      if (s.outputs.report.size() < 2 ||
          s.outputs.report.compare(s.outputs.report.size() - 2, 2, kCrLf) != 0)
        s.outputs.report += kCrLf;
    }
  } else if (outcome == RefusalOutcome::CallsUsedUp) {
    Step(s, [&] { RemoveDuplicateNames(s.request.names, s.request.count); });
  }
  CompleteReport(s);
}

void RunRequest(RequestSession& s, int argc, char** argv) {
  // Start-up and the mailer's configuration.
  StartUp(s, argc, argv);
  // Hand-over.
  Step(s, [&] {
    if (s.run.srif) ReadSrifFile(s.log, s.run, s.mailer, s.caller);
    else ParseSessionSwitches(s);
  });
  // Response list, semaphores, remote-info file.
  OpenSessionOutputs(s);
  // Task record.
  LoadSetupRecord(s);
  // Texts, templates, trailer, speed window.
  LoadTextsAndTemplates(s);
  // Caller, node limits, caller record, screen, sent-files list, report start.
  SetUpCallerAndNode(s);
  StartReport(s);
  // A busy run reports only that another program is active.
  if (!s.semaphores.busy) ServeRequest(s);
  AppendOptionSummary(s);
}

// The request and its finish; the exit code.
int RunSession(RequestSession& s, int argc, char** argv) {
  try {
    try {
      RunRequest(s, argc, argv);
    } catch (const shared::Stop& stop) {
      // The finish, straight or after a refusal ended the name search.
      if (stop.kind == shared::StopKind::Exit) throw;
    }
    return FinishRun(s);
  } catch (const shared::Stop& stop) {
    LeaveAtOnce(s);
    return stop.code;
  }
}

}  // namespace

int RunZovix(int argc, char** argv, shared::FailureRecord& failures) {
  if (!shared::DriveMapUsable("zovix")) return shared::kExitEnvironment;
  RequestSession s;
  const int code = RunSession(s, argc, argv);
  failures = s.failures;
  return code;
}

}  // namespace requests
