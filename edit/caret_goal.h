// CaretGoalX: the process-wide layout x that vertical caret movement keeps, -1 for none.
//
// Editor windows of one process share it: every explicit placement of the caret in any of
// them resets it, vertical movement sets and reads it, a mouse placement sets it to the
// clamped x of the click.
#pragma once

#include <cstdint>

namespace qd {

constexpr int32_t kNoCaretGoalX = -1;

int32_t& CaretGoalX();

}  // namespace qd
