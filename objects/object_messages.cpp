// HandleObjectMessage: the object message family and the commands of object windows.
//
// Ids are the low word of wParam; 0 names the selected object where the message allows it.
// Errors are reported with source byte 1 (5 for QDM_REPORTOBJECTERROR) and answer 0; unknown
// ids answer 0 (or -1) without a report.
#include <cstring>

#include "core/errors.h"
#include "core/hosted_mode.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "dialogs/open_dialog.h"
#include "edit/selection_ends.h"
#include "fields/form_field_popup.h"
#include "layout/object_windows.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_activation.h"
#include "objects/object_anchoring.h"
#include "objects/object_attributes.h"
#include "objects/object_dialog_record.h"
#include "objects/object_insertion.h"
#include "objects/object_lifetime.h"
#include "objects/object_list.h"
#include "objects/object_move_size.h"
#include "objects/object_tracking.h"
#include "objects/object_watcher.h"
#include "objects/ole_module.h"
#include "objects/selected_object.h"
#include "objects/text_frame_notices.h"
#include "undo/undo_data.h"
#include "qdwin/oleauto.h"
#include "qdwin/user.h"

namespace qd {

namespace {

// Answers the messages and WM_COMMAND notices that concern a window's embedded objects.
// HandleObjectMessage passes each one to Dispatch, which answers small queries itself and hands
// the rest to a helper that unpacks wparam and lparam. The helpers read records from the object
// list, call the insertion, attribute or moving code, and report its errors to the window; several
// of those calls return the error in the high word of their result. Helpers that changed the
// document queue QDN_CONTENTCHANGED. Errors thrown by the list code end in HandleObjectMessage.
constexpr int32_t kMinimumDrawnSize = 150;
constexpr uint32_t kBehaviourDialogRuns = 0x100;
constexpr int32_t kDefaultDrawnSize = 1134;

// Only the low word is an id; the high word may carry something else, such as the hosted mark of
// the attributes dialog. The answer is 0 when no id is given and nothing is selected, so callers
// must cope with 0.
uint16_t ResolveId(const CEditorInstance* instance, WPARAM wparam) {
  const auto id = static_cast<uint16_t>(wparam & 0xFFFF);
  if (id != 0) return id;
  return instance->selected_object_window ? GetObjectIdFromWindow(instance->selected_object_window) : 0;
}

// A missing and an empty string both answer 0. Otherwise the answer is a newly allocated BSTR,
// which the receiver must free with SysFreeString.
LRESULT AsBstr(const CWideString* s) {
  if (s == nullptr || s->Buffer() == nullptr || s->Buffer()[0] == 0) return 0;
  return reinterpret_cast<LRESULT>(SysAllocString(s->Buffer()));
}

// Goes from screen pixels to the editor's client pixels, then to twips with the zoom taken out,
// and last adds the scroll position to get document coordinates. At 96 dpi and 100 percent, a top
// of 96 pixels is 1440 twips; with scroll_y 3000 it becomes 4440. A zoom of 0 is read as 100.
RECT WindowRectInTwips(HWND editor, const CEditorInstance* instance, HWND window, int dpi) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, editor, reinterpret_cast<POINT*>(&r), 2);
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  return RECT{PixelsToTwips(r.left, dpi, zoom) + instance->scroll_x, PixelsToTwips(r.top, dpi, zoom) + instance->scroll_y,
              PixelsToTwips(r.right, dpi, zoom) + instance->scroll_x,
              PixelsToTwips(r.bottom, dpi, zoom) + instance->scroll_y};
}

// The caller's array must hold three rectangles. The first two both get the window's present place
// on the screen in document twips, or zeros without a window; the third gets the place and scaled
// size stored in the record.
LRESULT GetObjectRects(HWND window, CEditorInstance* instance, uint16_t id, RECT* rects) {
  ObjectRecord r{};
  if (rects == nullptr || GetObjectEntry(id, &r) == 0) return 0;
  WindowDc dc(window);
  const int dpi = GetEffectiveDpi(dc.get(), instance, LOGPIXELSX);
  rects[0] = r.window ? WindowRectInTwips(window, instance, r.window, dpi) : RECT{};
  rects[1] = rects[0];
  rects[2] = RECT{r.x, r.y, r.x + ScaledWidth(r), r.y + ScaledHeight(r)};
  return 1;
}

