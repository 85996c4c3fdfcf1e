// The module's cursor resources, listed for LoadCursorW: the selection band arrow, the
// table column border, the table column-selection zone and the two cursors of areas 16 and
// 17 that embedded objects report.
#include "qdwin/resources.h"

namespace {

constexpr QD_CURSOR_RESOURCE kCursors[] = {
    {1, 15, 0, u"selection band arrow (pointing right)"},
    {2, 16, 16, u"table column border (two-headed east-west across a bar)"},
    {3, 8, 15, u"table column selection (arrow pointing down)"},
    {4, 0, 0, u"object area 16"},
    {5, 0, 0, u"object area 17"},
};

}  // namespace

QD_EXPORT const QD_CURSOR_RESOURCE* QdCursorTable(UINT* count) {
  if (count != nullptr) *count = sizeof kCursors / sizeof kCursors[0];
  return kCursors;
}
