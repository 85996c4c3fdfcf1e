/*
 * Runs dragging for an editor window, both as the source of a selection and as a drop target.
 * UpdateDragRegistration creates or removes the DragState that hangs on the instance, and the
 * other functions take a missing state to mean that dragging is off. A press on the selection arms
 * a delay in BeginDragDelay; StartDrag then fills a data object and either blocks in DoDragDrop
 * or, for a hosted display, starts a loop that mouse, timer and key messages drive through
 * HandleDragMessage until EndHostedDrag. Drag events forwarded by a host reach the same drop
 * target.
 */
#include "exchange/drag_session.h"

#include <new>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/geometry_queries.h"
#include "core/instance_access.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "edit/deleting.h"
#include "edit/edit_bits.h"
#include "edit/edit_timers.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "exchange/data_object.h"
#include "exchange/drag_data.h"
#include "exchange/drop_target.h"
#include "fields/field_services.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "undo/undo_record.h"

namespace qd {
namespace {

constexpr uint16_t kHostModeHostedDisplay = 3;
constexpr uint32_t kBehaviourHostedDisplay = 0x200000;
// Set by a press on the selection or by MarkMayStartDrag; cleared when the drag starts or the
// delay is cancelled.
constexpr uint32_t kMayStartDrag = 0x1;
// Set from StartDrag until DoDragDrop returns or EndHostedDrag runs.
constexpr uint32_t kDragRunning = 0x2;
constexpr uint32_t kDeleteForMove = 0x800A000;
constexpr uint32_t kBehaviourNoContentNotice = 0x200;
constexpr WPARAM kEscapeKey = 27;
constexpr UINT kTimerTick = 2144;

struct DragState {
  HWND window;
  // Result of RegisterDragDrop, preset to E_FAIL. RevokeDropTarget revokes only on S_OK, so a
  // window that was never registered is left alone.
  HRESULT registration;
  // Nonzero when this state called OleInitialize and locked the target, both of which
  // RevokeDropTarget must then undo.
  int ole_initialised;
  CDropTarget* target;
  uint32_t flags;
  uint32_t drag_delay;
  uint32_t loop_interval;
  // Holds the data object's reference during a hosted drag. Non-null is what marks the hosted loop
  // as running.
  IDataObject* loop_data;
  uint32_t key_state;
  POINT point;  // client pixels of the last press, move or release
  // The target's last answer in the hosted loop. DROPEFFECT_NONE also stands for "not entered", so
  // the next step inside the window calls DragEnter.
  DWORD effect;
  // What the source offers: copy, and move as well if the selection was editable when the drag
  // started.
  DWORD allowed;
};

DragState* StateOf(const CEditorInstance* instance) { return static_cast<DragState*>(instance->drop_target); }

class CDropSource final : public IDropSource {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualGUID(&iid, &IID_IUnknown) && !IsEqualGUID(&iid, &IID_IDropSource)) return E_NOINTERFACE;
    *object = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG Release() override {
    const int left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT QueryContinueDrag(BOOL escape_pressed, DWORD key_state) override {
    // Escape is tested first, so it cancels even when the button has been let go by the time of
    // the same call.
    if (escape_pressed) return DRAGDROP_S_CANCEL;
    if ((key_state & MK_LBUTTON) == 0) return DRAGDROP_S_DROP;
    return S_OK;
  }
  HRESULT GiveFeedback(DWORD /*effect*/) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  int refs_ = 0;
};

ErrorCode RegisterWindowDropTarget(HWND window, CEditorInstance* instance) {
  auto* state = new (std::nothrow) DragState{};
  auto* target = new (std::nothrow) CDropTarget(window);
  if (state == nullptr || target == nullptr) {
    delete state;
    delete target;
    return QDERR_OLE_INIT;
  }
  state->window = window;
  state->registration = E_FAIL;
  state->target = target;
  // A hosted display runs its own loop, so OLE is neither initialised nor asked to lock the
  // target; only the reference behind state->target is taken. The other branch takes the same
  // reference before the external lock.
  if (IsHostedDisplay(instance)) {
    target->AddRef();
  } else {
    if (FAILED(OleInitialize(nullptr))) {
      delete target;
      delete state;
      return QDERR_OLE_INIT;
    }
    target->AddRef();
    (void)CoLockObjectExternal(target, TRUE, FALSE);
    state->ole_initialised = 1;
  }
  // A host that is its own top control receives the OLE events itself and forwards them.
  if (!(instance->host_mode != 0 && instance->top_control_window == window)) {
    // A failed registration does not fail the function: the state is kept, so the selection can
    // still be dragged out and forwarded events still arrive.
    state->registration = RegisterDragDrop(window, target);
  }
  state->drag_delay = static_cast<uint32_t>(GetProfileIntW(u"windows", u"DragDelay", kDefaultDragDelay));
  state->loop_interval =
      static_cast<uint32_t>(GetProfileIntW(u"windows", u"DragScrollInterval", kDefaultDragScrollInterval));
  instance->drop_target = state;
  return kOk;
}

void EndHostedDrag(HWND window, CEditorInstance* instance, DragState* state) {
  state->flags &= ~kDragRunning;
  if (state->loop_data != nullptr) state->loop_data->Release();
  state->loop_data = nullptr;
  state->key_state = 0;
  state->point = POINT{};
  state->effect = DROPEFFECT_NONE;
  // Stops whichever edit timer is running, since StartHostedDrag starts its own only when none is.
  if (RunningEditTimer() != 0) (void)StopEditTimer(window, instance, RunningEditTimer());
}

void RevokeDropTarget(HWND window, CEditorInstance* instance) {
  DragState* state = StateOf(instance);
  if (state == nullptr) return;
  // The order matters. A running hosted loop ends first, while the target and the window's timer
  // still exist; then registration, external lock and reference are given up, and OLE is shut down
  // only after the target is released.
  if (state->loop_data != nullptr) EndHostedDrag(window, instance, state);
  if (state->registration == S_OK) (void)RevokeDragDrop(window);
  if (state->ole_initialised) (void)CoLockObjectExternal(state->target, FALSE, TRUE);
  state->target->Release();
  if (state->ole_initialised) OleUninitialize();
  delete state;
  instance->drop_target = nullptr;
}

POINT ScreenPoint(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

void StartHostedDrag(HWND window, CEditorInstance* instance, DragState* state, IDataObject* data, DWORD effects) {
  state->allowed = effects;
  state->effect = DROPEFFECT_NONE;
  (void)state->target->DragEnter(data, state->key_state, ScreenPoint(window, state->point), &state->effect);
  // Takes over the caller's reference, which EndHostedDrag releases. From here on
  // HostedDragMessage acts on messages.
  state->loop_data = data;
  if (RunningEditTimer() == 0) (void)StartEditTimer(window, instance, kTimerHostedDrag, state->loop_interval);
}

// One step of the hosted loop at the stored point.
void HostedDragStep(HWND window, DragState* state) {
  RECT client{};
  GetClientRect(window, &client);
  const POINT screen = ScreenPoint(window, state->point);
  // Inside the window the first step enters and later ones move over; outside, the target is told
  // to leave. The effect goes in as what is allowed and comes back as what the target chose, so it
  // is reset before each call. With allowed at 3 (copy and move) and an answer of 1 (copy), the
  // next step offers 3 again, and a choice made at one point does not limit the next.
  if (PtInRect(&client, state->point)) {
    if (state->effect == DROPEFFECT_NONE) {
      state->effect = state->allowed;
      (void)state->target->DragEnter(state->loop_data, state->key_state, screen, &state->effect);
    } else {
      state->effect = state->allowed;
      (void)state->target->DragOver(state->key_state, screen, &state->effect);
    }
  } else {
    (void)state->target->DragLeave();
    state->effect = DROPEFFECT_NONE;
  }
}

int32_t HostedDragMessage(HWND window, CEditorInstance* instance, DragState* state, UINT message, WPARAM wparam,
                          LPARAM lparam) {
  if (state->loop_data == nullptr) return 0;
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      // Each half is read as a signed 16-bit number, because a pointer left of or above the client
      // area has negative coordinates: 0xFFF6 becomes -10, not 65526, and the step then sees it as
      // outside.
      state->point = POINT{static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
      state->key_state = static_cast<uint32_t>(wparam & 0xFFFF);
      if (message == WM_MOUSEMOVE) {
        HostedDragStep(window, state);
        return 0;
      }
      // The drop is made only if the last step ended with an effect. Drop gets a fresh copy of the
      // allowed effects, and the loop ends either way.
      if (state->effect != DROPEFFECT_NONE) {
        DWORD effect = state->allowed;
        (void)state->target->Drop(state->loop_data, state->key_state, ScreenPoint(window, state->point), &effect);
      }
      EndHostedDrag(window, instance, state);
      return 0;
    case WM_TIMER:
    case kTimerTick:
      // The timer repeats the step at the stored point, so the target keeps getting calls while
      // the pointer rests.
      if (wparam == kTimerHostedDrag) HostedDragStep(window, state);
      return 0;
    case QDM_HOSTKEYDOWN:
      if ((wparam & 0xFFFF) == kEscapeKey) {
        (void)state->target->DragLeave();
        EndHostedDrag(window, instance, state);
      }
      return 0;
    default:
      return 0;
  }
}

int32_t ForwardedDragEvent(HWND window, DragState* state, UINT message, LPARAM lparam) {
  const auto* record = reinterpret_cast<const QDDRAGEVENT*>(lparam);
  // Handled before the record is looked at, because leaving needs no data and may come with a null
  // record.
  if (message == QDM_DRAGLEAVE) {
    (void)state->target->DragLeave();
    return 0;
  }
  if (record == nullptr) return 0;
  POINT point{record->x, record->y};
  // The target takes screen coordinates, as OLE passes them, so a point given in client pixels is
  // converted first.
  if (record->client != 0) ClientToScreen(window, &point);
  auto* data = static_cast<IDataObject*>(record->data);
  DWORD effect = record->effects;
  switch (message) {
    case QDM_DRAGENTER:
      if (data == nullptr) return 0;
      (void)state->target->DragEnter(data, record->keys, point, &effect);
      break;
    case QDM_DRAGOVER:
      (void)state->target->DragOver(record->keys, point, &effect);
      break;
    case QDM_DROP:
      if (data == nullptr) return 0;
      (void)state->target->Drop(data, record->keys, point, &effect);
      break;
    default:
      return 0;
  }
  // The effect went in as what the source allows; the target has replaced it with its choice,
  // which the host gets as the result.
  return static_cast<int32_t>(effect);
}

// The source deletes its selection after a move to elsewhere, as one WM_CUT record.
void DeleteMovedSelection(HWND window, CEditorInstance* instance) {
  const uintptr_t recording = BeginUndoRecord(window, WM_CUT, 0, 0, instance);
  const uint32_t deleted = DeleteSelectionForInsert(window, instance, kDeleteForMove);
  // A zero from BeginUndoRecord means there is no record to close. The value from
  // DeleteSelectionForInsert carries both a status and an error, which StatusOf and ErrorOf take
  // apart.
  if (recording != 0) EndUndoRecord(window, WM_CUT, 0, 0, instance, StatusOf(deleted), recording);
  ReportError(window, ErrorOf(deleted));
  if (StatusOf(deleted) == kStatusChanged && (instance->behaviour_options & kBehaviourNoContentNotice) == 0) {
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
}

}  // namespace

bool IsHostedDisplay(const CEditorInstance* instance) {
  return instance->host_mode == kHostModeHostedDisplay && (instance->behaviour_options & kBehaviourHostedDisplay) != 0;
}

bool IsOwnDragRunning(const CEditorInstance* instance) {
  const DragState* state = StateOf(instance);
  return state != nullptr && (state->flags & kDragRunning) != 0;
}

bool IsHostedDragRunning(const CEditorInstance* instance) {
  const DragState* state = StateOf(instance);
  return state != nullptr && state->loop_data != nullptr;
}

// Can be called after any style change: it acts only when the wanted state and the present one
// differ. Either style is enough to keep the state, since dragging out needs it as much as
// accepting drops.
ErrorCode UpdateDragRegistration(HWND window, CEditorInstance* instance) {
  const bool wanted = (instance->style_options & (kStyleAcceptDrops | kStyleDragSelection)) != 0;
  if (wanted && StateOf(instance) == nullptr) return RegisterWindowDropTarget(window, instance);
  if (!wanted && StateOf(instance) != nullptr) RevokeDropTarget(window, instance);
  return kOk;
}

void ReleaseDragState(HWND window, CEditorInstance* instance) { RevokeDropTarget(window, instance); }

bool IsOverDraggableSelection(HWND window, CEditorInstance* instance, HDC dc, POINT client) {
  if (StateOf(instance) == nullptr || (instance->style_options & kStyleDragSelection) == 0 ||
      instance->xml_state != nullptr || IsSelectionEmpty(instance)) {
    return false;
  }
  SelectionPositions positions{};
  GetSelectionPositions(instance, &positions);
  // The caret may be at either end of the selection, so the two are put in order: caret 5 and
  // anchor 12, or the reverse, give 5 to 12. Both ends count as inside.
  const int32_t start = positions.caret < positions.anchor ? positions.caret : positions.anchor;
  const int32_t end = positions.caret < positions.anchor ? positions.anchor : positions.caret;
  WindowDc own(dc == nullptr ? window : nullptr);
  HDC measuring = dc != nullptr ? dc : own.get();
  if (measuring == nullptr) return false;
  // Only the DC obtained here is given the twips mapping. A caller that passes its own must have
  // set the mapping already, or the point is measured on the wrong scale.
  if (dc == nullptr) (void)SetTwipsMapping(measuring, instance->scroll_x, instance->zoom, 1, instance);
  ErrorCode status = kOk;
  const int32_t at = GetCharPosAtPoint(window, measuring, instance, client, false, nullptr, &status);
  return at >= start && at <= end;
}

int HostedDragArea(const CEditorInstance* instance) {
  const DragState* state = StateOf(instance);
  if (state == nullptr || !IsHostedDisplay(instance) || (state->flags & kDragRunning) == 0) return 0;
  // Copy is tested first, so an effect with both bits set gives 14. With neither bit the result is
  // 13, and 0 means that no hosted drag is running.
  if (state->effect & DROPEFFECT_COPY) return 14;
  if (state->effect & DROPEFFECT_MOVE) return 15;
  return 13;
}

void ClearMayStartDrag(CEditorInstance* instance) {
  if (DragState* state = StateOf(instance)) state->flags &= ~kMayStartDrag;
}

void MarkMayStartDrag(CEditorInstance* instance) {
  if (DragState* state = StateOf(instance)) state->flags |= kMayStartDrag;
}

bool BeginDragDelay(HWND window, CEditorInstance* instance, WPARAM keys, LPARAM point) {
  DragState* state = StateOf(instance);
  if (state == nullptr) return false;
  // Cleared before the tests, so a press that fails them leaves no permission from an earlier
  // press.
  state->flags &= ~kMayStartDrag;
  const POINT client{static_cast<int16_t>(point & 0xFFFF), static_cast<int16_t>((point >> 16) & 0xFFFF)};
  // The press is tested here as well as by the cursor's hit test: a host may press without
  // moving the pointer first.
  if (RunningEditTimer() != 0 || !IsOverDraggableSelection(window, instance, nullptr, client)) return false;
  state->flags |= kMayStartDrag;
  // Kept because a hosted drag begins with the keys and the point of the press.
  state->key_state = static_cast<uint32_t>(keys & 0xFFFF);
  state->point = client;
  (void)StartEditTimer(window, instance, kTimerDragDelay, state->drag_delay);
  return true;
}

bool CancelDragDelay(HWND window, CEditorInstance* instance) {
  // The delay may belong to another window, so the timer's window is checked as well; in that case
  // nothing changes and the answer is false.
  if (!IsEditTimerRunning(kTimerDragDelay) || EditTimerWindow() != window) return false;
  (void)StopEditTimer(window, instance, kTimerDragDelay);
  if (DragState* state = StateOf(instance)) state->flags &= ~kMayStartDrag;
  return true;
}

void StartDrag(HWND window, CEditorInstance* instance) {
  DragState* state = StateOf(instance);
  if (state == nullptr) return;
  state->flags &= ~kMayStartDrag;
  const bool editable = IsSelectionEditable(instance) != 0;
  auto* source = new (std::nothrow) CDropSource();
  IDataObject* data = nullptr;
  if (source == nullptr || FAILED(CreateDataObject(IID_IDataObject, reinterpret_cast<void**>(&data)))) {
    // No reference has been taken yet, so the source is deleted directly. It may be null, in which
    // case CreateDataObject was not called.
    delete source;
    ReportError(window, QDERR_DATAOBJECT_CREATE);
    return;
  }
  source->AddRef();
  const ErrorCode rc = FillDragDataObject(window, instance, data);
  if (rc != kOk) {
    source->Release();
    data->Release();
    ReportError(window, rc);
    return;
  }
  state->flags |= kDragRunning;
  const DWORD effects = DROPEFFECT_COPY | (editable ? DROPEFFECT_MOVE : DROPEFFECT_NONE);
  if (IsHostedDisplay(instance)) {
    StartHostedDrag(window, instance, state, data, effects);  // the data object's reference passes on
    // The hosted loop makes its own decisions from messages and has no use for the source, so this
    // last reference deletes it.
    source->Release();
    return;
  }
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result = DoDragDrop(data, source, effects, &effect);
  // DoDragDrop runs a message loop, during which the registration may have been removed and the
  // state deleted, so the pointer is fetched again.
  state = StateOf(instance);
  if (state != nullptr) state->flags &= ~kDragRunning;
  // The selection is deleted only after a completed drop whose effect is exactly move. A copy, a
  // cancelled drag or a selection that was not editable at the start leaves the text in place.
  if (result == DRAGDROP_S_DROP && editable && effect == DROPEFFECT_MOVE) DeleteMovedSelection(window, instance);
  source->Release();
  data->Release();
}

int32_t HandleDragMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  LockedInstance instance(window);
  if (!instance) return 0;
  DragState* state = StateOf(instance.get());
  if (state == nullptr) return 0;
  // Forwarded events are picked out by their number range; what is left goes to the hosted loop,
  // which ignores it unless a hosted drag is running.
  if (message >= QDM_DRAGENTER && message <= QDM_DROP) return ForwardedDragEvent(window, state, message, lparam);
  return HostedDragMessage(window, instance.get(), state, message, wparam, lparam);
}

}  // namespace qd

// Lets a host pass a drag event by a direct call instead of a message; the result is the chosen
// effect. Exceptions are caught here so that none crosses the exported boundary, and the host then
// gets 0, which is DROPEFFECT_NONE.
QD_EXPORT DWORD QDDropTarget(HWND window, UINT message, const QDDRAGEVENT* record) {
  try {
    return static_cast<DWORD>(qd::HandleDragMessage(window, message, 0, reinterpret_cast<LPARAM>(record)));
  } catch (...) {
    return 0;
  }
}