// An object set as a character shifts the text around it, so the text is reformatted; a positioned
// one needs only the lines beside it. With y 2000, scaled height 500 and distances of 100, that
// band is 1900 to 2600.
void ReformatAfterInsert(HWND window, CEditorInstance* instance, uint16_t id, const ObjectInsertRequest& request) {
  ObjectRecord r{};
  (void)GetObjectEntry(id, &r);
  WindowDc dc(window);
  if (r.mode == kObjectAsCharacter) {
    (void)ReformatAndDisplay(window, dc.get(), nullptr, instance, request.text_position < 0 ? kReformatChanged : kReformatAll);
  } else {
    const int32_t band[2] = {r.y - r.distance_top, r.y + ScaledHeight(r) + r.distance_bottom};
    (void)ReformatAndDisplay(window, dc.get(), band, instance, kReformatYRange);
  }
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
}

// A wparam of 1 to 4 goes to the OLE object module with lparam unread. For other values lparam is
// a record, in the older layout for QDM_INSERTOBJECT and the current one otherwise.
LRESULT InsertByMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (lparam == 0) return 0;
  if (wparam >= 1 && wparam <= 4) {
    ErrorCode error = kOk;
    const LRESULT answer = CallOleObjectModule(window, message, wparam, lparam, instance, &error);
    if (error != kOk) ReportError(window, error, 1);
    return answer;
  }
  ObjectInsertRequest request{};
  if (message == QDM_INSERTOBJECT) {
    ConvertOlderRecord(reinterpret_cast<const uint8_t*>(lparam), &request);
  } else {
    std::memcpy(&request, reinterpret_cast<const void*>(lparam), sizeof(request));
  }
  CollapseSelectionToCaret(window, instance, nullptr);
  const uint32_t result = InsertObject(window, 0, instance, static_cast<uintptr_t>(wparam), request, kInsertByMessage);
  const auto id = static_cast<uint16_t>(result & 0xFFFF);
  // The result holds the new id in the low word, or 0 there and the error in the high word:
  // 0x00000007 is object 7, while 0x32850000 is error 0x3285.
  if (id == 0) {
    ReportError(window, static_cast<ErrorCode>(result >> 16), 1);
    return 0;
  }
  // An object to be drawn with the mouse has no final place yet. CompleteObjectInsert reformats
  // and sends the notification once the user has drawn it.
  if ((request.flags & kObjectDrawWithMouse) == 0) ReformatAfterInsert(window, instance, id, request);
  return id;
}

LRESULT GetAttributesByMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (lparam == 0) return 0;
  ObjectInsertRequest request{};
  // The caller's record is read in first because the whole of it is written back below: fields
  // that GetObjectAttributes does not set return unchanged instead of zeroed.
  if (message == QDM_GETOBJECTATTRIBUTESEX) std::memcpy(&request, reinterpret_cast<const void*>(lparam), sizeof(request));
  if (GetObjectAttributes(window, instance, ResolveId(instance, wparam), &request) == 0) return 0;
  if (message == QDM_GETOBJECTATTRIBUTES) {
    WriteOlderRecord(request, reinterpret_cast<uint8_t*>(lparam));
  } else {
    std::memcpy(reinterpret_cast<void*>(lparam), &request, sizeof(request));
  }
  return 1;
}

