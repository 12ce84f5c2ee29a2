/*
 * Tests how a guarded step deals with what it throws: an exception becomes a numbered failure,
 * goes into a shared FailureRecord and is handed to a policy, whose answer decides whether the
 * step is run again, given up or ends the run. The first tests call GuardStep, mostly through a
 * recording policy, and then read the record. The later ones go one level up to RunProgram, which
 * hands a run its record, returns the exit code and may write the failure to standard error. There
 * the order of calls matters, because text already written to standard error keeps the failure
 * from being said again.
 */
#include "shared/step_guard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/testing.h"
#include "shared/run_checks.h"

namespace shared {
namespace {

class StepGuardTest : public ::testing::Test {
 protected:
  // The trace test compares the whole event list, so it depends on starting without events from an
  // earlier test.
  void SetUp() override { platform::testing::ResetAll(); }

  // Runs `step` under a policy that records what it was given and answers
  // Next.
  bool Run(const std::function<void()>& step) {
    // The result is GuardStep's own: true when the step ran through, false when it was given up on
    // the policy's Next.
    return GuardStep(record_, step, [&](const Failure& failure) {
      given_.push_back(failure);
      return Resume::Next;
    });
  }

  FailureRecord record_;
  // Failures in the order the policy got them. The list grows over several calls of Run, so a test
  // that loops has to clear it.
  std::vector<Failure> given_;
};

TEST_F(StepGuardTest, EveryFailureBecomesItsNumber) {
  struct Case {
    const char* what;
    std::function<void()> step;
    int16_t number;
    std::string file;
    // Nonzero just where the failure began as a host error: ENOSPC becomes kDiskFull in number and
    // is also kept here as it was.
    int hostErrno;
    // An exception's what() text; DOS errors leave it empty, since their number and file already
    // describe them.
    std::string text;
  } cases[] = {
      {"DOS error", [] { throw platform::DosError(platform::kFileNotFound, "C:\\A.ZOV"); },
       platform::kFileNotFound, "C:\\A.ZOV", 0, ""},
      {"host errno", [] { platform::ThrowErrno(ENOSPC, platform::Op::Write, "C:\\X"); },
       platform::kDiskFull, "C:\\X", ENOSPC, ""},
      {"bad_alloc", [] { throw std::bad_alloc(); }, platform::kOutOfMemory, "", 0,
       std::bad_alloc().what()},
      {"length_error", [] { throw std::length_error("too long"); }, platform::kOutOfMemory, "", 0,
       "too long"},
      {"other exception", [] { throw std::runtime_error("broken"); }, platform::kInternalError, "",
       0, "broken"},
  };
  for (const auto& c : cases) {
    // Without this the size check below would see 2 in the second case. The record needs no such
    // reset, as the next failure replaces the last one.
    given_.clear();
    EXPECT_FALSE(Run(c.step)) << c.what;
    // An assertion that ends the test, because given_[0] is read right after it.
    ASSERT_EQ(given_.size(), 1u) << c.what;
    EXPECT_EQ(given_[0].number, c.number) << c.what;
    EXPECT_EQ(given_[0].file, c.file) << c.what;
    EXPECT_EQ(given_[0].hostErrno, c.hostErrno) << c.what;
    EXPECT_EQ(given_[0].what, c.text) << c.what;
    ASSERT_TRUE(record_.last.has_value()) << c.what;
    EXPECT_EQ(record_.last->number, c.number) << c.what;
    // The policy returned an answer instead of throwing, so the failure is recorded but does not
    // count as the one that ended the run.
    EXPECT_FALSE(record_.endedRun) << c.what;
  }
}

TEST_F(StepGuardTest, AStepThatRunsThroughGoesToNoPolicy) {
  int ran = 0;
  EXPECT_TRUE(Run([&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(given_.empty());
  EXPECT_FALSE(record_.last.has_value());
}

// A Stop is a request to end the run and not a failure, so it must reach the caller with kind and
// code unchanged, without a policy call or a record entry.
TEST_F(StepGuardTest, AStopPassesThroughUntouched) {
  try {
    Run([] { throw Stop{StopKind::Exit, 3}; });
    // Reached if GuardStep swallowed the throw; without it the test would pass on the catch block
    // never being entered.
    FAIL() << "the stop was taken";
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.kind, StopKind::Exit);
    EXPECT_EQ(stop.code, 3);
  }
  EXPECT_TRUE(given_.empty());
  EXPECT_FALSE(record_.last.has_value());
}

// Traces both ways out of a retry loop: the policy gives up, or the step finally succeeds.
TEST_F(StepGuardTest, RetryRunsTheStepAgainUntilThePolicySaysNext) {
  int tries = 0;
  int asked = 0;
  bool done = GuardStep(
      record_,
      [&] {
        if (++tries < 3) throw platform::DosError(platform::kDeviceTimeout, "");
      },
      [&](const Failure&) { return ++asked < 2 ? Resume::Retry : Resume::Next; });
  EXPECT_FALSE(done);
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(asked, 2);

  tries = 0;
  done = GuardStep(
      record_,
      [&] {
        if (++tries < 3) throw platform::DosError(platform::kDeviceTimeout, "");
      },
      [&](const Failure&) { return Resume::Retry; });
  // Tries 1 and 2 fail and try 3 runs through. The result is true although failures came before
  // it.
  EXPECT_TRUE(done);
  EXPECT_EQ(tries, 3);
}

TEST_F(StepGuardTest, APolicyThatStopsTheRunMarksTheFailureAsTheEnd) {
  EXPECT_THROW(GuardStep(
                   record_, [] { throw platform::DosError(platform::kDiskFull, "C:\\X"); },
                   [](const Failure& f) -> Resume {
                     // The policy leaves by throwing instead of answering. The guard has to mark
                     // the record and still let this Stop out to the caller.
                     throw Stop{StopKind::Exit, f.number};
                   }),
               Stop);
  EXPECT_TRUE(record_.endedRun);
  // A later failure that the run goes on after is no longer the end.
  Run([] { throw platform::DosError(platform::kFileNotFound, "C:\\Y"); });
  EXPECT_FALSE(record_.endedRun);
  EXPECT_EQ(record_.last->file, "C:\\Y");
}

TEST_F(StepGuardTest, EveryFailureIsOneTraceEvent) {
  Run([] { platform::ThrowErrno(ENOSPC, platform::Op::Write, "C:\\X"); });
  Run([] { throw std::runtime_error("broken"); });
  Run([] { throw platform::DosError(platform::kFileNotFound, "C:\\A.ZOV"); });
  // Parts that are not set are left out of an event: the second has no file and no errno, the
  // third no errno. The events stand in the order of the failures.
  EXPECT_EQ(platform::testing::TraceEvents(),
            (std::vector<std::string>{"error 61 file C:\\X errno 28 (No space left on device)",
                                      "error 51 what broken", "error 53 file C:\\A.ZOV"}));
}

// The initialisers give number, file, host errno and what text in that order. Number 51 is worded
// as an internal error without its number, and 99, which has no text of its own, reads as
// undefined error.
TEST_F(StepGuardTest, TheFailureInWordsForStandardError) {
  struct Case {
    Failure failure;
    const char* text;
  } cases[] = {
      {{61, "C:\\X", ENOSPC, ""}, "error 61 (disk full) on C:\\X: No space left on device"},
      {{53, "C:\\A.ZOV", 0, ""}, "error 53 (does not exist) on C:\\A.ZOV"},
      {{51, "", 0, "vector::_M_range_check"}, "internal error: vector::_M_range_check"},
      {{7, "", 0, "std::bad_alloc"}, "error 7 (out of memory): std::bad_alloc"},
      {{71, "", 0, ""}, "error 71 (disk not ready)"},
      {{99, "C:\\ZOV\\FILES.ZOV", 0, ""}, "error 99 (undefined error) on C:\\ZOV\\FILES.ZOV"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureText(c.failure), c.text);
}

// The program's main says a failure on standard error only where the run
// ends through one that nobody has told of.
TEST_F(StepGuardTest, TheProgramSaysAFailureThatEndedItsRun) {
  auto endWithTheError = [](FailureRecord& record) {
    GuardStep(
        record, [] { throw platform::DosError(platform::kPathNotFound, "C:\\NOFD\\SETUP.FD"); },
        [](const Failure& f) -> Resume {
          throw Stop{StopKind::Exit, f.number};
        });
    // Satisfies the return type; the policy's throw leaves the function before this point.
    return 0;
  };
  // A process of its own, started afresh, where nothing went to standard
  // error before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is anchored at both ends, so an extra line before or after the message fails the
  // test. The exit code 76 is the failure's number, carried there by the Stop.
  EXPECT_EXIT(std::_Exit(RunProgram("zovtest", endWithTheError)),
              ::testing::ExitedWithCode(platform::kPathNotFound),
              "^zovtest: error 76 \\(path not found\\) on C:\\\\NOFD\\\\SETUP\\.FD\n$");
  // Once something went to standard error, the failure counts as told.
  ::testing::internal::CaptureStderr();
  SayOnStderr("zovtest", "told before");
  // The exit code is still 76 although nothing more is written.
  EXPECT_EQ(RunProgram("zovtest", endWithTheError), platform::kPathNotFound);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "zovtest: told before\n");
}

TEST_F(StepGuardTest, TheProgramSaysNothingForARunThatWentOnOrEndedWell) {
  ::testing::internal::CaptureStderr();
  int code = RunProgram("zovtest", [](FailureRecord& record) {
    GuardStep(
        record, [] { throw platform::DosError(platform::kFileNotFound, "C:\\A"); },
        [](const Failure&) { return Resume::Next; });
    return 0;
  });
  EXPECT_EQ(code, 0);
  // A nonzero code that the run returns itself is handed back as it is; without a failure behind
  // it there is nothing to say.
  int refused = RunProgram("zovtest", [](FailureRecord&) { return 255; });
  EXPECT_EQ(refused, 255);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(StepGuardTest, AnExceptionThatEscapesTheRunIsAnInternalErrorSaid) {
  struct Case {
    // These runs throw outside any GuardStep, so RunProgram itself has to turn the exception into
    // text and a code.
    std::function<int(FailureRecord&)> run;
    const char* said;
  } cases[] = {
      {[](FailureRecord&) -> int { throw std::out_of_range("vector::_M_range_check"); },
       "zovtest: internal error: vector::_M_range_check\n"},
      {[](FailureRecord&) -> int { throw std::bad_alloc(); },
       "zovtest: error 7 (out of memory): std::bad_alloc\n"},
      {[](FailureRecord&) -> int { throw platform::DosError(platform::kDiskFull, "C:\\X"); },
       "zovtest: error 61 (disk full) on C:\\X\n"},
      {[](FailureRecord&) -> int { throw 3; }, "zovtest: internal error: unknown exception\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    // The exit code is the internal error's in all four cases, even where the text names error 61
    // or 7.
    EXPECT_EQ(RunProgram("zovtest", c.run), platform::kInternalError) << c.said;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
  }
}

}  // namespace
}  // namespace shared
