/*
 * Handles a drag over an editor window, from the first hover to the insertion of the dropped data.
 * DragEnter settles the paste code, DragOver turns the pointer into a drop position, and Drop
 * inserts with whatever those two left in the members, so the calls depend on that order. While
 * the pointer hovers, a mark is drawn by inversion and edge bands near the window border ask for
 * scrolling. A drop from the window's own drag takes a separate path that can also delete the
 * source text. The instance is looked up and locked anew in each call and is not kept between
 * them.
 */
#include "exchange/drop_target.h"

#include <initializer_list>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/geometry_queries.h"
#include "core/instance_access.h"
#include "core/module_state.h"
#include "core/notifications.h"
#include "core/owner_road.h"
#include "core/window_dc.h"
#include "core/window_frame.h"
#include "edit/deleting.h"
#include "edit/edit_bits.h"
#include "edit/selection_positions.h"
#include "exchange/drag_session.h"
#include "exchange/paste_codes.h"
#include "exchange/transfer_insert.h"
#include "fields/field_services.h"
#include "fields/typing_field_services.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "undo/undo_data.h"
#include "undo/undo_record.h"

namespace qd {
namespace {

constexpr uint32_t kStyleAcceptDrops = 0x400000;
constexpr uint32_t kDeleteForMove = 0x800A000;
constexpr uint32_t kRedrawAfterDrop = 0x480;
constexpr uint32_t kStyleNoSettle = 0x40;
constexpr uint32_t kBehaviourNoContentNotice = 0x200;
constexpr WPARAM kDropMarkKind = 3;
constexpr uint32_t kEdgeLeft = 0x2;
constexpr uint32_t kEdgeRight = 0x4;
constexpr uint32_t kEdgeTop = 0x8;
constexpr uint32_t kEdgeBottom = 0x10;

bool SameIid(REFIID a, REFIID b) { return IsEqualGUID(&a, &b) != FALSE; }

// Checked on DragEnter only. DragOver and Drop rely on the paste code staying kPasteNone when this
// refused.
bool CanTakeDrops(const CEditorInstance* instance) {
  return (instance->style_options & kStyleAcceptDrops) != 0 && IsSelectionEditable(instance) != 0 &&
         instance->active_header_footer == nullptr;
}

// Follows one axis into and out of its edge bands: -1 outside, else the band's direction.
void FollowEdge(uint32_t edges, uint32_t old_edges, uint32_t low, uint32_t high, int* direction, bool* entered) {
  const uint32_t now_bits = edges & (low | high);
  // An unchanged band leaves direction and entered alone, so the running delay is not restarted.
  // With old_edges 0 and edges 0x2 the left band is entered and the direction becomes 0; the next
  // call with 0x2 in both does nothing. If a narrow window puts the point in both bands, low wins.
  if (now_bits == 0) {
    *direction = -1;
  } else if (now_bits != (old_edges & (low | high))) {
    *direction = (now_bits & low) != 0 ? 0 : 1;
    *entered = true;
  }
}

// The drop runs outside any message of its own: its edits take the component's lock.
class ComponentLock {
 public:
  ComponentLock() { EnterComponentLock(); }
  ~ComponentLock() { LeaveComponentLock(); }
  // A copy would leave the lock a second time.
  ComponentLock(const ComponentLock&) = delete;
  ComponentLock& operator=(const ComponentLock&) = delete;
};

}  // namespace

// Ctrl matters only when both effects are offered: a source offering move alone gets move even
// with Ctrl held. An offer of link alone gives 0, which is DROPEFFECT_NONE.
DWORD ChooseDropEffect(DWORD key_state, DWORD offered) {
  const DWORD effect = offered & (DROPEFFECT_COPY | DROPEFFECT_MOVE);
  if (effect == (DROPEFFECT_COPY | DROPEFFECT_MOVE)) {
    return (key_state & MK_CONTROL) != 0 ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  }
  return effect;
}

// Members are initialised in the order of their declaration, so current_delay_ reads the profile
// first and scroll_delay_ copies it. The reference count starts at 0; the creator has to call
// AddRef.
CDropTarget::CDropTarget(HWND window)
    : window_(window),
      current_delay_(static_cast<DWORD>(GetProfileIntW(u"windows", u"DragScrollDelay", kDefaultDragScrollDelay))),
      inset_(static_cast<int>(GetProfileIntW(u"windows", u"DragScrollInset", kDefaultDragScrollInset))),
      scroll_delay_(current_delay_),
      scroll_interval_(
          static_cast<DWORD>(GetProfileIntW(u"windows", u"DragScrollInterval", kDefaultDragScrollInterval))) {}

HRESULT CDropTarget::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!SameIid(iid, IID_IUnknown) && !SameIid(iid, IID_IDropTarget)) return E_NOINTERFACE;
  *object = static_cast<IDropTarget*>(this);
  AddRef();
  return S_OK;
}

