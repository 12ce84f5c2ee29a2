#include "requests/zovix.h"

#include "requests/handover.h"
#include "requests/limits.h"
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

void PrepareRequest(RequestSession& s, int argc, char** argv) {
  // Start-up and the mailer's configuration.
  StartUp(s, argc, argv);
  // Hand-over.
  Step(s.step, [&] {
    if (s.run.srif) ReadSrifFile(s.step.log, s.run, s.mailer, s.caller);
    else ParseSessionSwitches(s.step, s.run, s.mailer, s.caller);
  });
  // Response list, semaphores, remote-info file.
  OpenSessionOutputs(s.step, s.run, s.paths, s.mailer, s.caller, s.semaphores, s.outputs);
  // Task record.
  LoadSetupRecord(s.step, s.run, s.paths, s.semaphores, s.outputs, s.setup, s.limits);
  // Texts, templates, trailer; the minimum speed and the speed window.
  LoadTextsAndTemplates(s.step, s.run, s.paths, s.caller, s.mailer, s.setup, s.texts);
  TakeSpeedLimits(s.step, s.run, s.paths, s.caller, s.setup, s.limits, s.texts);
  // Caller, node limits, caller record, screen, sent-files list.
  SetUpCallerAndNode(s);
}

namespace {

// The requested names: the magic list, the request list, the names made
// ready, the search of the index and the offline queue.  Ended when a
// refusal ended the search of the names.
SearchFlow SearchRequestedNames(RequestSession& s) {
  Step(s.step, [&] { LoadMagicList(s.step.log, s.caller, s.setup, s.request); });
  Step(s.step, [&] {
    ReadRequestList(s.step.log, s.setup, s.mailer, s.caller, s.node, s.request, s.texts, s.outputs);
  });
  // The names are searched under the general handler, in force again.
  PutGeneralHandlerBack(s.step);
  NamesOutcome names = NamesOutcome::NoSearch;
  Step(s.step, [&] { names = ResolveRequestedNames(s); });
  if (names == NamesOutcome::SearchEnded) return SearchFlow::Ended;
  if (names == NamesOutcome::NoSearch) return SearchFlow::GoesOn;
  s.index.pass = 0;
  s.index.path = s.paths.filesPath;
  s.index.dirListPath = s.paths.dirsPath;
  SearchFlow flow = SearchFlow::GoesOn;
  Step(s.step, [&] { flow = SearchIndex(s); });
  if (flow == SearchFlow::Ended) return flow;
  Step(s.step, [&] { flow = QueueOfflineRequests(s); });
  return flow;
}

// A refusal ended the search of the names; the report is completed.  The
// refusal's own line is ended first, so the completion starts on a line of
// its own.
void EndRefusalLine(std::string& report) {
  if (report.size() < 2 || report.compare(report.size() - 2, 2, kCrLf) != 0) report += kCrLf;
}

// A request that is not busy: refusals, the requested names, report
// completion.
void ServeRequest(RequestSession& s) {
  RefusalOutcome outcome = RefusalOutcome::Proceed;
  Step(s.step, [&] {
    outcome = ApplyWholeRequestRefusals(s.setup, s.mailer, s.caller, s.node, s.limits, s.texts,
                                        s.outputs.report);
  });
  if (outcome == RefusalOutcome::Proceed) {
    if (SearchRequestedNames(s) == SearchFlow::Ended) EndRefusalLine(s.outputs.report);
  } else if (outcome == RefusalOutcome::CallsUsedUp) {
    Step(s.step, [&] { RemoveDuplicateNames(s.request.names, s.request.count); });
  }
  CompleteReport(s.step, s.caller, s.texts, s.limits, s.totals, s.node, s.outputs);
}

void RunRequest(RequestSession& s, int argc, char** argv) {
  PrepareRequest(s, argc, argv);
  StartReport(s);
  // A busy run reports only that another program is active.
  if (!s.semaphores.busy) ServeRequest(s);
  AppendOptionSummary(s.step, s.run, s.mailer, s.caller, s.semaphores, s.node, s.texts, s.outputs);
}

// The request and its finish, or the end at once; the exit code.
int RunSession(RequestSession& s, int argc, char** argv) {
  try {
    RunRequest(s, argc, argv);
  } catch (const shared::Stop& stop) {
    if (stop.kind == shared::StopKind::Exit) {
      LeaveAtOnce(s.step.log, s.caller, s.outputs, s.node, s.index, s.semaphores);
      return stop.code;
    }
    // Straight to the finish.  A call that cannot be served says why on
    // standard error too (the log has it).
    if (s.notServedCode != 0 && s.step.log.file.IsOpen())
      shared::SayOnStderr("zovix", s.step.log.message);
  }
  return FinishRun(s);
}

}  // namespace

int RunZovix(int argc, char** argv, shared::FailureRecord& failures) {
  if (!shared::DriveMapUsable("zovix")) return shared::kExitEnvironment;
  RequestSession s;
  const int code = RunSession(s, argc, argv);
  failures = s.step.failures;
  return code;
}

}  // namespace requests
