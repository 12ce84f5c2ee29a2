// The stop a step ends with: tests that a step ends the run in the way it
// should (to its finish, or the program's end with a code), without a
// try/FAIL/catch in every test.
#pragma once
#include <gtest/gtest.h>

#include <optional>

#include "shared/step_guard.h"

namespace testsupport {

// Runs the step; the shared::Stop it ended with, or nothing when it ran to
// its end.  Other exceptions pass through.
template <class F>
std::optional<shared::Stop> StopOf(F&& step) {
  try {
    step();
  } catch (const shared::Stop& stop) {
    return stop;
  }
  return std::nullopt;
}

// Runs the step and expects it to end with a stop of the kind given; the
// stop, for further checks of its code and text (a stop of that kind with
// code 0 and no text when it did not come).
template <class F>
shared::Stop ExpectStop(shared::StopKind kind, F&& step) {
  std::optional<shared::Stop> stop = StopOf(step);
  if (!stop) {
    ADD_FAILURE() << "the step ran to its end; a stop was expected";
    return shared::Stop(kind);
  }
  EXPECT_EQ(static_cast<int>(stop->kind), static_cast<int>(kind)) << "a stop of another kind";
  return *stop;
}

}  // namespace testsupport
