// The document query messages. Least form: the text (WM_GETTEXT, WM_GETTEXTLENGTH) and the
// selection (QDM_GETSEL) are answered; every other query of the family answers 0.
#include "core/message_families.h"
#include "edit/selection_positions.h"
#include "io/plain_text.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr int32_t kPackedLimit = 65535;

LRESULT GetSelection(LPARAM lparam, const CEditorInstance* instance) {
  SelectionPositions positions = {};
  GetSelectionPositions(instance, &positions);
  if (lparam != 0) {
    auto* pair = reinterpret_cast<int32_t*>(lparam);
    pair[0] = positions.caret;
    pair[1] = positions.anchor;
    return 1;
  }
  const uint32_t caret = positions.caret >= kPackedLimit ? 0xFFFF : static_cast<uint32_t>(positions.caret);
  const uint32_t anchor = positions.anchor >= kPackedLimit ? 0xFFFF : static_cast<uint32_t>(positions.anchor);
  return static_cast<LRESULT>((anchor << 16) | caret);
}

}  // namespace

LRESULT HandleQueryMessage(HWND /*window*/, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case WM_GETTEXT:
      if (wparam == 0) return 0;
      return GetPlainText(instance, reinterpret_cast<WCHAR*>(lparam),
                          wparam > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(wparam));
    case WM_GETTEXTLENGTH:
      return GetPlainTextLength(instance);
    case QDM_GETSEL:
      return GetSelection(lparam, instance);
    default:
      return 0;
  }
}

}  // namespace qd
