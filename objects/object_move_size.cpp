// Moving and sizing objects (see object_move_size.h).
#include "objects/object_move_size.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/geometry_queries.h"
#include "core/message_box.h"
#include "core/notifications.h"
#include "edit/selection_ends.h"
#include "fields/range_field_queries.h"
#include "fields/tracked_changes.h"
#include "layout/object_windows.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_anchoring.h"
#include "objects/object_insertion.h"
#include "objects/header_object_confinement.h"
#include "objects/object_list.h"
#include "objects/object_protection.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "store/position_lookup.h"

namespace qd {

namespace {

// Gives an object a new rectangle and then brings layout, window and notifications into line with
// it. MoveOrSizeObject copies the record into old, turns away objects that cannot be changed, and
// then either moves or sizes. A move of an object tied to text goes through MoveInText, which
// takes the object out and anchors it again; other moves only store new coordinates. Sizing
// changes the stored width and height or the scales, depending on the object's kind. After the
// reformat the record is read again and compared with old to decide which notifications to queue.
constexpr UINT kImageGetScales = 1131;
constexpr uint16_t kStringMarkedDeleted = 205;
constexpr uint16_t kCaptionTrackChanges = 206;

// Width and height are twips, both converted with the horizontal resolution. SWP_NOREDRAW leaves
// the repainting to the caller, and the window keeps its place and stacking order.
void SizeWindow(const CEditorInstance* instance, HDC dc, HWND window, int32_t w, int32_t h) {
  if (window == nullptr) return;
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  SetWindowPos(window, nullptr, 0, 0, TwipsToPixels(w, dpi, instance->zoom), TwipsToPixels(h, dpi, instance->zoom),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// percent = part × 100 / whole; false for a whole of 0 or a result outside a scale's range.
bool ScaleOf(int32_t part, int32_t whole, uint16_t* percent) {
  // Refusing a whole of 0 here keeps MulDiv from dividing by zero. *percent is written only on
  // success.
  if (whole <= 0 || part <= 0) return false;
  // MulDiv rounds to the nearest percent: 1500 of 1000 gives 150, while 1 of 300 rounds to 0 and
  // is refused below.
  const int32_t p = MulDiv(part, 100, whole);
  if (p < 1 || p > 0xFFFF) return false;
  *percent = static_cast<uint16_t>(p);
  return true;
}

// Steps back by the distance between the position and its paragraph's start, both counted within
// the block: position 130 at offset 30, with the paragraph starting at 20, gives 120. Without a
// block the position is returned unchanged.
int32_t ParagraphStartOf(const CEditorInstance* instance, int32_t position) {
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  if (block == nullptr) return position;
  return position - (offset - GetParagraphStartInBlock(block, offset));
}

// Re-anchors a character or paragraph-anchored object at the text under the rectangle's
// top-left corner, or at its old place when that text may not be edited or the anchoring
// fails there.
ErrorCode MoveInText(HWND owner, CEditorInstance* instance, HDC dc, uint16_t id, const ObjectRecord& old, RECT rect) {
  // The old place and the tracked state are read before the object is taken out of the text, as
  // both describe the anchor that is about to go.
  const int32_t old_position = GetObjectTextPosition(instance, id, nullptr) - 1;
  const bool paragraph = IsParagraphAnchored(old);
  const bool tracked = instance->track_changes != 0 && GetObjectTrackedChangeKind(instance, id) == 0;
  ErrorCode rc = kOk;
  (void)DeleteEmbeddedObject(owner, instance, nullptr, id, 0x4, 2, &rc);
  if (rc != kOk) return rc;
  ErrorCode status = kOk;
  // The point is looked up after the removal, so the result counts the same text as old_position
  // and the two can be compared below.
  int32_t position = GetCharPosAtPoint(owner, dc, instance, POINT{rect.left, rect.top}, true, nullptr, &status);
  if (position >= 0 && paragraph) position = ParagraphStartOf(instance, position);
  const int32_t back = paragraph ? old_position : old_position;
  bool at_old = position < 0 || !IsObjectPositionEditable(instance, position);
  if (at_old) position = back;
  ObjectListEntry* e = Objects()->Find(id);
  // The corner is stored before anchoring, because the paragraph call passes kPlaceKeepPosition.
  // When the object returns to its old place, the stored coordinates stay as they were.
  if (e != nullptr && !at_old) SetEntryPlace(e, rect.left, rect.top);
  auto anchor = [&](int32_t at) {
    return paragraph ? AnchorObjectToParagraph(owner, instance, id, at, old.mode, 0, 0, old.flags, kPlaceKeepPosition)
                     : AnchorObjectAsCharacter(owner, instance, id, at, 0);
  };
  rc = anchor(position);
  // A failure at the new place gets one more try at the old one, with the old coordinates restored
  // first. rc keeps the first error, so the caller learns that the move failed even if the object
  // is anchored again.
  if (rc != kOk && !at_old) {
    if ((e = Objects()->Find(id)) != nullptr) SetEntryPlace(e, old.x, old.y);
    (void)anchor(back);
  } else if (rc == kOk && tracked && !paragraph && position != old_position) {
    // The old place is counted in the text without the object: behind the new place it is
    // one later. A paragraph anchor has no character of its own to copy.
    (void)ReinsertTrackedRange(owner, instance, dc, position, position < old_position ? old_position + 1 : old_position);
  }
  // Only the visibility is set here; size and place are left to the caller.
  if (old.window) {
    SetWindowPos(old.window, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return rc;
}

}  // namespace

// Works from a fresh copy of the record, so it can undo whatever rectangle a drag left on the
// window. Objects that are not positioned get only their size here, and then the reformat runs.
// The owner's whole client area is invalidated.
void PutObjectWindowBack(HWND owner, CEditorInstance* instance, HDC dc, uint16_t id) {
  ObjectRecord r{};
  if (GetObjectEntry(id, &r) == 0 || r.window == nullptr) return;
  SizeWindow(instance, dc, r.window, ScaledWidth(r), ScaledHeight(r));
  if (IsPositioned(r)) MoveObjectWindow(instance, dc, r.window, r.x, r.y);
  (void)ReformatAndDisplay(owner, dc, nullptr, instance, kReformatLocateCaret);
  InvalidateRect(owner, nullptr, TRUE);
}

int MoveOrSizeObject(HWND owner, CEditorInstance* instance, HDC dc, uint16_t id, UINT message, RECT rect, bool user,
                     ErrorCode* error) {
  *error = kOk;
  ObjectRecord old{};
  const int32_t references = GetObjectEntry(id, &old);
  if (id == 0 || references == 0 || old.owner != owner) {
    *error = QDERR_MOVE_UNKNOWN_OBJECT;
    return 0;
  }
  // This is not reported as an error: *error stays kOk and the result is 0.
  if (references < 0 || !IsLive(old)) {
    PutObjectWindowBack(owner, instance, dc, id);
    return 0;
  }
  // Only a user's action is stopped by a tracked deletion; a request from the host goes on.
  if (user && (GetObjectTrackedChangeKind(instance, id) & kTrackedDeletion) != 0) {
    ShowMessageById(owner, kStringMarkedDeleted, instance, 0, kCaptionTrackChanges, nullptr);
    PutObjectWindowBack(owner, instance, dc, id);
    return 0;
  }
  CollapseSelectionToCaret(owner, instance, dc);
  // The window follows from the stored place at the end.
  if (old.flags & kObjectInHeaderFooter) (void)ConfineHeaderFooterObject(owner, instance, dc, &rect, nullptr);
  // Measured after the confinement, which takes the rectangle by pointer and may change it.
  const int32_t rw = rect.right - rect.left;
  const int32_t rh = rect.bottom - rect.top;
  // A dragged window already has its new size, a host's request does not. It is sized now so that
  // an image window asked for its scales further down answers for the new size.
  if (!user && old.window && rw > 0 && rh > 0) SizeWindow(instance, dc, old.window, rw, rh);
  // The band spans the old and the new place plus the text distances, so both get reformatted.
  // With old.y 1000, height 500, distances of 100 and a new rectangle from 2000 to 2500, it runs
  // from 900 to 2600.
  const int32_t band[2] = {std::min(old.y, static_cast<int32_t>(rect.top)) - old.distance_top,
                           std::max(static_cast<int32_t>(rect.bottom), old.y + ScaledHeight(old)) + old.distance_bottom};
  bool sized = false;
  if (message == QDM_MOVEOBJECT) {
    // An object tied to text must get a new anchor; a freely positioned one needs only new
    // coordinates.
    if (IsParagraphAnchored(old) || !IsPositioned(old)) {
      *error = MoveInText(owner, instance, dc, id, old, rect);
    } else if (ObjectListEntry* e = Objects()->Find(id)) {
      SetEntryPlace(e, rect.left, rect.top);
      NoteObjectPlacementChanged();
    }
    (void)ReformatAndDisplay(owner, dc, band, instance, kReformatYRange);
  } else {
    ObjectListEntry* e = Objects()->Find(id);
    const int kind = GetObjectKind(old);
    bool took = false;
    if (message == QDM_RESIZEOBJECT) {
      // A scale of 0 cannot divide: nothing changes.
      if (old.horizontal_scale != 0 && old.vertical_scale != 0 && rw > 0 && rh > 0) {
        // Keeps the scales and works back to the unscaled size: 3000 twips at a scale of 150 store
        // a width of 2000.
        e->width = MulDiv(rw, 100, old.horizontal_scale);
        e->height = MulDiv(rh, 100, old.vertical_scale);
        took = true;
      }
    } else if (kind == kKindTextFrame || kind == kKindChart || kind == kKindBarcode || kind == kKindDrawing ||
               (kind == kKindSignature && (old.object_bits & 1))) {
      // These kinds take the rectangle as their stored size, and their scales stay untouched.
      if (rw > 0 && rh > 0) {
        e->width = rw;
        e->height = rh;
        took = true;
      }
    } else if (kind == kKindImage || kind == kKindSignature || kind == kKindOle || (old.flags & kObjectAdopted)) {
      uint16_t hs = 0;
      uint16_t vs = 0;
      // An image or signature window may report its own scales, horizontal in the low word and
      // vertical in the high word: 0x00C80064 means 100 and 200. A reply of 0 falls back to the
      // ratio of the rectangle to the stored size.
      const LRESULT reported =
          (kind == kKindImage || kind == kKindSignature) && old.window ? SendMessageW(old.window, kImageGetScales, 0, 0) : 0;
      if (reported != 0) {
        hs = static_cast<uint16_t>(reported & 0xFFFF);
        vs = static_cast<uint16_t>((reported >> 16) & 0xFFFF);
        took = hs != 0 && vs != 0;
      } else {
        took = ScaleOf(rw, old.width, &hs) && ScaleOf(rh, old.height, &vs);
      }
      // Proportions are held only if both scales were equal before. The horizontal one then
      // decides: 150 and 148 become 150 and 150.
      if (took && message == QDM_SCALEOBJECTPROPORTIONAL && old.horizontal_scale == old.vertical_scale &&
          (kind == kKindImage || kind == kKindSignature)) {
        vs = hs;
      }
      if (took) {
        e->horizontal_scale = hs;
        e->vertical_scale = vs;
      }
    }
    // Nothing has been stored at this point, so putting the window back is enough and no
    // notification is queued.
    if (!took) {
      PutObjectWindowBack(owner, instance, dc, id);
      return 0;
    }
    NoteObjectGeometryChanged(id);
    // Whole percentages or the forced proportion can miss the requested size: 1004 on a width of
    // 1000 gives 100 percent, hence 1000. The window then follows the record.
    if (old.window && (ScaledWidth(*e) != rw || ScaledHeight(*e) != rh)) {
      SizeWindow(instance, dc, old.window, ScaledWidth(*e), ScaledHeight(*e));
    }
    // Dragging the left or top edge also moves the corner, which is stored only for objects not
    // tied to text.
    if (IsPositioned(old) && !IsParagraphAnchored(old)) SetEntryPlace(e, rect.left, rect.top);
    NoteObjectPlacementChanged();
    (void)ReformatAndDisplay(owner, dc, band, instance, kReformatYRange);
    sized = true;
  }
  (void)PlaceCaretAtObject(owner, instance, id);
  (void)ReformatAndDisplay(owner, dc, nullptr, instance, kReformatLocateCaret);
  // Read again because anchoring and reformatting may have changed the place. A sizing that also
  // shifts the object therefore queues both QDN_OBJECTSIZED and QDN_OBJECTMOVED.
  ObjectRecord now{};
  (void)GetObjectEntry(id, &now);
  if (sized) {
    QueueNotification(instance, QDN_OBJECTSIZED, id, 1);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
  if (now.x != old.x || now.y != old.y) {
    QueueNotification(instance, QDN_OBJECTMOVED, id, 1);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
  if (now.window && IsPositioned(now)) MoveObjectWindow(instance, dc, now.window, now.x, now.y);
  return *error == kOk ? 1 : 0;
}

}  // namespace qd
