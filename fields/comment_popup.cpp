/*
 * Lets the user write, edit or answer a comment in a small editor control laid over the document.
 * One static record says which pop-up is open, whose it is and which comment or range it serves.
 * Opening fills that record last; committing or dropping empties it first, so messages sent while
 * the window goes away find no open pop-up. The text travels by messages: it is saved out of the
 * pop-up, then added, changed or removed in the owner. In hosted modes the pop-up window stays
 * hidden and is drawn into the owner's painting instead.
 */
#include "fields/comment_popup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/editor_instance.h"
#include "core/editor_window.h"
#include "core/geometry_queries.h"
#include "core/hosted_mode.h"
#include "core/instance_access.h"
#include "core/notifications.h"
#include "core/user_names.h"
#include "dialogs/colour_conversion.h"
#include "edit/edit_positions.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "layout/layout_bits.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr UINT kPopupControlId = 32791;
constexpr int kCommentKind = 5;
constexpr ErrorCode kErrorNoEntries = 0x2E41;
constexpr ErrorCode kErrorNoComment = 0xA064;
constexpr ErrorCode kErrorNoWindow = 0xA065;
constexpr ErrorCode kErrorOpen = 0x3055;
constexpr COLORREF kRed = 0x0000FF;
constexpr int32_t kPopupWidth = 4030;  // 4000 and the two side margins
constexpr int32_t kPopupHeight = 465;
constexpr uint32_t kHostedDisplay = 0x200000;
constexpr int32_t kPageViewMargin = 1134;  // the page view's desk beside the pages
// Colour, device units, zoom given, background filled, drawn as on the screen.
constexpr WORD kPopupDrawFlags = 302;

// With flags lacking the reply bit, a nonzero id names the comment being edited; with it, the
// comment being answered. An id of 0 means a new comment.
struct CommentPopupState {
  HWND popup;
  HWND owner;
  uint16_t id;
  uint16_t flags;
  // Top left corner in document twips, not pixels, so the place can be worked out again after
  // scrolling or zooming.
  int32_t x, y;
  // Equal ends mean that no range was given.
  int32_t range_start, range_end;
};

// Shared by all editor windows of the process, so at most one pop-up is recorded at a time; a null
// popup means none is open.
CommentPopupState& State() {
  static CommentPopupState state{};
  return state;
}

bool HostedMode(uint16_t mode) { return mode >= 2 && mode <= 4; }

// Keeps hue and saturation of the border colour and sets the lightness to 230 for the background.
COLORREF Tint(COLORREF colour) {
  int h = 0, l = 0, s = 0, r = 0, g = 0, b = 0;
  RgbToHls(GetRValue(colour), GetGValue(colour), GetBValue(colour), &h, &s, &l);
  HlsToRgb(h, s, 230, &r, &g, &b);
  return RGB(r, g, b);
}

// Has the pop-up save itself into a global memory block, which belongs to this function from then
// on and is freed here. Without a block the text is empty.
std::u16string SavedText(HWND popup) {
  LoadSaveRequest request{};
  request.caller_version = 1800;
  request.file = ~0ull;
  request.format = 8;
  if (SendMessageW(popup, QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)) == 0 || request.result == 0) return u"";
  auto* block = reinterpret_cast<HGLOBAL>(request.result);
  std::u16string text;
  const size_t bytes = GlobalSize(block);
  if (const auto* p = static_cast<const WCHAR*>(GlobalLock(block))) {
    // A global block can be larger than what was asked for, so the text ends at the first zero,
    // and at the block's size if there is none.
    const size_t units = bytes / sizeof(WCHAR);
    size_t n = 0;
    while (n < units && p[n] != 0) ++n;
    text.assign(p, n);
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return text;
}

// Truncating, as the pop-up's size was always taken.
int32_t ToPixels(int32_t twips, int dpi, int zoom) {
  // 144000 is 1440 twips per inch times 100 percent. The width of 4030 at 96 dpi and zoom 100
  // gives 268.67, cut to 268. The product is formed in 64 bits, since large document positions
  // would overflow 32.
  return static_cast<int32_t>(int64_t{twips} * dpi * zoom / 144000);
}

