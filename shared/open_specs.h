// The ways the programs open their files, named once: what the open reads or
// writes and what it lets other programs do with the file meanwhile.
#pragma once
#include "platform/file.h"

namespace shared {

// Bytes read while others may read and write.
inline constexpr platform::OpenSpec kReadShared{platform::Mode::Binary, platform::Access::Read,
                                                platform::Share::DenyNone};
// Bytes read while others may only read.
inline constexpr platform::OpenSpec kReadLocked{platform::Mode::Binary, platform::Access::Read,
                                                platform::Share::DenyWrite};
// Bytes read, opened without a sharing clause.
inline constexpr platform::OpenSpec kReadNoClause{platform::Mode::Binary, platform::Access::Read,
                                                  platform::Share::Compat};
// Bytes written while others may only read.
inline constexpr platform::OpenSpec kWriteLocked{platform::Mode::Binary, platform::Access::Write,
                                                 platform::Share::DenyWrite};
// Bytes read and written while others may only read.
inline constexpr platform::OpenSpec kReadWriteLocked{
    platform::Mode::Binary, platform::Access::ReadWrite, platform::Share::DenyWrite};
// Text lines read while others may read and write.
inline constexpr platform::OpenSpec kTextReadShared{platform::Mode::Input, platform::Access::Read,
                                                    platform::Share::DenyNone};
// Text lines read while others may only read.
inline constexpr platform::OpenSpec kTextReadLocked{platform::Mode::Input, platform::Access::Read,
                                                    platform::Share::DenyWrite};
// A new text written while others may read and write.
inline constexpr platform::OpenSpec kTextWriteShared{
    platform::Mode::Output, platform::Access::Write, platform::Share::DenyNone};
// A new text written while others may only read.
inline constexpr platform::OpenSpec kTextWriteLocked{
    platform::Mode::Output, platform::Access::Write, platform::Share::DenyWrite};
// A text that this open creates (58 when the file exists already), written
// while others may read and write.
inline constexpr platform::OpenSpec kNewTextWriteShared{
    platform::Mode::Output, platform::Access::Write, platform::Share::DenyNone, 128, true};
// A new text written that nobody else may open meanwhile.
inline constexpr platform::OpenSpec kTextWriteAlone{platform::Mode::Output, platform::Access::Write,
                                                    platform::Share::DenyAll};
// Lines appended while others may read and write (the log).
inline constexpr platform::OpenSpec kAppendShared{platform::Mode::Append, platform::Access::Write,
                                                  platform::Share::DenyNone};
// Lines appended while others may only read.
inline constexpr platform::OpenSpec kAppendLocked{platform::Mode::Append, platform::Access::Write,
                                                  platform::Share::DenyWrite};
// Lines appended that nobody else may open meanwhile.
inline constexpr platform::OpenSpec kAppendAlone{platform::Mode::Append, platform::Access::Write,
                                                 platform::Share::DenyAll};
// A new text and lines appended, opened without a sharing clause.
inline constexpr platform::OpenSpec kTextWriteNoClause{
    platform::Mode::Output, platform::Access::Write, platform::Share::Compat};
inline constexpr platform::OpenSpec kAppendNoClause{platform::Mode::Append, platform::Access::Write,
                                                    platform::Share::Compat};

// Records of recordLength bytes read while others may read and write.
constexpr platform::OpenSpec RecordsReadShared(int recordLength) {
  return {platform::Mode::Random, platform::Access::Read, platform::Share::DenyNone, recordLength};
}
// Records read and written while others may read and write.
constexpr platform::OpenSpec RecordsReadWriteShared(int recordLength) {
  return {platform::Mode::Random, platform::Access::ReadWrite, platform::Share::DenyNone,
          recordLength};
}
// Records read and written while others may only read.
constexpr platform::OpenSpec RecordsReadWriteLocked(int recordLength) {
  return {platform::Mode::Random, platform::Access::ReadWrite, platform::Share::DenyWrite,
          recordLength};
}
// Records read and written, and records only written, opened without a
// sharing clause.
constexpr platform::OpenSpec RecordsReadWriteNoClause(int recordLength) {
  return {platform::Mode::Random, platform::Access::ReadWrite, platform::Share::Compat,
          recordLength};
}
constexpr platform::OpenSpec RecordsWriteNoClause(int recordLength) {
  return {platform::Mode::Random, platform::Access::Write, platform::Share::Compat, recordLength};
}

}  // namespace shared
