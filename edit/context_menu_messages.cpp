// The context-menu messages: WM_CONTEXTMENU opens the built-in menu (or the selection pop-up
// notice), WM_COMMAND and QDM_MENUCOMMAND run a command of the last request, and
// QDM_GETPOPUPSTATE gives the last request's record.
#include <cstring>

#include "core/editor_instance.h"
#include "core/geometry_queries.h"
#include "core/hosted_mode.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "edit/context_commands.h"
#include "edit/context_menu_point.h"
#include "edit/context_menus.h"
#include "edit/edit_positions.h"
#include "edit/popup_records.h"
#include "edit/selection_bits.h"
#include "edit/selection_popup.h"
#include "fields/edit_permissions.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {
namespace {

// Tested in this order in OnContextMenu: the first flag leaves the request to DefWindowProcW even
// when the second, which opens the built-in menu, is set too.
constexpr uint32_t kBehaviourDefaultContextMenu = 0x800;
constexpr uint32_t kBehaviourBuiltInContextMenu = 0x80000;

// Windows sends both coordinates as -1 when the menu is asked for from the keyboard, so there is
// no mouse position to use.
bool IsKeyboardRequest(POINT p) { return p.x == -1 && p.y == -1; }

// The caret's x and the bottom of its line (its y plus the two heights the layout keeps for
// it), in client pixels, at 0 or more.
POINT CaretMenuPoint(HWND window, CEditorInstance* instance) {
  int32_t x = instance->caret.x;
  int32_t bottom = instance->caret.y + instance->caret_top_offset + instance->caret_height;
  // A negative caret coordinate is not used as a place. The rectangle is measured again from the
  // caret's document position, and as box starts zeroed, it stays at the origin if nothing is
  // written to it.
  if (x < 0 || instance->caret.y < 0) {
    RECT box{};
    ErrorCode status = kOk;
    const int32_t position = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
    (void)GetCharRectAtPos(window, nullptr, instance, position, &box, &status);
    x = box.left;
    bottom = box.bottom;
  }
  HDC dc = GetDC(window);
  const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  ReleaseDC(window, dc);
  const int32_t px = TwipsToPixels(x - instance->scroll_x, dpi_x, instance->zoom);
  const int32_t py = TwipsToPixels(bottom, dpi_y, instance->zoom) - TwipsToPixels(instance->scroll_y, dpi_y, instance->zoom);
  // A caret scrolled off to the left or above gives a negative value and the menu then opens at
  // that client edge. There is no limit to the right or below.
  return POINT{px > 0 ? px : 0, py > 0 ? py : 0};
}

void OpenContextMenu(HWND window, CEditorInstance* instance, HWND source, POINT screen) {
  // The record is shared state that later commands and QDM_GETPOPUPSTATE read. It is cleared first
  // because the classification can return without writing to it, and old ids must not survive into
  // this request.
  ContextMenuRecord& record = LastContextMenu();
  record = ContextMenuRecord{};
  record.window = window;
  const bool keyboard = IsKeyboardRequest(screen);
  POINT client = screen;
  // Both forms of the point are needed: client pixels for the classification and the record,
  // screen pixels for the menu. A keyboard request starts from the client point, a mouse request
  // from the screen point.
  if (keyboard) {
    client = CaretMenuPoint(window, instance);
    screen = client;
    ClientToScreen(window, &screen);
  } else {
    ScreenToClient(window, &client);
  }
  uint32_t bits = 0;
  // The source is the window that was clicked. When it is another one, such as a child, no text is
  // classified, and a menu appears just when an object is selected. A keyboard request passes
  // false for the selection test, so an existing selection counts as hit even though the caret may
  // stand at its excluded end.
  if (source == window) {
    HDC dc = GetDC(window);
    bits = ClassifyPointForMenu(window, instance, dc, client, !keyboard, &record);
    ReleaseDC(window, dc);
  } else if (instance->behaviour_options & selection_bits::kBehaviourObjectIsSelected) {
    bits = QDCTX_OBJECT;
    record.context_bits = bits;
    record.window_kind = 0;
  }
  // Stored before the return for no bits, so the record holds the point of such a request too.
  record.x = client.x;
  record.y = client.y;
  if (bits == 0) return;
  // The record is complete by now, so a handler of the notification can already read it with
  // QDM_GETPOPUPSTATE. A nonzero answer suppresses the menu. The handler may also destroy the
  // window, hence the check that follows.
  if (SendNotification(window, QDN_CONTEXTMENU, static_cast<uint16_t>(bits), 0) != 0) return;
  if (IsWindow(window)) ShowContextMenu(window, instance, bits, screen);
}

LRESULT OnContextMenu(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (!IsFocusedWindow(window, instance) ||
      (instance->behaviour_options & (selection_bits::kBehaviourReadOnlyControl | kBehaviourDefaultContextMenu)) != 0) {
    return DefWindowProcW(window, WM_CONTEXTMENU, wparam, lparam);
  }
  // The halves are signed, since monitors left of or above the primary one have negative
  // coordinates: 0xFF38 is -200, not 65336.
  const POINT screen{static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
  if (instance->behaviour_options & kBehaviourBuiltInContextMenu) {
    OpenContextMenu(window, instance, reinterpret_cast<HWND>(wparam), screen);
    return 0;
  }
  // One coordinate of -1 is enough to drop the notice, not just the pair of a keyboard request.
  if ((instance->behaviour_options2 & kOptionPopupOnContextMenu) != 0 && !IsKeyboardRequest(screen) &&
      screen.x != -1 && screen.y != -1) {
    const uint32_t permissions = GetSelectionPermissions(instance);
    if ((permissions & (kPermissionStyles | kPermissionCharacter)) != 0) {
      POINT client = screen;
      ScreenToClient(window, &client);
      NotifySelectionPopup(window, instance, reinterpret_cast<HWND>(wparam), client, kPopupOnContextMenu);
    }
  }
  return 0;
}

// The record given out: its point in screen coordinates.
template <typename Record>
LRESULT CopyRecord(HWND window, const Record& record, LPARAM lparam) {
  // The record belongs to the last request of whichever window made it, so another window gets 0
  // and its buffer stays untouched. The conversion is done on a copy because the stored point must
  // stay in client pixels. The caller's buffer must hold a whole Record.
  if (record.window != window || lparam == 0) return 0;
  Record copy = record;
  POINT p{copy.x, copy.y};
  ClientToScreen(window, &p);
  copy.x = p.x;
  copy.y = p.y;
  std::memcpy(reinterpret_cast<void*>(lparam), &copy, sizeof copy);
  return 1;
}

}  // namespace

LRESULT HandleContextMenuMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case WM_CONTEXTMENU: return OnContextMenu(window, wparam, lparam, instance);
    case WM_COMMAND:
    case QDM_MENUCOMMAND: {
      const auto id = static_cast<UINT>(LOWORD(wparam));
      // A nonzero lparam means that a control sent WM_COMMAND. The command works on the ids in the
      // record, so it runs just for the window that made the last request.
      if (lparam == 0 && LastContextMenu().window == window && id >= 1 && id <= menu_command::kLast) {
        ExecuteContextCommand(window, instance, id);
      }
      return 0;
    }
    case QDM_GETPOPUPSTATE:
      if (wparam == 0) return CopyRecord(window, LastContextMenu(), lparam);
      if (wparam == 1) return CopyRecord(window, LastSelectionPopup(), lparam);
      return 0;
    default: return 0;
  }
}

}  // namespace qd