struct Resolution {
  // These values hold when no device context can be had.
  int x = 96, y = 96;
};

Resolution ResolutionOf(HWND window, const CEditorInstance* instance) {
  Resolution r;
  if (HDC dc = GetDC(window)) {
    r.x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
    r.y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
    ReleaseDC(window, dc);
  }
  return r;
}

// A document point as client pixels of the view.
POINT ViewPoint(const CEditorInstance* instance, Resolution r, POINT document, int zoom) {
  // Point and scroll offset are cut to pixels separately. At 96 dpi and zoom 100, point 1440 and
  // scroll 10 give 96 - 0 = 96, while converting the difference of 1430 would give 95.
  return POINT{ToPixels(document.x, r.x, zoom) - ToPixels(instance->scroll_x, r.x, zoom),
               ToPixels(document.y, r.y, zoom) - ToPixels(instance->scroll_y, r.y, zoom)};
}

// Scrolls the window so that the rectangle (document twips) comes into view where it can,
// then keeps it inside the client area; the top left corner it ends at, in document twips.
POINT EnsureCommentPopupVisible(HWND window, CEditorInstance* instance, const RECT& rect) {
  // A stored zoom of 0 stands for 100 percent; as a factor it would turn every size into 0.
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  const Resolution r = ResolutionOf(window, instance);
  RECT client{};
  GetClientRect(window, &client);
  const int32_t client_width = PixelsToTwips(client.right, r.x, zoom);
  const int32_t view_width =
      instance->document_width + ((instance->view_mode & layout_bits::kViewPageView) != 0 ? kPageViewMargin : 0);
  HDC dc = GetDC(window);
  if (dc != nullptr) (void)SetTwipsMapping(dc, instance->scroll_x, zoom, 1, instance);
  // A document that fits the client width is not scrolled sideways; the clamping below deals with
  // what still sticks out.
  if (view_width > client_width) {
    // The left edge goes first: if it is hidden, the view moves to it. Otherwise a hidden right
    // edge is brought to the client's right edge by scrolling to rect.right - client_width.
    if (rect.left < instance->scroll_x) {
      (void)ScrollHorizontally(window, instance, dc, kScrollToPosition, rect.left, nullptr, false, kNotifyQueued);
    } else if (rect.right > instance->scroll_x + client_width) {
      (void)ScrollHorizontally(window, instance, dc, kScrollToPosition, rect.right - client_width, nullptr, false,
                               kNotifyQueued);
    }
  }
  // Only upwards, since the pop-up stands above its line and is cut off at the top when that line
  // is near the view's upper edge.
  if (rect.top < instance->scroll_y) {
    (void)ScrollVertically(window, instance, dc, kScrollToPosition, rect.top, nullptr, false, kNotifyQueued);
  }
  if (dc != nullptr) ReleaseDC(window, dc);
  // Must follow the scrolling, as it reads the scroll offsets those calls work on.
  POINT at = ViewPoint(instance, r, POINT{rect.left, rect.top}, zoom);
  const int32_t width = ToPixels(rect.right - rect.left, r.x, zoom);
  POINT out{rect.left, rect.top};
  if (at.y < 0) {
    at.y = 0;
    out.y = instance->scroll_y;
  }
  // The left edge wins when the pop-up is too wide: with a client of 200, a width of 268 and x at
  // 50, the minimum is -68 and the maximum with 0 gives 0.
  if (at.x + width > client.right || at.x < 0) {
    at.x = std::max<int32_t>(0, std::min<int32_t>(at.x, client.right - width));
    out.x = instance->scroll_x + PixelsToTwips(at.x, r.x, zoom);
  }
  return out;
}

}  // namespace

// The null test matters because the recorded handle is null while nothing is open, and a null
// window would then match it.
bool IsCommentPopup(HWND window) { return window != nullptr && window == State().popup; }

