// The visible part of the client area: the whole of a self-scrolling control, the part the
// host's parent shows in hosted display, else the DC's clip box.
#include "layout/visible_area.h"

#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {

namespace {

constexpr uint16_t kViewScrollsItself = 0x4000 | 0x8000;

int VisiblePixels(HWND window, HDC dc, const CEditorInstance* instance, RECT* rect) {
  if (instance->view_mode & kViewScrollsItself) {
    GetClientRect(window, rect);
    return SIMPLEREGION;
  }
  if (instance->behaviour_options & kBehaviourHostedDisplay) {
    RECT client{};
    GetClientRect(window, &client);
    RECT parent_area = client;
    if (HWND parent = GetParent(window)) {
      GetClientRect(parent, &parent_area);
      MapWindowPoints(parent, window, reinterpret_cast<POINT*>(&parent_area), 2);
    }
    return IntersectRect(rect, &client, &parent_area) ? SIMPLEREGION : NULLREGION;
  }
  return GetClipBox(dc, rect);
}

}  // namespace

int GetVisibleRectTwips(HWND window, HDC dc, const CEditorInstance* instance, RECT* rect) {
  const int region = VisiblePixels(window, dc, instance, rect);
  ClientRectToTwips(rect, instance, GetEffectiveDpi(dc, instance, LOGPIXELSX), GetEffectiveDpi(dc, instance, LOGPIXELSY));
  return region;
}

}  // namespace qd
