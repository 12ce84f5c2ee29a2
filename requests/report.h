// The report: start (packet, sysop copy, log header, report head), the
// completion with statistics and limits, the option summary and trailer,
// and the finish of the run.
#pragma once

namespace requests {

struct RequestSession;
struct StepContext;
struct RunLog;
struct Invocation;
struct MailerContext;
struct Caller;
struct Semaphores;
struct Texts;
struct Limits;
struct CallTotals;
struct NodeState;
struct IndexSearch;
struct Outputs;

// Report packet, sysop copy, files-per-call cap, log header and report head.
void StartReport(RequestSession& s);

// Statistics and limit templates, and the write-back of the caller record.
void CompleteReport(StepContext& step, const Caller& caller, const Texts& texts,
                    const Limits& limits, CallTotals& totals, NodeState& node, Outputs& out);

// Busy notice, option summary, trailer and tear line; the general handler
// is put back in force, fresh.
void AppendOptionSummary(StepContext& step, const Invocation& run, const MailerContext& mailer,
                         const Caller& caller, const Semaphores& semaphores, const NodeState& node,
                         const Texts& texts, Outputs& out);

// Writes the packets, the summary log lines and zovix.rq, deletes the
// hand-over files and the own semaphore.  Returns the exit code: 0, the
// number of an error met while finishing, or the code of a call that could
// not be served.
int FinishRun(RequestSession& s);

// The way out when the program ends at once, without the finish: a report
// begun and not ended is taken back from the caller (and a sysop copy
// begun is deleted), and the own semaphore is deleted.
void LeaveAtOnce(RunLog& log, const Caller& caller, Outputs& out, NodeState& node,
                 IndexSearch& index, Semaphores& semaphores);

}  // namespace requests
