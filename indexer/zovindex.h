// ZOVINDEX: the index builder's main flow.
#pragma once
#include <string_view>

#include "indexer/run.h"
#include "shared/step_guard.h"

namespace indexer {

// One run of zovindex over the command tail; returns the exit code.
// `failures` tells what the step guard took.
int RunZovindex(std::string_view commandTail, shared::FailureRecord& failures);

// The index build: directory lists and DIRS.ZOV, then FILES.ZOV; the new
// pair is put in place together at the end.
void BuildIndex(IndexRun& run);

}  // namespace indexer
