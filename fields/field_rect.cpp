/*
 * Measures where a field lies by taking the rectangle of one character position after another and
 * joining them. The window's device context gets the twips mapping for the current scroll and zoom
 * before the first measurement. An unknown field returns 1 with empty rectangles, while a failed
 * measurement ends the walk at once.
 */
#include "fields/field_rect.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/geometry_queries.h"
#include "core/window_dc.h"
#include "fields/field_lookup.h"
#include "layout/twips_mapping.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

// The flag marks the first box, which is copied as it is. Joined with the zeroed rectangle
// instead, a box from 100 to 200 would stretch to 0 to 200.
void Join(RECT* into, const RECT& box, bool* any) {
  if (!*any) {
    *into = box;
    *any = true;
    return;
  }
  into->left = std::min(into->left, box.left);
  into->top = std::min(into->top, box.top);
  into->right = std::max(into->right, box.right);
  into->bottom = std::max(into->bottom, box.bottom);
}

}  // namespace

uint32_t GetFieldRect(HWND window, CEditorInstance* instance, uint16_t field_id, RECT rects[2]) {
  rects[0] = RECT{};
  rects[1] = RECT{};
  FieldLocator where{};
  int32_t length = 0;
  if (!FindField(instance, field_id, &where, &length)) return 1;
  WindowDc dc(window);
  if (dc.get() != nullptr) (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 1, instance);
  bool any = false, any_line = false;
  const int32_t first = where.doc_start - 1;
  // An empty field still has one position measured; its box is then cut to zero width at the left
  // edge. With doc_start 11 and length 3 the positions are 10, 11 and 12.
  const int32_t count = std::max<int32_t>(length, 1);
  for (int32_t p = first; p < first + count; ++p) {
    ErrorCode status = kOk;
    RECT box{};
    const int32_t y = GetCharRectAtPos(window, dc.get(), instance, p, &box, &status);
    if (status != kOk) return static_cast<uint32_t>(status) << 16;
    OffsetRect(&box, 0, y);
    if (length == 0) box.right = box.left;
    Join(&rects[0], box, &any);
    Join(&rects[1], box, &any_line);
  }
  return 1;
}

}  // namespace qd
