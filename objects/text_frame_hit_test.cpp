// Hit test of text frames (see text_frame_hit_test.h).
#include "objects/text_frame_hit_test.h"

#include "objects/object_list.h"
#include "objects/object_record.h"
#include "qdwin/user.h"

namespace qd {

uint16_t HitTestObjects(HWND owner, POINT point, POINT* origin) {
  ObjectList* list = Objects();
  if (list == nullptr) return 0;
  uint16_t found = 0;
  HWND frame = nullptr;
  // The loop runs to the end without stopping at a hit, so a later frame in the list replaces an
  // earlier one.
  for (const ObjectListEntry& e : list->entries()) {
    if (e.owner != owner || !IsLive(e) || e.window == nullptr || GetDlgCtrlID(e.window) != kTextFrameObjectId) continue;
    RECT r{};
    if (!GetWindowRect(e.window, &r)) continue;
    // GetWindowRect answers in screen coordinates, so both corners are mapped to the owner's
    // client area before the test against point. PtInRect leaves out the right and bottom edges.
    MapWindowPoints(nullptr, owner, reinterpret_cast<POINT*>(&r), 2);
    if (!PtInRect(&r, point)) continue;
    found = e.id;
    frame = e.window;
  }
  if (found != 0 && origin != nullptr) {
    // Taken from the client area, not the window rectangle, so a non-client border shifts it from
    // the corner that was hit-tested.
    POINT p{0, 0};
    ClientToScreen(frame, &p);
    ScreenToClient(owner, &p);
    *origin = p;
  }
  return found;
}

}  // namespace qd