LRESULT SetAttributesByMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (lparam == 0) return 0;
  const uint16_t id = ResolveId(instance, wparam);
  ObjectInsertRequest request{};
  if (message == QDM_SETOBJECTATTRIBUTES) {
    ConvertOlderRecord(reinterpret_cast<const uint8_t*>(lparam), &request);
    // The older record holds only the low 16 flag bits: the object keeps its higher ones.
    ObjectRecord r{};
    // With object flags 0x00030004 and 0x0008 in the older record, the request carries 0x00030008.
    if (GetObjectEntry(id, &r) > 0) request.flags |= r.flags & 0xFFFF0000u;
  } else {
    std::memcpy(&request, reinterpret_cast<const void*>(lparam), sizeof(request));
  }
  WindowDc dc(window);
  const uint32_t result = SetObjectAttributes(window, dc.get(), instance, id, request);
  if ((result >> 16) != 0) {
    ReportError(window, static_cast<ErrorCode>(result >> 16), 1);
    return 0;
  }
  // A low word of 2 means the document changed. Other values without an error go back to the
  // sender with no notification.
  if (result == 2) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return static_cast<LRESULT>(result);
}

// The message itself is passed on to choose between moving and the ways of sizing. An error is
// reported, but the answer depends on the change alone: 2 when something changed, else 0.
LRESULT MoveOrSizeByMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (lparam == 0) return 0;
  const RECT rect = *reinterpret_cast<const RECT*>(lparam);
  WindowDc dc(window);
  ErrorCode error = kOk;
  const int changed = MoveOrSizeObject(window, instance, dc.get(), ResolveId(instance, wparam), message, rect, false, &error);
  if (error != kOk) ReportError(window, error, 1);
  if (changed == 0) return 0;
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return 2;
}

// The result is read as in SetAttributesByMessage: an error in the high word is reported and
// answers 0, and 2 announces a change.
LRESULT ApplyDialogByMessage(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const auto* record = reinterpret_cast<const ObjectDialogRecord*>(lparam);
  if (record == nullptr) return 0;
  WindowDc dc(window);
  const uint32_t result = ApplyObjectDialogRecord(window, dc.get(), instance, ResolveId(instance, wparam), *record);
  if ((result >> 16) != 0) {
    ReportError(window, static_cast<ErrorCode>(result >> 16), 1);
    return 0;
  }
  if (result == 2) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return static_cast<LRESULT>(result);
}