ULONG CDropTarget::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG CDropTarget::Release() {
  // The count is kept in a local because refs_ no longer exists after the delete.
  const int left = --refs_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// Puts the tracking back to a pointer outside the bands. With edges_ at 0 the next band counts as
// newly entered, and it waits scroll_delay_ again instead of the repeat interval.
void CDropTarget::ResetAutoScroll() {
  waiting_ = false;
  start_tick_ = 0;
  current_delay_ = scroll_delay_;
  horizontal_ = -1;
  vertical_ = -1;
  edges_ = 0;
}

HRESULT CDropTarget::DragEnter(IDataObject* data, DWORD key_state, POINT /*point*/, DWORD* effect) {
  if (effect == nullptr) return E_INVALIDARG;
  // Cleared before any check, so a refused drag cannot go on with the code or position of an
  // earlier one.
  paste_code_ = kPasteNone;
  drop_position_ = -1;
  LockedInstance instance(window_);
  if (instance && data != nullptr && CanTakeDrops(instance.get())) {
    paste_code_ = ChoosePasteCode(window_, instance.get(), data);
  }
  if (paste_code_ == kPasteNone) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  *effect = ChooseDropEffect(key_state, *effect);
  ResetAutoScroll();
  return S_OK;
}

// Has no timer of its own: a request can only arise when DragOver is called, so scrolling repeats
// as long as those calls keep coming.
AutoScrollRequest CDropTarget::UpdateDragAutoScroll(const CEditorInstance* instance, DWORD key_state, POINT client,
                                                    DWORD offered, DWORD* effect) {
  *effect = ChooseDropEffect(key_state, offered);
  const bool scrolls_x = (instance->view_mode & kViewHorizontalScrolling) != 0;
  const bool scrolls_y = (instance->view_mode & kViewVerticalScrolling) != 0;
  uint32_t edges = 0;
  if (scrolls_x || scrolls_y) {
    RECT area{};
    GetClientRect(window_, &area);
    if (!PtInRect(&area, client)) {
      *effect = DROPEFFECT_NONE;
      ResetAutoScroll();
    } else {
      // With an inset of 11 and a client width of 300, the left band is x <= 11 and the right band
      // x >= 289. Bands are marked on both axes even if only one scrolls; the requests below are
      // filtered by axis.
      if (client.x <= area.left + inset_) edges |= kEdgeLeft;
      if (client.x >= area.right - inset_) edges |= kEdgeRight;
      if (client.y <= area.top + inset_) edges |= kEdgeTop;
      if (client.y >= area.bottom - inset_) edges |= kEdgeBottom;
    }
  }
  bool entered = false;
  FollowEdge(edges, edges_, kEdgeLeft, kEdgeRight, &horizontal_, &entered);
  FollowEdge(edges, edges_, kEdgeTop, kEdgeBottom, &vertical_, &entered);
  const DWORD now = GetTickCount();
  // Both axes share one start tick, so entering a band on either restarts the wait. The delay
  // length returns to scroll_delay_ only once the pointer has left the bands of both axes.
  if (entered) {
    waiting_ = true;
    start_tick_ = now;
  }
  if (horizontal_ == -1 && vertical_ == -1) {
    waiting_ = false;
    start_tick_ = 0;
    current_delay_ = scroll_delay_;
  }
  if (edges != 0) *effect |= DROPEFFECT_SCROLL;
  AutoScrollRequest request;
  // With both delays at 50 and a band entered at tick 1000, a call at 1050 requests nothing and
  // one at 1051 does; the next request needs a tick above 1101. The unsigned difference stays
  // right when the tick count wraps.
  if (waiting_ && now - start_tick_ > current_delay_) {
    start_tick_ = now;
    current_delay_ = scroll_interval_;
    if (horizontal_ != -1 && scrolls_x) request.horizontal = horizontal_;
    if (vertical_ != -1 && scrolls_y) request.vertical = vertical_;
  }
  // Stored last, because FollowEdge above compares with the edges of the previous call.
  edges_ = edges;
  return request;
}

// PATINVERT drawn twice over the same pixels restores them, so the old rectangle is erased by
// drawing it again. That works only while mark_ matches the screen: remove the mark before its
// pixels scroll or are repainted. An empty rectangle means no mark.
void CDropTarget::ShowMark(HDC dc, const CEditorInstance* instance, const RECT& mark) {
  if (EqualRect(&mark, &mark_)) return;
  const RECT old = mark_;
  mark_ = mark;
  if (IsHostedDisplay(instance)) {
    // The owner gets a copy, so writing through the pointer cannot alter mark_.
    RECT sent = mark_;
    (void)NotifyOwner(instance, QDN_PLACEHOSTEDPOPUP, kDropMarkKind, reinterpret_cast<LPARAM>(&sent));
    return;
  }
  if (dc == nullptr) return;
  (void)ResetMapping(dc);
  for (const RECT* r : {&old, static_cast<const RECT*>(&mark_)}) {
    if (!IsRectEmpty(r)) PatBlt(dc, r->left, r->top, r->right - r->left, r->bottom - r->top, PATINVERT);
  }
}

HRESULT CDropTarget::DragOver(DWORD key_state, POINT point, DWORD* effect) {
  if (effect == nullptr) return E_INVALIDARG;
  if (paste_code_ == kPasteNone) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  LockedInstance instance(window_);
  if (!instance) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  WindowDc dc(window_);
  POINT client = point;
  ScreenToClient(window_, &client);
  const AutoScrollRequest request = UpdateDragAutoScroll(instance.get(), key_state, client, *effect, effect);
  if (request.horizontal != -1 || request.vertical != -1) {
    // The mark goes first; otherwise its inverted pixels would scroll along and the later erase
    // would hit the wrong place.
    ShowMark(dc.get(), instance.get(), RECT{});
    ComponentLock lock;
    if (dc.get() != nullptr) (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 1, instance.get());
    if (request.horizontal != -1) {
      (void)ScrollHorizontally(window_, instance.get(), dc.get(), request.horizontal == 0 ? SB_LINELEFT : SB_LINERIGHT,
                               0, nullptr, false, kNotifyQueued);
    }
    if (request.vertical != -1) {
      (void)ScrollVertically(window_, instance.get(), dc.get(), request.vertical == 0 ? SB_LINEUP : SB_LINEDOWN, 0,
                             nullptr, false, kNotifyQueued);
    }
    if (IsHostedDisplay(instance.get())) {
      (void)FlushNotifications(window_, instance.get());
    } else {
      // Paints the scrolled area now, so that the new mark is inverted over finished pixels.
      UpdateWindow(window_);
    }
  }
  RECT mark{};
  // The mapping is set again because ShowMark may have reset it and scroll_x may have changed. The
  // position is looked up after scrolling, so it belongs to the text now under the pointer.
  if (dc.get() != nullptr) {
    (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 1, instance.get());
    ErrorCode status = kOk;
    drop_position_ = GetCharPosAtPoint(window_, dc.get(), instance.get(), client, false, &mark, &status);
  }
  if (drop_position_ < 0) mark = RECT{};
  ShowMark(dc.get(), instance.get(), mark);
  return S_OK;
}

// Removes the mark only. The paste code and drop position survive, which Drop needs because it
// calls this before inserting.
HRESULT CDropTarget::DragLeave() {
  LockedInstance instance(window_);
  if (!instance) return S_OK;
  WindowDc dc(window_);
  ShowMark(dc.get(), instance.get(), RECT{});
  return S_OK;
}

// Inserts at the drop position as one undo record. The result carries both a status and an error:
// the status decides about layout and notices, the error is reported in either case.
bool CDropTarget::InsertDroppedData(CEditorInstance* instance, IDataObject* data) {
  WindowDc dc(window_);
  if (dc.get() != nullptr) (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 1, instance);
  SetCaretAtPosition(window_, instance, dc.get(), drop_position_);
  const uintptr_t recording = BeginUndoRecord(window_, QDM_PASTEFORMAT, paste_code_, 0, instance);
  TransferSource source;
  source.code = paste_code_;
  source.data = data;
  uint32_t count = 0;
  uint16_t object_id = 0;
  const uint32_t result =
      InsertTransferData(window_, dc.get(), QDM_PASTEFORMAT, source, instance, kInsertOptionsPaste, &count, &object_id);
  const bool inserted = StatusOf(result) == kStatusChanged;
  if (inserted) {
    instance->layout_request_bits |= kRedrawAfterDrop;
    if ((instance->style_options & kStyleNoSettle) == 0) instance->layout_request_bits |= kRequestSettleCaret;
    (void)ReformatAndDisplay(window_, nullptr, nullptr, instance, kReformatChanged);
    // The undo data is a number passed as a pointer: the object's id if there is one, else the
    // character count. It is attached while the record is still open.
    const uintptr_t attached = object_id != 0 ? object_id : count;
    AttachUndoData(window_, QDM_PASTEFORMAT, 0, reinterpret_cast<const void*>(attached), instance);
    if ((instance->behaviour_options & kBehaviourNoContentNotice) == 0) {
      QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
    }
  }
  if (recording != 0) EndUndoRecord(window_, QDM_PASTEFORMAT, paste_code_, 0, instance, StatusOf(result), recording);
  ReportError(window_, ErrorOf(result));
  // DropInside derives its positions from this count.
  last_inserted_ = inserted ? static_cast<int32_t>(count) : 0;
  return inserted;
}

// A move or copy inside the window whose own drag runs. The moved text goes in before the
// selection is deleted, so a failed insertion leaves the document as it was.
void CDropTarget::DropInside(CEditorInstance* instance, IDataObject* data, DWORD key_state, DWORD offered,
                             bool* failed) {
  SelectionPositions positions{};
  GetSelectionPositions(instance, &positions);
  const int32_t start = positions.caret < positions.anchor ? positions.caret : positions.anchor;
  const int32_t end = positions.caret < positions.anchor ? positions.anchor : positions.caret;
  const int32_t at = drop_position_;
  // A drop on the selection or at either end of it changes nothing and is not a failure.
  if (at >= start && at <= end) return;
  const bool copy = (key_state & MK_CONTROL) != 0 || (offered & DROPEFFECT_MOVE) == 0;
  // A move whose source may not be deleted is given up before anything is inserted.
  if (!copy && !IsFieldEditableAt(instance)) return;
  // A move adds nothing in the end: the moved characters count once against the maximum length.
  const uint16_t max_length = instance->max_length;
  // With a maximum of 100 and 10 selected characters, the insertion may reach 110, capped at
  // 65535. The real maximum is put back right after it, whether or not it succeeded.
  if (!copy && max_length != 0) {
    const int32_t room = int32_t{max_length} + (end - start);
    instance->max_length = static_cast<uint16_t>(room > 0xFFFF ? 0xFFFF : room);
  }
  const bool inserted = InsertDroppedData(instance, data);
  instance->max_length = max_length;
  if (!inserted) {
    *failed = true;
    (void)SetSelectionRange(window_, instance, positions.caret, positions.anchor);
    return;
  }
  if (copy) return;
  // Text inserted at or before the selection pushes it back. With 10 to 15 selected and 5
  // characters moved to 4, the source is now at 15 to 20; moved to 20, it stays at 10 to 15.
  const int32_t length = last_inserted_;
  const int32_t shift = at <= start ? length : 0;
  (void)SetSelectionRange(window_, instance, end + shift, start + shift);
  const uintptr_t recording = BeginUndoRecord(window_, WM_CUT, 0, 0, instance);
  const uint32_t deleted = DeleteSelectionForInsert(window_, instance, kDeleteForMove);
  if (recording != 0) EndUndoRecord(window_, WM_CUT, 0, 0, instance, StatusOf(deleted), recording);
  ReportError(window_, ErrorOf(deleted));
  // Deleted text that stays as a tracked deletion keeps the moved text where it went in.
  const bool removed = StatusOf(deleted) == kStatusChanged && instance->track_changes == 0;
  // In that example a drop at 4 ends at 9. A drop at 20 ends at 20 - 5 + 5 = 20 when the source is
  // removed, or at 25 when it stays.
  const int32_t moved_end = at <= start ? at + length : (removed ? at - (end - start) : at) + length;
  (void)SetSelectionRange(window_, instance, moved_end, moved_end);
  if (StatusOf(deleted) == kStatusChanged && (instance->behaviour_options & kBehaviourNoContentNotice) == 0) {
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
}

HRESULT CDropTarget::Drop(IDataObject* data, DWORD key_state, POINT /*point*/, DWORD* effect) {
  if (effect == nullptr) return E_INVALIDARG;
  const DWORD offered = *effect;
  *effect = DROPEFFECT_NONE;
  if (paste_code_ == kPasteNone || data == nullptr) return S_OK;
  // Returns before the undo group is opened, so there is none to close.
  if (drop_position_ < 0) {
    (void)DragLeave();
    return S_OK;
  }
  (void)SendMessageW(window_, QDM_UNDOGROUP, QDUG_BEGIN, 0);
  (void)DragLeave();
  bool failed = false;
  {
    // The inner block releases the lock and the instance before the closing QDM_UNDOGROUP is sent.
    LockedInstance instance(window_);
    if (instance) {
      ComponentLock lock;
      // The window's own drag leaves the effect at none even after a move, since DropInside has
      // already deleted the source text.
      if (IsOwnDragRunning(instance.get())) {
        DropInside(instance.get(), data, key_state, offered, &failed);
      } else if (InsertDroppedData(instance.get(), data)) {
        *effect = ChooseDropEffect(key_state, offered);
      } else {
        failed = true;
      }
      if (instance->nesting_depth == 0) (void)FlushNotifications(window_, instance.get());
    }
  }
  // Every road closes the group it opened, so later records do not merge into it.
  (void)SendMessageW(window_, QDM_UNDOGROUP, QDUG_END, 0);
  if (failed) {
    *effect = DROPEFFECT_NONE;
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace qd
