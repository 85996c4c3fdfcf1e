// Header and footer activation by the left mouse button (see header_footer_clicks.h).
#include "edit/header_footer_clicks.h"

#include "qdwin/windows.h"
#include "render/header_footer_placement.h"

namespace qd {
namespace {
constexpr uint32_t kBehaviourReadOnly = 0x1;
}  // namespace

bool RouteHeaderFooterClick(HWND window, UINT message, LPARAM lparam, CEditorInstance* instance, LRESULT* result) {
  *result = 0;
  const bool read_only = (instance->behaviour_options & kBehaviourReadOnly) != 0;
  if (message != WM_LBUTTONDOWN && !(message == WM_LBUTTONDBLCLK && !read_only)) return false;
  *result = ActivateHeaderFooter(window, instance, message, lparam, 0);
  return true;
}

}  // namespace qd