// Answers 1 when the pop-up is open. A 0 with status kOk means that one was open already or the
// owner lacks the focus; the other statuses name a failure.
int OpenCommentPopup(HWND owner, CEditorInstance* instance, RangeFieldList* list, uint16_t id, uint16_t flags,
                     const int32_t* range, ErrorCode* status) {
  *status = kOk;
  CommentPopupState& state = State();
  if (state.popup != nullptr || !IsFocusedWindow(owner, instance)) return 0;
  int32_t anchor = 0;
  COLORREF colour = kRed;
  std::u16string initial;
  if (id != 0) {
    if (list->entries == nullptr) {
      *status = kErrorNoEntries;
      return 0;
    }
    // The index counts from 1, and 0 means not found.
    const int index = FindRangeFieldById(*list, id);
    if (index == 0) {
      *status = kErrorNoComment;
      return 0;
    }
    const RangeFieldEntry& entry = list->entries[index - 1];
    anchor = entry.start;
    // A reply takes only the position from the comment it answers; it starts empty and in red. An
    // edit takes over the text, and the colour too unless the comment is the current user's own,
    // which is red.
    if ((flags & kCommentReply) == 0) {
      uint8_t alpha = 0;
      colour = IsCurrentUserName(instance, entry.name)
                   ? kRed
                   : GetRangeFieldColor(entry, &alpha, DefaultRangeFieldColor(kCommentKind),
                                        DefaultRangeFieldPercentage(kCommentKind));
      if (entry.second != nullptr) initial = entry.second;
    }
  } else if (range != nullptr) {
    anchor = range[0];
  } else {
    const int32_t caret = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
    const int32_t other = PositionInDocument(instance, instance->anchor.block, instance->anchor.offset);
    // The selection may have been made backwards, so the smaller end is the start.
    anchor = std::min(caret, other);
  }
  const COLORREF background = Tint(colour);
  HWND top = instance->top_control_window != nullptr ? instance->top_control_window : owner;
  HWND popup = nullptr;
  // Created without size and outside the visible area, then hidden, so nothing shows before the
  // place and the content are settled.
  if (CreateChildControl(top, instance, kPopupControlId, RECT{-300, -300, 0, 0}, &popup) != kOk || popup == nullptr) {
    *status = kErrorNoWindow;
    return 0;
  }
  ShowWindow(popup, SW_HIDE);
  const bool hosted_display = (instance->behaviour_options & kHostedDisplay) != 0;
  SendMessageW(popup, QDM_SETVIEWMODE, 0x4000, 0x400);
  SendMessageW(popup, QDM_SETSTYLEOPTIONS, 9, 0);
  SendMessageW(popup, QDM_SETBEHAVIOROPTIONS, (instance->behaviour_options & kHostedDisplay) | 0x10000, 0x40000);
  INT margins[4] = {15, 15, 15, 150};
  SendMessageW(popup, QDM_SETFRAME, 150, reinterpret_cast<LPARAM>(margins));
  SendMessageW(popup, QDM_SETBORDERCOLOR, 0, static_cast<LPARAM>(colour));
  SendMessageW(popup, QDM_SETBACKCOLOR, 0, static_cast<LPARAM>(background));
  // In hosted display the owner needs the pop-up's notifications to collect its dirty areas and
  // pass on its movements, so they stay on.
  if (!hosted_display) SendMessageW(popup, QDM_SUPPRESSNOTIFICATIONS, 1, 0);
  SendMessageW(popup, QDM_SETFONTNAME, 10, reinterpret_cast<LPARAM>(u"Arial"));
  {
    // The lock covers only this block and is released before the further messages to the pop-up.
    LockedInstance p(popup);
    if (!p) {
      // The window is not in the shared state yet, so no other function here could destroy it
      // later.
      DestroyControlWindow(popup);
      *status = kErrorOpen;
      return 0;
    }
    p->host_mode = instance->host_mode;
    p->top_control_window = instance->top_control_window;
    p->resolution_override = instance->resolution_override;
    p->screen_resolution = instance->screen_resolution;
    p->state_bits |= layout_bits::kStateCommentPopup;
  }
  // The rectangle in the owner's document twips, above the anchor's line.
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  RECT box{};
  int32_t line_y = 0;
  {
    HDC dc = GetDC(owner);
    ErrorCode measured = kOk;
    line_y = GetCharRectAtPos(owner, dc, instance, anchor, &box, &measured);
    if (dc != nullptr) ReleaseDC(owner, dc);
  }
  // The top of the anchor's line becomes the pop-up's bottom edge: with 2000, the box reaches from
  // 1535 to 2000.
  const int32_t bottom = line_y + box.top;
  const RECT wanted{box.left, bottom - kPopupHeight, box.left + kPopupWidth, bottom};
  const Resolution own = ResolutionOf(owner, instance);
  const int32_t width = ToPixels(kPopupWidth, own.x, zoom);
  const int32_t height = ToPixels(kPopupHeight, own.y, zoom);
  POINT at{};
  POINT recorded{wanted.left, wanted.top};
  // When the pop-up's parent is the owner, the owner's own document twips serve as the recorded
  // place. Otherwise the place is carried over to the parent's document, and the parent is the one
  // that scrolls.
  if (top == owner) {
    recorded = EnsureCommentPopupVisible(owner, instance, wanted);
    at = ViewPoint(instance, own, recorded, zoom);
  } else {
    // Through device units into the top control window's client area and document.
    at = ViewPoint(instance, own, recorded, zoom);
    MapWindowPoints(owner, top, &at, 1);
    LockedInstance holder(top);
    if (holder) {
      const Resolution theirs = ResolutionOf(top, holder.get());
      // Back from client pixels to document twips: the pixels count from the visible corner, so
      // the parent's scroll offset is added.
      const int32_t x = PixelsToTwips(at.x, theirs.x, zoom) + holder->scroll_x;
      const int32_t y = PixelsToTwips(at.y, theirs.y, zoom) + holder->scroll_y;
      recorded = EnsureCommentPopupVisible(top, holder.get(), RECT{x, y, x + kPopupWidth, y + kPopupHeight});
      at = ViewPoint(holder.get(), theirs, recorded, zoom);
    }
  }
  state.x = recorded.x;
  state.y = recorded.y;
  if (!initial.empty()) {
    SendMessageW(popup, QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(initial.c_str()));
    INT end[2] = {-1, -1};
    SendMessageW(popup, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(end));
  }
  if (zoom != 100) SendMessageW(popup, QDM_SETZOOM, static_cast<WPARAM>(zoom), 0);
  SetWindowPos(popup, nullptr, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
  // Outside the hosted modes the window is shown without being activated; the focus is set
  // separately at the end.
  if (!HostedMode(instance->host_mode)) {
    ShowWindow(popup, SW_SHOWNA);
  } else if (hosted_display) {
    // The host paints it with the owner: what the pop-up collected so far is the owner's now.
    RECT dirty{};
    (void)SendMessageW(popup, QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&dirty));
    (void)AccumulateDirtyRect(owner, instance, nullptr, popup, false, 0, 0);
  }
  // Recorded only now, so the early returns above leave no trace of a pop-up that failed to open.
  state.popup = popup;
  state.owner = owner;
  state.id = id;
  state.flags = flags;
  state.range_start = range != nullptr ? range[0] : 0;
  state.range_end = range != nullptr ? range[1] : 0;
  // Asked again, because the messages and scrolling since the first test can have moved the focus.
  if (IsFocusedWindow(owner, instance)) SetControlFocus(popup, instance);
  return 1;
}

