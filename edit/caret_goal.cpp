#include "edit/caret_goal.h"

namespace qd {

int32_t& CaretGoalX() {
  // Process-wide by definition; only window threads inside a message touch it.
  static int32_t goal_x = kNoCaretGoalX;
  return goal_x;
}

}  // namespace qd
