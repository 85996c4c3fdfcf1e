// Entering and leaving page layout for a page operation. In between the window is in page
// view with notifications and display off; leaving puts back the view mode, the scroll
// positions (for states above 8 bytes) and the two style bits exactly as they were.
#include <cstring>

#include "core/editor_instance.h"
#include "fields/footnote_area.h"
#include "layout/layout_bits.h"
#include "layout/twips_mapping.h"
#include "layout/view_mode.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/printing.h"

namespace qd {
namespace {

constexpr uint32_t kSavedStyleBits = 0x80000080;  // no notifications, no display
constexpr uint16_t kViewModeMask = 0x0F00;

bool StoresScroll(const QDPAGELAYOUTSTATE* state) { return state->size > 8; }

ErrorCode SwitchViewMode(HWND window, CEditorInstance* instance, uint16_t mode) {
  HDC dc = GetDC(window);
  if (dc != nullptr) SetTwipsMapping(dc, instance->scroll_x, instance->zoom, 2, instance);
  const ErrorCode rc = SetViewMode(window, instance, dc, mode);
  if (dc != nullptr) ReleaseDC(window, dc);
  return rc;
}

}  // namespace

ErrorCode BeginPageLayout(HWND window, CEditorInstance* instance, QDPAGELAYOUTSTATE* state) {
  state->style_bits = instance->style_options & kSavedStyleBits;
  state->view_mode = static_cast<WORD>(instance->view_mode & kViewModeMask);
  if (StoresScroll(state)) {
    state->scroll_x = instance->scroll_x;
    state->scroll_y = instance->scroll_y;
  }
  if (FootnoteListHasEntries(instance)) (void)CloseFootnoteEditor(GetFootnoteList(instance), window, nullptr, instance);
  if ((instance->view_mode & layout_bits::kViewPageView) != 0) return kOk;
  instance->style_options |= kSavedStyleBits;
  const ErrorCode rc = SwitchViewMode(window, instance, layout_bits::kViewPageView);
  if (rc != kOk) instance->style_options = (instance->style_options & ~kSavedStyleBits) | state->style_bits;
  return rc;
}

ErrorCode EndPageLayout(HWND window, CEditorInstance* instance, const QDPAGELAYOUTSTATE* state) {
  if (state->view_mode == layout_bits::kViewPageView) return kOk;
  const ErrorCode rc = SwitchViewMode(window, instance, state->view_mode);
  if (StoresScroll(state)) {
    instance->scroll_x = state->scroll_x;
    instance->scroll_y = state->scroll_y;
  }
  instance->style_options = (instance->style_options & ~kSavedStyleBits) | (state->style_bits & kSavedStyleBits);
  return rc;
}

}  // namespace qd
