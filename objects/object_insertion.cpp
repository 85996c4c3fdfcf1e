// Inserting and deleting embedded objects.
#include "objects/object_insertion.h"

#include <cstring>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/notifications.h"
#include "core/owner_road.h"
#include "core/window_dc.h"
#include "edit/selection_bits.h"
#include "format/section_geometry.h"
#include "edit/typing.h"
#include "layout/object_windows.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/host_objects.h"
#include "objects/image_module.h"
#include "objects/object_anchor.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_anchoring.h"
#include "objects/object_lifetime.h"
#include "objects/object_list.h"
#include "objects/object_watcher.h"
#include "objects/object_zorder.h"
#include "objects/text_frame_creation.h"
#include "qdwin/user.h"
#include "store/text_block.h"

namespace qd {

namespace {

constexpr uint32_t kBehaviourReadOnly = 0x1;

// Header and footer windows carry the control ids 0x800A to 0x800F.
bool IsHeaderFooterControlId(int id) { return id >= 0x800A && id <= 0x800F; }

// What an adopted window had before it was taken over.
struct Adoption {
  HWND window = nullptr;
  HWND parent = nullptr;
  int control_id = 0;
};

// Undoes AdoptWindow: the watcher goes first, then the old parent and control id return. Without
// an adopted window, or once it has been destroyed, nothing happens.
void GiveBack(const Adoption& a) {
  if (a.window == nullptr || !IsWindow(a.window)) return;
  (void)DestroyObjectWatcher(a.window, 2, 0);
  SetParent(a.window, a.parent);
  SetWindowLongPtrW(a.window, GWLP_ID, a.control_id);
}

ErrorCode AdoptWindow(HWND owner, const ObjectInsertRequest& request, HWND window, ObjectRecord* record,
                      Adoption* adoption, int dpi) {
  // Both refusals come before the window is touched and before adoption->window is set, so the
  // caller has nothing to give back.
  if (!IsWindow(window)) return QDERR_NOT_A_WINDOW;
  if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0) return QDERR_NOT_A_CHILD;
  // Parent and control id must be read before SetParent and the new id below overwrite them.
  adoption->window = window;
  adoption->parent = GetParent(window);
  adoption->control_id = GetDlgCtrlID(window);
  // SetParent answers the previous parent, and null on failure. The second test still accepts a
  // window that has the owner as its parent. On a refusal the handle is cleared, so that GiveBack
  // leaves the window alone.
  if (SetParent(window, owner) == nullptr && GetParent(window) != owner) {
    adoption->window = nullptr;
    return QDERR_NOT_A_CHILD;
  }
  record->window = window;
  record->flags = (request.flags & 0x4300) | kObjectAdopted;
  const uint16_t host_kind = request.host_kind;
  if (host_kind >= kKindChart && host_kind <= kKindDrawing) {
    static const int kIds[] = {kChartControlId, kBarcodeControlId, kDrawingControlId};
    // The table is indexed from kKindChart, so it must keep the order of the kinds from chart to
    // drawing.
    SetWindowLongPtrW(window, GWLP_ID, kIds[host_kind - kKindChart]);
    record->flags |= request.flags & 0x810;
  }
  record->horizontal_scale = request.horizontal_scale;
  record->vertical_scale = request.vertical_scale;
  // Both measures must be positive to count; with one missing, the window keeps its present size
  // and the record takes it over. 192 pixels at 96 dpi become 2880 twips.
  if (request.width > 0 && request.height > 0) {
    record->width = request.width;
    record->height = request.height;
    // Sized for 100 percent here; ApplyOwnerZoom adapts the window once it has an entry.
    SetWindowPos(window, nullptr, 0, 0, TwipsToPixels(record->width, dpi, 100), TwipsToPixels(record->height, dpi, 100),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  } else {
    RECT r{};
    GetWindowRect(window, &r);
    record->width = PixelsToTwips(r.right - r.left, dpi, 100);
    record->height = PixelsToTwips(r.bottom - r.top, dpi, 100);
  }
  // Only a window that identifies itself as an editor is sent the option, as the message number
  // may mean something else to a foreign window.
  if (SendMessageW(window, QDM_IDENTIFY, 0, 0) == QD_IDENTIFY_ANSWER) {
    SendMessageW(window, QDM_SETBEHAVIOROPTIONS, 0x20000, 0);
  }
  return kOk;
}

// A pasted picture comes from the data object (or the clipboard) in the request.
ErrorCode CreateWindowOfKind(HWND owner, CEditorInstance* instance, uintptr_t kind, const ObjectInsertRequest& request,
                             ObjectRecord* record, Adoption* adoption, bool* created, int dpi, int context) {
  // The kind is either one of the small constants or, from 0x10000 on, the handle of a window to
  // adopt. *created is set only for windows made here: InsertObject destroys those after a failure
  // but gives an adopted one back.
  switch (kind) {
    case kKindImage:
    case kKindSignature: {
      const int source = context == kInsertPasted ? 3 : 1;
      const ErrorCode rc = CreateImageWindow(owner, instance, request, record, source,
                                             kind == kKindImage ? kImageControlId : kSignatureControlId);
      *created = rc == kOk;
      return rc;
    }
    case kKindTextFrame: {
      // A loaded or pasted frame is made from its stored document and frame settings.
      const int source = context == kInsertWhileLoading || context == kInsertPasted ? context : 1;
      const ErrorCode rc = CreateTextFrameWindow(owner, instance, request, record, source);
      *created = rc == kOk;
      return rc;
    }
    case kKindChart:
    case kKindBarcode:
    case kKindDrawing: {
      const ErrorCode rc = CreateHostObjectWindow(owner, static_cast<int>(kind), request, record, dpi);
      *created = rc == kOk;
      return rc;
    }
    default:
      if (kind < 0x10000) return QDERR_NOT_A_WINDOW;
      return AdoptWindow(owner, request, reinterpret_cast<HWND>(kind), record, adoption, dpi);
  }
}

// Turns the requested order into the stored one. A negative order survives only in mode
// kObjectPositioned; elsewhere it becomes 0, which asks for the top. With a highest order of 4 the
// object then gets 5, and kZOrderBack with a lowest order of -2 gives -3.
int32_t PlaceZOrder(HWND owner, int16_t mode, int32_t w) {
  if (mode == kObjectAsCharacter) return 0;
  if (w < 0 && mode != kObjectPositioned) w = 0;
  if (w == kZOrderFront) w = 0;
  if (w == kZOrderBack) return GetMinZOrder(owner) - 1;
  if (w != 0) return AdjustIncomingZOrder(owner, w);
  return GetMaxZOrder(owner) + 1;
}

// Packs what the watcher must know into one word: the resolution, capped at 0xFFFF, with the flags
// joined on by OR. An object still waiting to be drawn with the mouse does not get the selectable
// flag.
uint32_t WatcherWord(const CEditorInstance* instance, const ObjectRecord& record, int kind, int dpi, bool pending) {
  uint32_t data = static_cast<uint32_t>(dpi > 0xFFFE ? 0xFFFF : dpi);
  if (!pending) data |= kWatchSelectable;
  if ((record.flags & kObjectNotMovable) == 0) data |= kWatchMovable;
  if ((record.flags & kObjectNotSizeable) == 0) data |= kWatchSizeable;
  if (kind == kKindChart || kind == kKindBarcode || kind == kKindDrawing) data |= kWatchNoDoubleClick | kWatchEditorPaints;
  if (kind == kKindTextFrame) data |= kWatchInnerClient;
  if (kind == kKindWindow && (record.flags & kObjectAdopted)) data |= kWatchInnerClient | kWatchEditorPaints;
  if (kind == kKindImage) data |= kWatchImage;
  if (instance->behaviour_options & kBehaviourHostedDisplay) data |= kWatchParentCapture | kWatchParentFrame;
  if (record.flags & kObjectInHeaderFooter) data |= kWatchInHeaderFooter;
  // Three conditions must meet: mode kObjectPositioned, a negative order, and an owner that does
  // not keep its objects in front.
  if (record.mode == kObjectPositioned && record.z_order < 0 && (instance->behaviour_options2 & kKeepObjectsInFront) == 0) {
    data |= kWatchBehindText;
  }
  return data | kWatchObject;
}

// A window made at 100 percent follows the owner's zoom: host-drawn ones are resized (the
// host hears of a drawing's zoom first), every other one is told the zoom.
void ApplyOwnerZoom(CEditorInstance* instance, uint16_t id, const ObjectRecord& record, int dpi) {
  const int zoom = instance->zoom;
  if (zoom == 100 || zoom == 0 || record.window == nullptr) return;
  const int kind = GetObjectKind(record);
  if (kind == kKindChart || kind == kKindBarcode || kind == kKindDrawing) {
    // The kind travels in the high word and the id in the low word, the same packing
    // HandOverObjectData uses for its load notification.
    if (kind == kKindDrawing) (void)NotifyOwner(instance, QDN_ZOOMDRAWING, static_cast<WPARAM>(kind) << 16 | id, zoom);
    SetWindowPos(record.window, nullptr, 0, 0, TwipsToPixels(ScaledWidth(record), dpi, zoom),
                 TwipsToPixels(ScaledHeight(record), dpi, zoom), SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  } else {
    SendMessageW(record.window, QDM_SETZOOM, static_cast<WPARAM>(zoom), 0);
  }
}

// A native image handed to a window: the message wants the start of a global block.
LRESULT LoadNativeInto(HWND window, const void* data, uint32_t size) {
  // Answers 0 both when no memory is left and when the window takes nothing. The block is freed as
  // soon as the message returns, so the receiver must have finished with it by then.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
  if (block == nullptr) return 0;
  std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  const LRESULT answer = SendMessageW(window, QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(GlobalLock(block)));
  GlobalUnlock(block);
  GlobalFree(block);
  return answer;
}

// The stored data of a loaded or pasted object goes to whoever keeps it: a text frame read
// its content when it was made, the host takes a chart's, barcode's or drawing's, an adopted
// window its own.
ErrorCode HandOverObjectData(CEditorInstance* instance, uint16_t id, uintptr_t kind, const ObjectInsertRequest& request,
                             int context) {
  // Runs after the entry exists, because the host is told the object's id. An insertion by message
  // has no stored data to hand over, and the image kinds received the whole request when their
  // window was made.
  if ((context != kInsertWhileLoading && context != kInsertPasted) || request.data == nullptr ||
      request.data_length == 0 || kind == kKindImage || kind == kKindSignature) {
    return kOk;
  }
  ObjectRecord record{};
  if (GetObjectEntry(id, &record) == 0 || record.window == nullptr) return kOk;
  if (kind == kKindTextFrame) return kOk;  // read when its window was made
  // Asked of the entry, because for an adopted window the kind parameter is a handle and says
  // nothing about chart, barcode or drawing.
  const int object_kind = GetObjectKind(record);
  if (object_kind == kKindChart || object_kind == kKindBarcode || object_kind == kKindDrawing) {
    const WPARAM which = static_cast<WPARAM>(object_kind) << 16 | id;
    if (object_kind == kKindDrawing) {
      // A drawing's host hears the extent before the data, so it knows the size when it loads.
      RECT extent{0, 0, record.width, record.height};
      (void)NotifyOwner(instance, QDN_SETDRAWINGEXTENT, 0x90000 | id, reinterpret_cast<LPARAM>(&extent));
    }
    (void)NotifyOwner(instance, QDN_LOADOBJECTDATA, which, reinterpret_cast<LPARAM>(request.data));
    return kOk;
  }
  // What remains is an adopted window of no host kind. If it answers 0, the error makes
  // InsertObject take the whole insertion back.
  return LoadNativeInto(record.window, request.data, request.data_length) != 0 ? kOk
                                                                               : static_cast<ErrorCode>(QDERR_OBJECT_DATA_REFUSED);
}

// The steps from the entry on; the error of the first that fails.
ErrorCode PlaceNewObject(HWND owner, CEditorInstance* instance, uint16_t id, const ObjectInsertRequest& request,
                         int context, int dpi) {
  ObjectRecord record{};
  (void)GetObjectEntry(id, &record);
  // A pending object waits for the user to draw it: the caret stays where it is, an as-character
  // window is not shown, and the host gets no announcement on account of the request flag.
  const bool pending = (request.flags & kObjectDrawWithMouse) != 0;
  ApplyOwnerZoom(instance, id, record, dpi);
  if (IsParagraphAnchored(record)) {
    const ErrorCode rc = AnchorObjectToParagraph(owner, instance, id, request.text_position, record.mode, request.x,
                                                 request.y, request.flags, context);
    if (rc != kOk) return rc;
  } else if (IsPositioned(record)) {
    WindowDc dc(owner);
    // Only these request flags reach the positioning. Bit 0x4000 is translated into
    // kPlaceStayHidden, and further down the same bit keeps an as-character window from being
    // shown.
    uint32_t place = request.flags & (kPlaceYFromPageTop | kPlaceHideKeepState | kPlaceHide);
    if (request.flags & 0x4000) place |= kPlaceStayHidden;
    (void)PositionObjectWindow(instance, dc.get(), id, static_cast<uint16_t>(record.mode), request.x, request.y, place);
    if (context == kInsertByMessage && !pending) (void)PlaceCaretAtObject(owner, instance, id);
  } else if (context != kInsertWhileLoading) {
    // While loading, this branch is skipped and an as-character object gets no anchor from here.
    const ErrorCode rc = AnchorObjectAsCharacter(owner, instance, id, request.text_position, request.flags);
    if (rc != kOk) return rc;
    if (!pending && record.window && !(request.flags & 0x4000) && !(instance->behaviour_options & kBehaviourHostedDisplay)) {
      ShowWindow(record.window, SW_SHOWNA);
    }
  }
  (void)GetObjectEntry(id, &record);
  // The entry was read afresh because placing may have changed it, and the watcher word and the
  // restacking need its current state.
  const int kind = GetObjectKind(record);
  // OLE objects, known by their control id, get no watcher.
  if (record.window != nullptr && GetDlgCtrlID(record.window) != kOleControlId) {
    ErrorCode error = kOk;
    (void)CreateObjectWatcher(record.window, 1, WatcherWord(instance, record, kind, dpi, pending), instance->host_mode,
                              &error);
    if (error != kOk) return error;
  }
  RestackObjectWindow(owner, record.window, record.z_order);
  if (context == kInsertWhileLoading || context == kInsertPasted ||
      ((request.flags & kObjectAnnounce) && !pending)) {
    // Queued after the last step that can fail, so the host does not hear of an object that is
    // then taken back. Loaded and pasted objects are announced without the flag.
    QueueNotification(instance, QDN_OBJECTINSERTED, id, 1);
  }
  return kOk;
}

}  // namespace

// Answers the new id in the low word, or the error in the high word: id 12 gives 0x0000000C, error
// 5 gives 0x00050000. The order is checks, window, entry, data, placement. Once the entry exists,
// a failure in any later step removes it again.
uint32_t InsertObject(HWND owner, uint16_t wanted_id, CEditorInstance* instance, uintptr_t kind,
                      const ObjectInsertRequest& request, int context) {
  const bool draw = (request.flags & kObjectDrawWithMouse) != 0;
  const int owner_id = GetDlgCtrlID(owner);
  const bool header_footer = IsHeaderFooterControlId(owner_id);
  // An adopted chart window is refused as well, which is why host_kind is looked at for handles.
  if (draw && (kind == kKindImage || kind == kKindChart || (kind >= 0x10000 && request.host_kind == kKindChart))) {
    return static_cast<uint32_t>(QDERR_NO_MOUSE_INSERT) << 16;
  }
  if (kind == kKindSignature && (header_footer || owner_id == kTextFrameObjectId)) {
    return static_cast<uint32_t>(QDERR_SIGNATURE_PLACE) << 16;
  }
  // Checks that need no window come first, so that a refusal leaves nothing to undo.
  const bool positioned = request.insertion_mode >= kObjectPositioned && request.insertion_mode <= kObjectTextFlows;
  if (request.insertion_mode > kObjectTextFlows) return static_cast<uint32_t>(QDERR_BAD_MODE) << 16;
  // Defaults and corrected positions go into a copy; the later steps must use r, not request.
  ObjectInsertRequest r = request;
  if (positioned && (r.flags & kObjectParagraphAnchored) == 0 && context != kInsertWhileLoading && !header_footer) {
    // A paste with a negative position is corrected rather than refused: x becomes 0, and y
    // becomes 567 in page view or 0 otherwise. An insertion by message with the same position
    // fails.
    if (context == kInsertPasted) {
      if (r.x < 0) r.x = 0;
      if (r.y < 0) r.y = (instance->view_mode & kViewPage) ? 567 : 0;
    } else if (r.x < 0 || r.y < 0) {
      return static_cast<uint32_t>(QDERR_BAD_POSITION) << 16;
    }
  }
  if (r.horizontal_scale == 0) r.horizontal_scale = 100;
  if (r.vertical_scale == 0) r.vertical_scale = 100;
  uint16_t earlier_pending = 0;
  // Looked up before the new entry is added, as the search could otherwise find the object being
  // inserted. The earlier pending one is dropped below whether or not this insertion succeeds.
  if (draw) (void)FindPendingObjectInsert(owner, nullptr, &earlier_pending);

  WindowDc dc(owner);
  const int dpi = GetEffectiveDpi(dc.get(), instance, LOGPIXELSX);
  ObjectRecord record{};
  Adoption adoption;
  bool created = false;
  ErrorCode rc = CreateWindowOfKind(owner, instance, kind, r, &record, &adoption, &created, dpi, context);
  uint16_t id = 0;
  if (rc == kOk) {
    record.owner = owner;
    record.mode = static_cast<int16_t>(r.insertion_mode);
    if (positioned) {
      // Negative distances count as 0. An object placed as a character skips this block, so its
      // distances stay 0 unless its window's maker set them.
      record.distance_left = r.distance_left < 0 ? 0 : r.distance_left;
      record.distance_top = r.distance_top < 0 ? 0 : r.distance_top;
      record.distance_right = r.distance_right < 0 ? 0 : r.distance_right;
      record.distance_bottom = r.distance_bottom < 0 ? 0 : r.distance_bottom;
      record.flags |= r.flags & (kObjectParagraphAnchored | kObjectAlignMask | kObjectPageRelativeY);
    }
    if (record.horizontal_scale == 0) record.horizontal_scale = 100;
    if (record.vertical_scale == 0) record.vertical_scale = 100;
    if (instance->behaviour_options & kBehaviourReadOnly) EnableWindow(record.window, FALSE);
    record.z_order = PlaceZOrder(owner, record.mode, r.z_order);
    if (header_footer && positioned && (record.flags & kObjectParagraphAnchored) == 0) {
      record.flags |= kObjectInHeaderFooter;
    }
    // 0xFFFF counts as not given and becomes 0; other values stop at 255, so 300 is stored as 255.
    record.transparency = r.transparency == 0xFFFF ? 0 : static_cast<uint16_t>(r.transparency > 255 ? 255 : r.transparency);
    try {
      // Asked before the entry is added, because afterwards the window is always known. A window
      // already in the list must not raise the count twice.
      const bool known = GetObjectIdFromWindow(record.window) != 0;
      id = AddObjectEntry(record);
      if (!known) ++instance->object_count;
    } catch (const ErrorException& e) {
      // The exception becomes an ordinary error code here. The id is still 0 then, which sends the
      // clean-up to the branches for a window without an entry.
      rc = e.code;
    }
    // The entry already exists at this point, so the mismatch goes through the clean-up that
    // removes it.
    if (rc == kOk && wanted_id != 0 && id != wanted_id) rc = QDERR_ID_MISMATCH;
  }
  if (rc == kOk) rc = HandOverObjectData(instance, id, kind, r, context);
  if (rc == kOk) rc = PlaceNewObject(owner, instance, id, r, context, dpi);
  if (earlier_pending != 0 && GetObjectEntry(earlier_pending, &record) != 0) {
    (void)DestroyObjectWindow(earlier_pending);
  }
  if (rc == kOk) return id;
  if (id != 0) {
    // An adopted window is given back, never destroyed.
    if (adoption.window != nullptr) {
      GiveBack(adoption);
      ObjectListEntry* e = Objects()->Find(id);
      if (e != nullptr) {
        // The entry lets go of the window before Remove runs, so the removal finds no handle
        // through which it could touch a window that belongs to the host again.
        e->window = nullptr;
        NoteObjectGeometryChanged(id);
      }
      if (Objects()->Remove(id, true) == kOk && instance->object_count > 0) --instance->object_count;
    } else {
      (void)DestroyObjectWindow(id);
    }
  } else if (created && record.window != nullptr && IsWindow(record.window)) {
    DestroyWindow(record.window);
  } else if (adoption.window != nullptr) {
    GiveBack(adoption);
  }
  return static_cast<uint32_t>(rc) << 16;
}

// Each path answers 2, so success shows only in *error. An id of 0 is looked up from the window.
// Positioned and paragraph-anchored objects are taken out directly, while an as-character object
// goes by deleting its character from the text.
int DeleteEmbeddedObject(HWND owner, CEditorInstance* instance, HWND window, uint16_t id, uint32_t flags, int reformat,
                         ErrorCode* error) {
  *error = kOk;
  if (id == 0) id = GetObjectIdFromWindow(window);
  ObjectRecord record{};
  // Only a live object of this window: a second request, or one for another window's
  // object, would otherwise delete whatever character stands before the caret.
  if (id == 0 || GetObjectEntry(id, &record) == 0 || !IsLive(record) || record.owner != owner) {
    *error = QDERR_NO_OBJECT;
    return 2;
  }
  // With flag 0x4 the selection stays and the window is only hidden at the end. Without it the
  // selection must go now, or the instance would keep pointing at a deleted object's window.
  if ((flags & 0x4) == 0 && (instance->behaviour_options & selection_bits::kBehaviourObjectIsSelected) &&
      instance->selected_object_window == record.window) {
    instance->behaviour_options &= ~selection_bits::kBehaviourObjectIsSelected;
    instance->selected_object_window = nullptr;
  }
  WindowDc dc(owner);
  if (IsParagraphAnchored(record) || IsPositioned(record)) {
    if (IsParagraphAnchored(record)) {
      (void)RemoveParagraphObjectAnchor(instance, id, flags);
    } else {
      if ((flags & 0x4) == 0) MarkObjectDeleted(static_cast<int16_t>(id));
      if (instance->positioned_object_count > 0) --instance->positioned_object_count;
    }
    if (reformat != 0) {
      // The band reaches from the top distance above the object to the bottom distance below it.
      // With y 2000, y_offset 100, a height of 1000 and distances of 50 it runs from 1850 to 3050.
      // The values come from the copy read at the start, so the removal above does not disturb
      // them.
      const int32_t band[2] = {record.y - record.y_offset - record.distance_top,
                               record.y + ScaledHeight(record) + record.distance_bottom};
      (void)ReformatAndDisplay(owner, dc.get(), band, instance, reformat == 1 ? kReformatYRange : kReformatFormatYRange);
    }
  } else {
    uint16_t position = 0;
    uint16_t kind = 0;
    CTextBlock* block = FindObjectAnchorBlock(instance, id, &position, &kind);
    // The character goes only when the caret stands right behind this object's own.
    if (block == nullptr || kind != kAnchorAsCharacter || PlaceCaretAtObject(owner, instance, id) == 0 ||
        instance->caret.block != block || instance->caret.offset != position || block->chars()[position - 1] != 1) {
      *error = QDERR_DELETE_FAILED;
      return 2;
    }
    // The character is removed as if the user had pressed Backspace, which takes what stands
    // before the caret. That is why the caret, the block and the object character (code 1 at
    // position - 1) were all checked first.
    static const WCHAR kBackspaceText[] = {8, 0};
    const uint32_t result = InsertTypedText(owner, kBackspaceText, instance, flags);
    // A refusal (protection) leaves the character: the object stays where it is.
    if ((result >> 16) != 0 || (result & 0xFFFF) == 0) *error = QDERR_DELETE_FAILED;
    // No band is passed, unlike for positioned objects: here the text itself has changed. A
    // reformat value of 1 picks the plain variant, and any other nonzero value the formatting one.
    if (reformat != 0) (void)ReformatAndDisplay(owner, dc.get(), nullptr, instance, reformat == 1 ? kReformatChanged : kReformatFormatChanged);
  }
  if ((flags & 0x4) && record.window) {
    SetWindowPos(record.window, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  }
  return 2;
}

}  // namespace qd