// Saves the pop-up's text to the owner and closes it. New comments and replies are added if there
// is text; an existing comment is changed if its text differs and removed if the text is empty.
void CommitCommentPopup() {
  // A copy, since the shared record is emptied before its values are used.
  CommentPopupState state = State();
  if (state.popup == nullptr) return;
  // The state clears first: the messages below may move the focus again.
  State() = CommentPopupState{};
  const std::u16string text = SavedText(state.popup);
  const bool reply = (state.flags & kCommentReply) != 0;
  if (IsWindow(state.owner)) {
    if (state.id == 0 || reply) {
      if (!text.empty()) {
        RangeFieldInfo info{};
        info.size = sizeof(info);
        info.kind = kCommentKind;
        info.flags = 0x0408;
        // This start is sent when no range was given. A real range replaces it: 10 to 25 is sent
        // as start 10 and length 15.
        info.start = -1;
        info.length = 0;
        if (state.range_start != state.range_end) {
          info.start = state.range_start;
          info.length = state.range_end - state.range_start;
        }
        info.color = 0x80000000;
        info.user_value = 0;
        info.parent_id = reply ? state.id : static_cast<WORD>(0);
        info.second = const_cast<WCHAR*>(text.c_str());
        const LRESULT added = SendMessageW(state.owner, QDM_ADDRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info));
        // A nonzero low word means the comment was added. The owner's selection is then collapsed
        // to its smaller end.
        if ((added & 0xFFFF) != 0) {
          INT sel[2] = {0, 0};
          SendMessageW(state.owner, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(sel));
          INT collapsed[2] = {std::min(sel[0], sel[1]), std::min(sel[0], sel[1])};
          SendMessageW(state.owner, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(collapsed));
        }
      }
    } else if (!text.empty()) {
      RangeFieldInfo info{};
      info.size = sizeof(info);
      info.kind = kCommentKind;
      info.id = state.id;
      info.request_flags = 1;
      if (SendMessageW(state.owner, QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info)) == 1) {
        WCHAR* old = info.second;
        // Compared before the strings are released. Both strings handed back by the query are this
        // function's to free, whether or not the text changed.
        const bool same = (old == nullptr ? std::u16string() : std::u16string(old)) == text;
        if (old != nullptr) SysFreeString(old);
        WCHAR* name = info.name;
        if (name != nullptr) SysFreeString(name);
        // Unchanged text sends nothing, so merely opening and closing a comment does not edit the
        // document.
        if (!same) {
          RangeFieldInfo change{};
          change.size = sizeof(change);
          change.kind = kCommentKind;
          change.id = state.id;
          change.color = 0x80000000;
          change.user_value = -1;
          change.extra = 0xFFFFFFFF;
          change.second = const_cast<WCHAR*>(text.c_str());
          SendMessageW(state.owner, QDM_SETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&change));
        }
      }
    } else {
      RangeFieldInfo remove{};
      remove.size = sizeof(remove);
      remove.kind = kCommentKind;
      remove.id = state.id;
      SendMessageW(state.owner, QDM_REMOVERANGEFIELD, 2, reinterpret_cast<LPARAM>(&remove));
    }
  }
  // Tested again, because handling the messages above may have destroyed the owner.
  if (IsWindow(state.owner)) {
    LockedInstance owner(state.owner);
    if (owner && (owner->behaviour_options & kHostedDisplay) != 0) {
      (void)AccumulateDirtyRect(state.owner, owner.get(), nullptr, state.popup, false, 0, 0);
    }
  }
  // Posted rather than sent, so the pop-up closes after this call has returned and not inside a
  // handler of its own that may have led here.
  PostMessageW(state.popup, WM_CLOSE, 0, 0);
}