// The dialog runs modally or hosted; a modal OK applies the record.
LRESULT AttributesDialog(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  // The id is settled once, before the dialog opens, so the record is applied to the same object
  // even if the selection changes meanwhile.
  const uint16_t id = ResolveId(instance, wparam);
  const bool hosted = ((wparam >> 16) & 0xFFFF) == 1;
  ObjectDialogRecord record{};
  if (id == 0 || !GetObjectDialogRecord(window, instance, id, static_cast<uint32_t>(lparam & 0xFFFF), &record, true)) {
    return 0;
  }
  const HWND focus = GetFocus();
  FillDialogHeader(window, instance, hosted, 0, reinterpret_cast<DialogHeader*>(record.header));
  // The bit is set only while OpenDialog runs, so that code reached from inside the dialog can
  // tell. It must be cleared before any return below.
  instance->behaviour_options |= kBehaviourDialogRuns;
  const LRESULT result = OpenDialog(instance, QDDLG_OBJECTATTRIBUTES, 0, &record);
  instance->behaviour_options &= ~kBehaviourDialogRuns;
  if (hosted) return result;
  // The window that had the focus may have been destroyed or hidden while the dialog ran, so it is
  // checked before it gets the focus back.
  if (focus != nullptr && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  if (result == 2) {
    WindowDc dc(window);
    const uint32_t applied = ApplyObjectDialogRecord(window, dc.get(), instance, id, record);
    if (applied == 2) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
    // The undo step replays the record applied.
    AttachUndoData(window, QDM_OBJECTATTRIBUTESDIALOG, 0, &record, instance);
  }
  // This must come after AttachUndoData, which still reads the record.
  FreeObjectDialogRecord(&record);
  return result;
}

// With no id and no selection, or when the object turns out not to exist, the answer is a silent
// 0. Other errors are reported first.
LRESULT DeleteByMessage(HWND window, WPARAM wparam, CEditorInstance* instance) {
  const uint16_t id = ResolveId(instance, wparam);
  if (id == 0) return 0;
  ErrorCode error = kOk;
  (void)DeleteEmbeddedObject(window, instance, nullptr, id, 0x8000000, 1, &error);
  if (error == QDERR_NO_OBJECT) return 0;
  if (error != kOk) {
    ReportError(window, error, 1);
    return 0;
  }
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return 2;
}

// The waiting object takes the rectangle the user drew.
LRESULT CompleteObjectInsert(HWND window, CEditorInstance* instance, RECT rect) {
  uint16_t id = 0;
  ObjectRecord r{};
  // r is a copy taken before the entry is changed below, so its state, mode and flags are those of
  // the waiting object.
  if (!FindPendingObjectInsert(window, &r, &id)) return 0;
  WindowDc dc(window);
  const int dpi = GetEffectiveDpi(dc.get(), instance, LOGPIXELSX);
  // One side below 150 twips is enough to replace both: a plain click, or a strip of 3000 by 100,
  // becomes a square of 1134 twips, about 2 cm. The window is resized to match, without being
  // moved.
  if (rect.right - rect.left < kMinimumDrawnSize || rect.bottom - rect.top < kMinimumDrawnSize) {
    rect.right = rect.left + kDefaultDrawnSize;
    rect.bottom = rect.top + kDefaultDrawnSize;
    if (r.window) {
      SetWindowPos(r.window, nullptr, 0, 0, TwipsToPixels(kDefaultDrawnSize, dpi, instance->zoom),
                   TwipsToPixels(kDefaultDrawnSize, dpi, instance->zoom), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Read from the copy, because the next lines clear the flag in the entry. It decides whether
  // QDN_OBJECTINSERTED is sent at the end.
  const bool announce = (r.state & kObjectHiddenKept) != 0;
  ObjectListEntry* e = Objects()->Find(id);
  e->state &= ~(kObjectPending | kObjectHiddenKept);
  // The entry stores the unscaled size, so the scale is divided out: 3000 twips drawn at 50
  // percent are stored as 6000. A scale of 0 counts as 100, which also avoids a division by zero.
  e->width = MulDiv(rect.right - rect.left, 100, e->horizontal_scale != 0 ? e->horizontal_scale : 100);
  e->height = MulDiv(rect.bottom - rect.top, 100, e->vertical_scale != 0 ? e->vertical_scale : 100);
  // The state and size were written straight into the entry, so the list has to be told before
  // anyone uses its geometry again.
  NoteObjectGeometryChanged(id);
  instance->behaviour_options &= ~kBehaviourObjectPlacementPending;
  ErrorCode ignored = kOk;
  // The present watch bits are read first so that adding the selectable bit keeps the others.
  const uint32_t watch = ReadObjectWatcherData(r.window, 2, instance->host_mode, &ignored);
  (void)WriteObjectWatcherData(r.window, 2, watch | kWatchSelectable, instance->host_mode);
  ErrorCode rc = kOk;
  if (IsParagraphAnchored(r)) {
    // The drawn place must be in the entry before anchoring, which is asked to keep the position.
    // The alignment bits are removed from the flags passed on, so that no alignment competes with
    // the drawn place.
    SetEntryPlace(e, rect.left, rect.top);
    rc = AnchorObjectToParagraph(window, instance, id, -1, r.mode, 0, 0, r.flags & ~kObjectAlignMask, kPlaceKeepPosition);
  } else if (IsPositioned(r)) {
    (void)PositionObjectWindow(instance, dc.get(), id, static_cast<uint16_t>(r.mode), rect.left, rect.top, 0);
  } else {
    rc = AnchorObjectAsCharacter(window, instance, id, -1, 0);
  }
  if (rc != kOk) {
    CancelObjectInsert(window, instance);
    return 0;
  }
  // The lines beside the drawn rectangle are reformatted before the caret is put at the object,
  // and the last pass then locates the caret in the new layout.
  const int32_t band[2] = {rect.top, rect.bottom};
  (void)ReformatAndDisplay(window, dc.get(), band, instance, kReformatYRange);
  (void)PlaceCaretAtObject(window, instance, id);
  (void)ReformatAndDisplay(window, dc.get(), nullptr, instance, kReformatLocateCaret);
  if (announce) QueueNotification(instance, QDN_OBJECTINSERTED, id, 1);
  QueueNotification(instance, QDN_OBJECTSIZED, id, 1);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return 2;
}

// Turns a notice from an object window into the matching action or notification. By the time a
// move or size notice arrives the window already has its new place, so the rectangle is measured
// from the window and then written to the document.
LRESULT HandleObjectWindowCommand(HWND window, CEditorInstance* instance, HWND object, UINT code, uint16_t id) {
  ObjectRecord r{};
  if (GetObjectEntry(id, &r) == 0) return 0;
  switch (code) {
    case QDON_MOVED:
    case QDON_SIZED:
    case QDON_SIZEDPROPORTIONAL:
    case 0x902: {
      WindowDc dc(window);
      const RECT rect = WindowRectInTwips(window, instance, object, GetEffectiveDpi(dc.get(), instance, LOGPIXELSX));
      // For an object still waiting to be placed, the first move or size notice means that the
      // user has drawn its rectangle, so the insertion is completed instead.
      if (r.state & kObjectPending) return CompleteObjectInsert(window, instance, rect);
      const UINT as = code == QDON_MOVED ? QDM_MOVEOBJECT
                      : code == QDON_SIZED ? QDM_SCALEOBJECT
                      : code == QDON_SIZEDPROPORTIONAL ? QDM_SCALEOBJECTPROPORTIONAL
                                                       : QDM_RESIZEOBJECT;
      ErrorCode error = kOk;
      const int changed = MoveOrSizeObject(window, instance, dc.get(), id, as, rect, true, &error);
      if (error != kOk) ReportError(window, error, 1);
      if (changed) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
      return changed ? 2 : 0;
    }
    case QDON_SELECTED:
    case 0x904: {
      // An object that waits for its place cannot be selected.
      if (r.state & kObjectPending) return 0;
      WindowDc dc(window);
      SelectObject(window, instance, dc.get(), id);
      return 0;
    }
    case 0x901: EndObjectSelection(window, instance, nullptr); return 0;
    case QDON_CAPTUREMOUSE: SetObjectCaptureWindow(object); return 0;
    case QDON_RELEASEMOUSE: ReleaseObjectCaptureWindow(object); return 0;
    case QDON_TRACKSTART: BeginObjectTracking(window, instance); return 0;
    case QDON_TRACKEND: EndObjectTracking(window, instance); return 0;
    case QDON_CLICKED:
      if (r.state & kObjectPending) return 0;
      // A click on an image sends two notifications, the image one first and then the general one
      // with the id.
      if (GetObjectKind(r) == kKindImage) QueueNotification(instance, QDN_IMAGECLICKED, 0, 1);
      QueueNotification(instance, QDN_OBJECTCLICKED, id, 1);
      return 0;
    case 0x900: QueueNotification(instance, QDN_OBJECTCLICKED, id, 1); return 0;
    case QDON_DBLCLK:
    case 0x903:
      QueueNotification(instance, QDN_OBJECTDBLCLK, id, 1);
      // A double click on a drawing also activates it, after the host's notification has been
      // queued.
      if (GetObjectKind(r) == kKindDrawing) (void)ActivateObjectByMessage(window, instance, id, true);
      return 0;
    case QDON_RCLICKED:
    case 0x905: QueueNotification(instance, QDN_OBJECTRCLICKED, id, 1); return 0;
    default: return 0;
  }
}

// The raw low word in id is used where 0 does not stand for the selected object: QDM_GETNEXTOBJECT
// starts from the beginning with 0, and the rectangle, kind and redraw messages treat it as
// unknown. The other object messages go through ResolveId.
LRESULT Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const auto id = static_cast<uint16_t>(wparam & 0xFFFF);
  switch (message) {
    case WM_COMMAND: {
      const auto object = reinterpret_cast<HWND>(lparam);
      // Drop-down choices are tried first, since their notices arrive as WM_COMMAND too. For the
      // rest the low word is a control id and not an object id, so the object is looked up by its
      // window.
      if (ApplyDropDownChoice(window, id, static_cast<uint16_t>((wparam >> 16) & 0xFFFF), object)) return 0;
      const uint16_t object_id = GetObjectIdFromWindow(object);
      if (object_id == 0 || !IsObjectWindowOf(window, object)) return 0;
      const auto code = static_cast<UINT>((wparam >> 16) & 0xFFFF);
      const LRESULT answer = HandleObjectWindowCommand(window, instance, object, code, object_id);
      // For a text frame, the answer of HandleTextFrameNotice replaces the one from the general
      // handling, which has already run.
      if (GetDlgCtrlID(object) != kTextFrameObjectId) return answer;
      return HandleTextFrameNotice(window, instance, object, code, static_cast<uint16_t>(wparam & 0xFFFF), object_id);
    }
    case QDM_DELETEOBJECT: return DeleteByMessage(window, wparam, instance);
    case QDM_GETOBJECTATTRIBUTES:
    case QDM_GETOBJECTATTRIBUTESEX: return GetAttributesByMessage(window, message, wparam, lparam, instance);
    case QDM_SETOBJECTATTRIBUTES:
    case QDM_SETOBJECTATTRIBUTESEX: return SetAttributesByMessage(window, message, wparam, lparam, instance);
    case QDM_MOVEOBJECT:
    case QDM_SCALEOBJECT:
    case QDM_RESIZEOBJECT:
    case QDM_SCALEOBJECTPROPORTIONAL: return MoveOrSizeByMessage(window, message, wparam, lparam, instance);
    case QDM_APPLYOBJECTDIALOG: return ApplyDialogByMessage(window, wparam, lparam, instance);
    case QDM_OBJECTATTRIBUTESDIALOG: return AttributesDialog(window, wparam, lparam, instance);
    case QDM_ACTIVATEOBJECT: return ActivateObjectByMessage(window, instance, ResolveId(instance, wparam), lparam == 1);
    case QDM_ISOBJECTWINDOW: return IsObjectWindow(reinterpret_cast<HWND>(wparam)) ? 1 : 0;
    case QDM_GETNEXTOBJECT:
      return FindNextObject(id, window, static_cast<uint32_t>(lparam & 0xFFFF), static_cast<uint32_t>((lparam >> 16) & 0xFFFF));
    case QDM_REPORTOBJECTERROR: {
      const auto code = static_cast<ErrorCode>(wparam & 0xFFFF);
      // Codes below 64 are not reported but returned in the high word: 5 answers 0x50000.
      // HandleObjectMessage treats thrown errors the same way.
      if (code < 64) return static_cast<LRESULT>(code) << 16;
      ReportError(window, code, 5);
      return 0;
    }
    case QDM_GETSELECTEDOBJECT: {
      ObjectRecord r{};
      const uint16_t selected = ResolveId(instance, 0);
      // The selected object counts only while its window is a direct child of this editor window.
      if (selected == 0 || GetObjectEntry(selected, &r) == 0 || GetParent(r.window) != window) return 0;
      return ObjectPassesFilter(static_cast<uint32_t>(lparam), r) ? selected : 0;
    }
    case QDM_INSERTOBJECT:
    case QDM_INSERTOBJECTEX: return InsertByMessage(window, message, wparam, lparam, instance);
    case QDM_GETOBJECTRECTS: return GetObjectRects(window, instance, id, reinterpret_cast<RECT*>(lparam));
    case QDM_GETOBJECTKIND: {
      ObjectRecord r{};
      return GetObjectEntry(id, &r) ? GetObjectKind(r) : -1;
    }
    case QDM_GETOBJECTNAME: {
      ObjectRecord r{};
      return GetObjectEntry(ResolveId(instance, wparam), &r) ? AsBstr(r.name) : 0;
    }
    case QDM_SETOBJECTNAME: {
      const uint16_t target = ResolveId(instance, wparam);
      if (target == 0) return 0;
      // The number 0xFFFFFFFF leaves the object's number alone. A null lparam leaves the name
      // alone and still answers 1, while an empty text clears it.
      SetObjectNameAndNumber(target, reinterpret_cast<const WCHAR*>(lparam), 0xFFFFFFFFu);
      return 1;
    }
    case QDM_GETOBJECTNUMBER: {
      ObjectRecord r{};
      return GetObjectEntry(ResolveId(instance, wparam), &r) ? r.user_number : 0;
    }
    // With no id and no selection the target is 0, for which the list code throws;
    // HandleObjectMessage then reports the error and answers 0.
    case QDM_SETOBJECTNUMBER: SetObjectNameAndNumber(ResolveId(instance, wparam), nullptr, static_cast<uint32_t>(lparam)); return 1;
    case QDM_FINDOBJECTBYNUMBER:
      return FindObjectByNumberOrName(window, static_cast<uint32_t>(lparam), nullptr, static_cast<uint32_t>(wparam));
    case QDM_FINDOBJECTBYNAME:
      if (lparam == 0) return 0;
      return FindObjectByNumberOrName(window, 0, reinterpret_cast<const WCHAR*>(lparam), static_cast<uint32_t>(wparam));
    case QDM_GETFREEOBJECTID: return Objects() ? Objects()->FreeId() : 1;
    case QDM_REDRAWOBJECT: {
      const HWND object = id != 0 ? GetObjectWindow(id) : nullptr;
      if (object == nullptr) return 0;
      // A null lparam redraws the whole object window.
      InvalidateRect(object, reinterpret_cast<const RECT*>(lparam), TRUE);
      return 1;
    }
    case QDM_GETACTIVEOBJECT: {
      // The active object takes precedence, and the focused text frame counts only when there is
      // none.
      HWND active = instance->active_object_window ? instance->active_object_window : instance->focused_text_frame;
      ObjectRecord r{};
      const uint16_t active_id = GetObjectIdFromWindow(active);
      return active_id && GetObjectEntry(active_id, &r) && ObjectPassesFilter(static_cast<uint32_t>(lparam), r) ? active_id : 0;
    }
    case QDM_GETOBJECTINFOSTRING: {
      ObjectRecord r{};
      return GetObjectEntry(ResolveId(instance, wparam), &r) ? AsBstr(r.info) : 0;
    }
    // Unlike QDM_SETOBJECTNAME, a null text clears the string here, and the same holds for the
    // description.
    case QDM_SETOBJECTINFOSTRING: SetObjectInfoString(ResolveId(instance, wparam), reinterpret_cast<const WCHAR*>(lparam)); return 1;
    case QDM_GETOBJECTDESCRIPTION: {
      ObjectRecord r{};
      return GetObjectEntry(ResolveId(instance, wparam), &r) ? AsBstr(r.description) : 0;
    }
    case QDM_SETOBJECTDESCRIPTION:
      SetObjectDescription(ResolveId(instance, wparam), reinterpret_cast<const WCHAR*>(lparam));
      return 1;
    default: return 0;  // attributes, moving, sizing, activation and the dialog come with their own issues
  }
}

}  // namespace

// The list functions throw their errors, and catching them here keeps an ErrorException from
// passing out into the window procedure's caller. The helpers' own reports do not come this way.
LRESULT HandleObjectMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  try {
    return Dispatch(window, message, wparam, lparam, instance);
  } catch (const ErrorException& e) {
    if (e.code < 64) return static_cast<LRESULT>(e.code) << 16;
    ReportError(window, e.code, message == QDM_REPORTOBJECTERROR ? 5 : 1);
    return 0;
  }
}

}  // namespace qd
