// The ways the index builder opens its files: the programs' shared names.
#pragma once
#include "shared/open_specs.h"

namespace indexer {

using shared::kAppendAlone;
using shared::kAppendLocked;
using shared::kAppendNoClause;
using shared::kAppendShared;
using shared::kReadShared;
using shared::kReadWriteLocked;
using shared::kTextReadLocked;
using shared::kTextReadShared;
using shared::kTextWriteAlone;
using shared::kTextWriteNoClause;
using shared::kTextWriteShared;
using shared::kWriteLocked;
using shared::RecordsReadShared;
using shared::RecordsReadWriteLocked;
using shared::RecordsReadWriteShared;

}  // namespace indexer