// Draws the pop-up into a device context of its parent, where the two overlap. The context's
// origin stands for the top left corner of the painted area, or of the client area when none is
// given.
void PaintCommentPopup(HWND window, const CEditorInstance* instance, HDC dc, const RECT* painted) {
  HWND popup = State().popup;
  if (popup == nullptr || dc == nullptr || GetParent(popup) != window || !IsWindow(popup)) return;
  RECT area{};
  if (painted != nullptr) {
    area = *painted;
  } else {
    GetClientRect(window, &area);
  }
  RECT place{};
  GetWindowRect(popup, &place);
  // From screen to client coordinates; the rectangle is passed as its two corner points.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  RECT meet{};
  if (!IntersectRect(&meet, &place, &area)) return;
  // The pop-up draws with a mapping of its own, so the caller's mapping is kept and put back
  // afterwards.
  MappingState saved{};
  SaveMapping(dc, &saved);
  (void)ResetMapping(dc);
  // With the pop-up at 300 and the painted area starting at 100, its left edge falls on 200 in the
  // context.
  SetViewportOrgEx(dc, place.left - area.left, place.top - area.top, nullptr);
  // The pop-up's frame (its tinted border and margins) lies outside its client area here:
  // the whole window is drawn, the frame with it.
  QDDRAWREQUEST request{};
  request.target = RECT{0, 0, place.right - place.left, place.bottom - place.top};
  request.second = request.target;
  request.flags = kPopupDrawFlags;
  request.zoom = instance->zoom != 0 ? instance->zoom : 100;
  (void)SendMessageW(popup, QDM_DRAWTODC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(&request));
  RestoreMapping(dc, saved);
}

