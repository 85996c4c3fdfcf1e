#include "objects/character_object_view_painting.h"

#include "core/editor_instance.h"
#include "objects/object_painting.h"

namespace qd {

void PaintCharacterObjectInView(CEditorInstance* instance, HDC dc, uint16_t id, const ObjectRecord& record,
                                const RECT& rect, COLORREF strike) {
  if (dc == nullptr) return;
  // The view painter places an object at its own place less the scroll position: moved by
  // the difference to where the line puts it now.
  const POINT origin{rect.left - record.x, rect.top + instance->scroll_y - record.y};
  PaintObjectWindow(instance, dc, id, record, &origin, nullptr, strike);
}

}  // namespace qd
