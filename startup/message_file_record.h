#pragma once

#include <cstddef>

namespace tunx {

// The length of a record of the RBBS message file.
constexpr std::size_t kRecordLength = 128;

// This node's record number as the file is addressed: the nearest whole number. One
// beyond any file is simply a record that is not there.
long RecordNumber();

// Reads this node's record of the RBBS message file and continues in SetUpLink. Never
// returns.
[[noreturn]] void ReadMessageRecord();

}  // namespace tunx