// The window may be the pop-up or its parent. Point and window rectangle are both in screen
// coordinates; the right and bottom edges count as outside.
HWND CommentPopupFromPoint(HWND window, POINT screen) {
  HWND popup = State().popup;
  if (popup == nullptr || !IsWindow(popup) || (popup != window && GetParent(popup) != window)) return nullptr;
  RECT place{};
  GetWindowRect(popup, &place);
  return PtInRect(&place, screen) ? popup : nullptr;
}

LRESULT OnCommentPopupNotify(HWND owner, CEditorInstance* instance, HWND child, UINT code) {
  const CommentPopupState& state = State();
  // Notifications from other children, or sent to a window that is not the recorded owner, are
  // left alone.
  if (child == nullptr || child != state.popup || owner != state.owner) return 0;
  switch (code) {
    case QDN_UPDATEAREA: {
      RECT dirty{};
      // An empty update area is not passed on to the owner.
      if (SendMessageW(child, QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&dirty)) != 0 && !IsRectEmpty(&dirty)) {
        (void)AccumulateDirtyRect(owner, instance, &dirty, child, false, 0, 0);
      }
      return 0;
    }
    case QDN_VSCROLLBY:
      (void)AccumulateDirtyRect(owner, instance, nullptr, child, false, 0, 0);
      QueueNotificationEx(instance, QDN_NESTEDWINDOWMOVED, 0, 0, 0);
      return 0;
    case QDN_SETFOCUS:
    case QDN_CARETMOVED:
      QueueNotificationEx(instance, QDN_NESTEDWINDOWMOVED, 0, 0, 0);
      return 0;
    default:
      return 0;
  }
}

// Discards the pop-up without saving its text. A window that is not the owner has no effect.
void DropCommentPopupOf(HWND owner) {
  CommentPopupState& state = State();
  if (state.popup == nullptr || state.owner != owner) return;
  // The handle is taken out and the record emptied before the window is destroyed, so a commit set
  // off by the destruction finds nothing to save.
  HWND popup = state.popup;
  state = CommentPopupState{};
  if (IsWindow(popup)) DestroyControlWindow(popup);
}

// With nothing open the recorded owner is null, and the null popup test ends the call.
void DestroyOpenCommentPopup() { DropCommentPopupOf(State().owner); }

HWND OpenCommentPopupWindow() { return State().popup; }

// Works the pixel place out again from the recorded twips with the instance's present scroll and
// zoom. The window keeps its size, order and activation.
void MoveCommentPopup(const CEditorInstance* instance) {
  const CommentPopupState& state = State();
  if (state.popup == nullptr) return;
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  const Resolution r = ResolutionOf(state.popup, instance);
  const POINT at = ViewPoint(instance, r, POINT{state.x, state.y}, zoom);
  const int32_t x = at.x;
  const int32_t y = at.y;
  SetWindowPos(state.popup, nullptr, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOSIZE);
}

void MoveCommentPopupOf(HWND owner, const CEditorInstance* instance) {
  if (owner != nullptr && State().owner == owner) MoveCommentPopup(instance);
}

}  // namespace qd
