/*
 * Answers which kind of area lies under a client point and sets the mouse cursor for it.
 * HitTestCursorArea runs its stages in a fixed order and the first that claims the point ends the
 * search, so moving a stage changes which area wins where two overlap. Along the way it keeps the
 * mark that a press may start a drag: cleared at the start of a test, set again over a selection
 * that can be dragged. HandleSetCursor runs the same test at the cursor position and turns the
 * area code into a cursor.
 */
#include "edit/cursor_area.h"

#include "core/area_cursors.h"
#include "core/editor_instance.h"
#include "core/hosted_mode.h"
#include "core/window_dc.h"
#include "edit/caret_movement.h"
#include "edit/edit_bits.h"
#include "edit/selection_bits.h"
#include "exchange/drag_session.h"
#include "fields/field_click.h"
#include "fields/field_services.h"
#include "fields/form_field_popup.h"
#include "format/section_geometry.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/header_object_routing.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "tables/column_resize.h"

namespace qd {
using namespace selection_bits;
namespace {

constexpr uint16_t kViewPageViewBit = 0x100;
// Takes the place of the hit-test code in the low word of WM_SETCURSOR's lparam when the parent is
// asked.
constexpr LPARAM kParentDecidesHit = 0xFFFF;

// A client point in layout coordinates, through the given context or the window's own.
POINT ToDocument(HWND window, const CEditorInstance* instance, HDC given, POINT client) {
  // The window's own context is wanted only when none is given; it lives until the return value
  // has been computed, so the mapping can still use it.
  WindowDc own(given == nullptr ? window : nullptr);
  return ClientPointToDocument(instance, given != nullptr ? given : own.get(), client);
}

int PageViewArea(HWND window, CEditorInstance* instance, HDC dc, POINT at, bool object_waits) {
  SectionGeometry geometry{};
  int32_t line = 0;
  ErrorCode error = kOk;
  // A point that belongs to no section has no page geometry to compare with, so the test ends
  // here.
  if (GetSectionGeometryAtY(instance, at.y, &line, &geometry, &error) == nullptr) return kAreaNothingToEdit;
  const bool on_page = at.x >= geometry.page_left && at.x <= geometry.page_right && at.y >= geometry.page_top &&
                       at.y <= geometry.page_bottom;
  const bool text_rows = at.y >= geometry.text_top && at.y <= geometry.text_bottom;
  const bool editable = on_page && IsEditableAtPoint(window, at, dc, instance, nullptr, nullptr, nullptr) != 0;
  // Placing comes before the margin tests, so a waiting object can also be dropped where the
  // selection band would otherwise answer.
  if (object_waits && editable) return kAreaObjectPlacement;
  if ((instance->behaviour_options & kBehaviourRightToLeftControl) != 0) {
    // In a right-to-left control the margin strip lies right of the text and answers nothing to
    // edit. Otherwise it lies left of the text and is the selection band. If the band constant
    // were 100, with page_left 1000 and text_left 2400, x from 1000 to 2299 would be band and 2300
    // would go on to the text test.
    if (at.x >= geometry.text_right + kSelectionBandTwips && at.x < geometry.page_right && text_rows) {
      return kAreaNothingToEdit;
    }
  } else if (at.x >= geometry.page_left && at.x < geometry.text_left - kSelectionBandTwips && text_rows) {
    return kAreaSelectionBand;
  }
  if (on_page) return editable ? kAreaText : kAreaNothingToEdit;
  return kAreaNothingToEdit;
}

// The field under the point, none in a protected control where the field refuses the mouse.
uint16_t FieldUnderPoint(HWND window, CEditorInstance* instance, HDC dc, POINT client) {
  constexpr uint32_t kBehaviourProtectedControl = 0x8;
  constexpr uint8_t kExtraNoMouse = 0x04;
  FieldHit hit;
  const uint16_t field = GetFieldAtPoint(window, client, dc, instance, &hit);
  // Both conditions are needed: outside a protected control the field still answers, whatever its
  // own mouse bit says.
  if ((instance->behaviour_options & kBehaviourProtectedControl) != 0 && (hit.extra & kExtraNoMouse) != 0) return 0;
  return field;
}

HCURSOR SystemCursor(LPCWSTR id) { return LoadCursorW(nullptr, id); }

// Text over a selection that may be dragged shows no text cursor, and a press there may
// start the drag.
int WithDragCheck(HWND window, CEditorInstance* instance, POINT client, int area) {
  // Other areas pass through unchanged, so a waiting object keeps its placement area even over a
  // selection.
  if (area != kAreaText || !IsOverDraggableSelection(window, instance, nullptr, client)) return area;
  MarkMayStartDrag(instance);
  return kAreaNothingToEdit;
}

}  // namespace

int IsEditableAtPoint(HWND /*window*/, POINT /*point*/, HDC /*dc*/, CEditorInstance* instance, CTextBlock** /*block*/,
                      int32_t* /*line*/, int32_t* /*char_index*/) {
  // Without editable regions the document-wide rule decides every point; the regions join
  // with the fields.
  return IsSelectionEditable(instance);
}

int HitTestCursorArea(HWND window, CEditorInstance* instance, HDC dc, WPARAM use_given_point, LPARAM point,
                      uint16_t* field_id) {
  if (field_id != nullptr) *field_id = 0;
  // The words are signed: a low word of 0xFFF6 means x = -10, a point left of the client area, as
  // happens while the mouse is captured.
  POINT client = {static_cast<int16_t>(point & 0xFFFF), static_cast<int16_t>((point >> 16) & 0xFFFF)};
  if (use_given_point == 0) {
    GetCursorPos(&client);
    ScreenToClient(window, &client);
  }
  // 1.
  const POINT at = ToDocument(window, instance, dc, client);
  // Cleared before the first return below, so a mark from an earlier point cannot outlive a test
  // that ends in any other stage.
  ClearMayStartDrag(instance);
  // 2.
  if (const int area = HostedDragArea(instance); area != 0) return area;
  // 3. The objects of an active header or footer answer for the points over them.
  if (instance->active_header_footer != nullptr) {
    // An answer of 0 means no object claimed the point, and the search goes on in the document
    // itself.
    LRESULT answer = 0;
    if (RouteMouseToObjectWindow(window, instance->active_header_footer, QDM_HITTEST, 1, client, &answer) &&
        answer != 0) {
      return static_cast<int>(answer);
    }
  }
  const bool object_waits = (instance->behaviour_options & behaviour_bits::kObjectWaitsForPlacing) != 0;
  // 4.
  if (instance->field_count > 0 && !HasMouseCapture(instance) && !object_waits) {
    if (const uint16_t field = FieldUnderPoint(window, instance, dc, client); field != 0) {
      // A draggable selection wins over the field beneath it, and the caller's field id stays 0.
      if (IsOverDraggableSelection(window, instance, nullptr, client)) {
        MarkMayStartDrag(instance);
        return kAreaNothingToEdit;
      }
      if (field_id != nullptr) *field_id = field;
      return kAreaField;
    }
  }
  // 5.
  if ((instance->behaviour_options & kBehaviourReadOnlyControl) != 0) return kAreaNothingToEdit;
  // 6.
  if (!HasMouseCapture(instance) && !object_waits) {
    if (const int area = HitTestTableAreaAt(instance, window, at); area != 0) return area;
  }
  // 7.
  if ((instance->view_mode & kViewPageViewBit) != 0) {
    return WithDragCheck(window, instance, client, PageViewArea(window, instance, dc, at, object_waits));
  }
  // 8.
  if (IsEditableAtPoint(window, at, dc, instance, nullptr, nullptr, nullptr) == 0) return kAreaNothingToEdit;
  return WithDragCheck(window, instance, client, object_waits ? kAreaObjectPlacement : kAreaText);
}

LRESULT HandleSetCursor(HWND window, CEditorInstance* instance, HDC dc, HWND under, LPARAM lparam) {
  if (LOWORD(lparam) != HTCLIENT) return DefWindowProcW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), lparam);
  // The open form-field pop-up keeps its own cursor.
  if (under != nullptr && under == GetFieldPopupWindow()) return 0;
  HCURSOR cursor = nullptr;
  // With use_given_point 0 the packed point is ignored and the current cursor position is tested.
  const int area = HitTestCursorArea(window, instance, dc, 0, 0, nullptr);
  switch (area) {
    case kAreaText:
      // The host's own text cursor waits for its notification.
      cursor = under == window ? reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)) : nullptr;
      if (cursor == nullptr) cursor = SystemCursor(IDC_IBEAM);
      break;
    case kAreaField:
      cursor = SystemCursor(IDC_UPARROW);
      break;
    case kAreaNothingToEdit: {
      HWND parent = GetParent(window);
      if (under == window && parent != nullptr) {
        // Only the low word changes: 0x02000001 becomes 0x0200FFFF, so the parent still sees the
        // mouse message in the high word. A nonzero answer means the parent has set a cursor,
        // which must not be replaced here.
        const LPARAM parent_decides = (lparam & ~LPARAM{0xFFFF}) | kParentDecidesHit;
        if (SendMessageW(parent, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), parent_decides) != 0) return 1;
      }
      cursor = SystemCursor(IDC_ARROW);
      break;
    }
    // The hit test hands on codes from the drag, object and table routines as they come, so
    // numbers without a named constant are handled here too.
    case 7: cursor = SystemCursor(IDC_SIZEWE); break;
    case 8: cursor = SystemCursor(IDC_SIZENS); break;
    case 9: cursor = SystemCursor(IDC_SIZENWSE); break;
    case 10: cursor = SystemCursor(IDC_SIZENESW); break;
    case 11: cursor = SystemCursor(IDC_SIZEALL); break;
    case kAreaObjectPlacement: cursor = SystemCursor(IDC_CROSS); break;
    default: {
      // The band and the table zones have cursors of the module.
      cursor = GetCursorForArea(static_cast<WPARAM>(area));
      if (cursor == nullptr) cursor = SystemCursor(IDC_ARROW);
      break;
    }
  }
  SetCursor(cursor);
  return 1;
}

}  // namespace qd
