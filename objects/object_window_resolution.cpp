// Object windows at a new resolution (see object_window_resolution.h).
#include "objects/object_window_resolution.h"

#include <vector>

#include "core/editor_instance.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "objects/object_watcher.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

// Brings an owner's object windows in line with a new resolution in two independent passes: one
// rewrites the low word of their watcher data, the other recomputes window sizes from the stored
// twips. Both walk a copy of the object list made by WindowsOf, so messages sent on the way cannot
// disturb the loop, and both turn an ErrorException into an error code.
constexpr int kWatcherDataCode = 2;
constexpr uint32_t kResolutionBits = 0xFFFF;

// The owner's object windows (ids and windows), read before anything is sent to them.
std::vector<ObjectRecord> WindowsOf(HWND owner) {
  std::vector<ObjectRecord> records;
  ObjectList* list = Objects();
  if (list == nullptr) return records;
  for (const ObjectListEntry& e : list->entries()) {
    // Entries marked deleted or without a window are passed over.
    if (e.owner == owner && e.window != nullptr && (e.state & kObjectDeleted) == 0) records.push_back(e);
  }
  return records;
}

// A stored zoom of 0 counts as 100 percent.
int Zoom(const CEditorInstance* instance) { return instance->zoom != 0 ? instance->zoom : 100; }

}  // namespace

ErrorCode UpdateObjectWatcherDpi(HWND owner, HDC dc, CEditorInstance* instance) {
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  // Clamped to 16 bits so that it cannot spill into the flags above: 70000 becomes 0xFFFF and a
  // negative value 0.
  const uint32_t resolution = dpi > 0xFFFE ? 0xFFFF : static_cast<uint32_t>(dpi < 0 ? 0 : dpi);
  ErrorCode first = kOk;
  try {
    for (const ObjectRecord& r : WindowsOf(owner)) {
      if (GetObjectKind(r) == kKindOle) continue;
      ErrorCode rc = kOk;
      const uint32_t data = ReadObjectWatcherData(r.window, kWatcherDataCode, instance->host_mode, &rc);
      // Written back only after a successful read, since the flag bits come from it. A failing
      // window does not stop the others.
      if (rc == kOk) {
        rc = WriteObjectWatcherData(r.window, kWatcherDataCode, (data & ~kResolutionBits) | resolution,
                                    instance->host_mode);
      }
      if (rc != kOk && first == kOk) first = rc;
    }
  } catch (const ErrorException&) {
    return QDERR_OBJECT_WALK;
  }
  return first;
}

ErrorCode ResizeHostObjectWindows(HWND owner, CEditorInstance* instance, HDC dc) {
  const int zoom = Zoom(instance);
  const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  try {
    for (const ObjectRecord& r : WindowsOf(owner)) {
      const int kind = GetObjectKind(r);
      if (kind != kKindChart && kind != kKindBarcode && kind != kKindDrawing) continue;
      // The unscaled size, as a zoom sizes them.
      const int w = MulDiv(r.width, dpi_x * zoom, 144000);
      const int h = TwipsToPixels(r.height, dpi_y, zoom);
      SetWindowPos(r.window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } catch (const ErrorException&) {
    return QDERR_HOST_OBJECT_RESIZE;
  }
  return kOk;
}

}  // namespace qd
