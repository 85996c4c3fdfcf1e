// Object attributes (see object_attributes.h).
#include "objects/object_attributes.h"

#include <algorithm>
#include <cstring>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "format/section_geometry.h"
#include "layout/layout_bits.h"
#include "layout/line_entry.h"
#include "layout/object_windows.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_anchoring.h"
#include "objects/object_image_data.h"
#include "objects/object_insertion.h"
#include "objects/object_list.h"
#include "objects/object_watcher.h"
#include "objects/object_zorder.h"
#include "store/block_tops.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "qdwin/user.h"
#include "qdwin/gdi.h"

namespace qd {

namespace {

// Reads an object's attributes into a request and applies a request to an existing object. A
// request may leave fields at "keep" values, which CompleteObjectAttributes fills from the current
// record, so the code after it compares complete values only. SetObjectAttributes then works in
// order: anchoring, mode, position, size, picture data, flags and distances, a reformat with
// notifications, and finally the z-order. Changes to the watcher word gather in a local and are
// written once at the end. The list entry is looked up again after calls that may alter the list.
constexpr int32_t kKeepPosition = 0x7FFFFFFF;
constexpr uint32_t kStorageBits = 0x810;
// The storage bits plus 0x10000. A request with just that extra bit counts as having stated the
// group, so both storage bits end up clear instead of being inherited.
constexpr uint32_t kStorageGroup = 0x10810;
// Any bit of this group in a request means that it states movability itself; the next group does
// the same for sizing.
constexpr uint32_t kMovableGroup = 0x140;
constexpr uint32_t kSizeableGroup = 0x280;
constexpr UINT kImageSetOption = 1128;
constexpr UINT kImageScaleChanged = 1130;

enum class Anchoring { kCharacter, kParagraph, kFixed };

Anchoring AnchoringOf(int mode, uint32_t flags) {
  // Outside the positioned modes the paragraph flag has no say.
  if (mode < kObjectPositioned || mode > kObjectTextFlows) return Anchoring::kCharacter;
  return (flags & kObjectParagraphAnchored) ? Anchoring::kParagraph : Anchoring::kFixed;
}

// Kinds whose unscaled size changes instead of their scales.
bool SizedByExtent(const ObjectRecord& r) {
  // Object bit 1 marks a signature that is still a placeholder; it is sized by extent, while a
  // signature with a picture is scaled.
  const int kind = GetObjectKind(r);
  return kind == kKindTextFrame || kind == kKindChart || kind == kKindBarcode || kind == kKindDrawing ||
         (kind == kKindSignature && (r.object_bits & 1));
}

bool HasPicture(const ObjectRecord& r) {
  // Charts, barcodes and drawings pass both this test and SizedByExtent, whereas a text frame
  // passes only the other and an image only this one.
  const int kind = GetObjectKind(r);
  return kind == kKindImage || kind == kKindChart || kind == kKindBarcode || kind == kKindDrawing ||
         (kind == kKindSignature && (r.object_bits & 1) == 0);
}

// The line under a document point, or null.
const LineEntry* LineAtPoint(const CEditorInstance* instance, POINT p, const CTextBlock** block) {
  int32_t line = 0;
  const CTextBlock* b = FindBlockLineAtPoint(instance, p, &line, 1);
  // Line numbers are 1-based, so 0 means that no line was hit.
  if (b == nullptr || line < 1 || line > static_cast<int32_t>(b->line_count)) return nullptr;
  *block = b;
  return &b->Line(static_cast<uint32_t>(line));
}

// The left and right edges an alignment of a fixed object at document y works within.
void AlignmentEdges(const CEditorInstance* instance, int32_t y, int32_t* left, int32_t* right) {
  *left = 0;
  *right = instance->document_width;
  // In page view the column at y counts. If the section query fails, the line found at y is used,
  // and without a line the edges stay 0 and the document width.
  if (instance->view_mode & layout_bits::kViewPageView) {
    SectionGeometry g{};
    if (QuerySectionGeometryAtY(instance, y, &g) == kOk) {
      *left = g.column_left;
      *right = g.column_right;
      return;
    }
  }
  const CTextBlock* block = nullptr;
  if (const LineEntry* l = LineAtPoint(instance, POINT{0, y}, &block)) {
    *left = l->text_area_left;
    *right = l->text_area_right;
  }
}

int32_t AlignedX(const CEditorInstance* instance, uint32_t align, int32_t y, int32_t scaled_width, int32_t x) {
  int32_t left = 0;
  int32_t right = 0;
  AlignmentEdges(instance, y, &left, &right);
  // Left wins over right and right over centre if several bits are set. Between 1000 and 9000 a
  // width of 2000 gives 1000, 7000 or 1000 + (8000 - 2000) / 2 = 4000. Without an alignment x
  // passes through.
  if (align & kObjectAlignLeft) return left;
  if (align & kObjectAlignRight) return right - scaled_width;
  if (align & kObjectAlignCentre) return left + (right - left - scaled_width) / 2;
  return x;
}

// The caret to the object: its anchor, or for a fixed object the start of the line at its
// top-left point.
void CaretToObject(HWND owner, CEditorInstance* instance, uint16_t id, const ObjectRecord& r) {
  // An object without an anchor makes this return 0, which leads to the lookup by point.
  if (PlaceCaretAtObject(owner, instance, id)) return;
  int32_t line = 0;
  CTextBlock* block = FindBlockLineAtPoint(instance, POINT{r.x, r.y}, &line, 1);
  if (block == nullptr || line < 1 || line > static_cast<int32_t>(block->line_count)) return;
  const auto offset = static_cast<uint16_t>(block->Line(static_cast<uint32_t>(line)).text_start);
  // Caret and anchor are set together, so any selection collapses.
  instance->caret.block = instance->anchor.block = block;
  instance->caret.offset = instance->anchor.offset = offset;
  instance->caret.line = 0;
  instance->caret.cell = instance->anchor.cell = 0;
}

ErrorCode AnchorAs(HWND owner, HDC dc, CEditorInstance* instance, uint16_t id, Anchoring how, int16_t mode,
                   int32_t position, int32_t x, int32_t y, uint32_t flags, int placement) {
  switch (how) {
    // A character object takes its place from the text, so x, y, mode and flags are not passed on.
    case Anchoring::kCharacter: return AnchorObjectAsCharacter(owner, instance, id, position, 0);
    case Anchoring::kParagraph:
      return AnchorObjectToParagraph(owner, instance, id, position, mode, x, y, flags, placement);
    case Anchoring::kFixed:
      (void)PositionObjectWindow(instance, dc, id, static_cast<uint16_t>(mode), x, y, 0);
      return kOk;
  }
  return kOk;
}

void ShowAgain(HWND window) {
  if (window) SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Detaches the object and anchors it anew at the caret; on failure it goes back to where it
// was before the error is reported, so no object is left without a place.
ErrorCode Reanchor(HWND owner, HDC dc, CEditorInstance* instance, uint16_t id, const ObjectRecord& old,
                   const ObjectInsertRequest& rq, Anchoring to) {
  // Must be read before the object is detached, because the position comes from the anchor.
  const int32_t old_position = GetObjectTextPosition(instance, id, nullptr);
  const Anchoring from = AnchoringOf(old.mode, old.flags);
  // The new anchoring below uses position -1, the caret, so the caret has to stand at the object
  // before its old anchor goes.
  CaretToObject(owner, instance, id, old);
  ErrorCode rc = kOk;
  (void)DeleteEmbeddedObject(owner, instance, nullptr, id, 0x4, 0, &rc);
  if (rc != kOk) return rc;
  const auto mode = static_cast<int16_t>(rq.insertion_mode);
  rc = AnchorAs(owner, dc, instance, id, to, mode, -1, rq.x, rq.y, rq.flags, kPlaceAtParagraph);
  if (rc != kOk) {
    const int32_t back = old_position > 0 ? old_position - 1 : -1;
    const int32_t back_at = from == Anchoring::kCharacter && back >= 0 ? back - 1 : back;
    // kPlaceKeepPosition derives the offsets from the entry's x and y, so the old place has to be
    // back in the entry before the object is anchored again.
    if (ObjectListEntry* e = Objects()->Find(id)) SetEntryPlace(e, old.x, old.y);
    (void)AnchorAs(owner, dc, instance, id, from, old.mode, back_at, old.x, old.y, old.flags, kPlaceKeepPosition);
    ShowAgain(old.window);
    return rc;
  }
  ShowAgain(old.window);
  return kOk;
}

void ResizeWindowTo(const CEditorInstance* instance, HDC dc, HWND window, int32_t w, int32_t h) {
  if (window == nullptr) return;
  // Sizes come in twips, 1440 to the inch, so 1440 become 96 pixels at 96 dpi without zoom. The
  // horizontal resolution serves both directions.
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  SetWindowPos(window, nullptr, 0, 0, TwipsToPixels(w, dpi, instance->zoom), TwipsToPixels(h, dpi, instance->zoom),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void ConvertOlderRecord(const uint8_t* older, ObjectInsertRequest* request) {
  // The older record is 62 packed bytes: 44 shared with the request, 16-bit flags at 44, the data
  // pointer at 46, its length at 54 and the format at 58. The later members are unaligned, hence
  // memcpy. Request fields the older record lacks stay zero.
  std::memset(request, 0, sizeof(*request));
  std::memcpy(request, older, 44);
  uint16_t flags = 0;
  std::memcpy(&flags, older + 44, 2);
  request->flags = flags;
  std::memcpy(&request->data, older + 46, 8);
  std::memcpy(&request->data_length, older + 54, 4);
  std::memcpy(&request->data_format, older + 58, 4);
  // Zero is a real transparency value, so "keep" has to be set explicitly; for the z-order the
  // zero from memset already means that.
  request->transparency = 0xFFFF;
}

void WriteOlderRecord(const ObjectInsertRequest& request, uint8_t* older) {
  std::memcpy(older, &request, 44);
  // The older record has room for the low 16 flag bits only: 0x10810 is written as 0x0810.
  const auto flags = static_cast<uint16_t>(request.flags & 0xFFFF);
  std::memcpy(older + 44, &flags, 2);
  std::memcpy(older + 46, &request.data, 8);
  std::memcpy(older + 54, &request.data_length, 4);
  std::memcpy(older + 58, &request.data_format, 4);
}

int GetObjectAttributes(HWND owner, CEditorInstance* instance, uint16_t id, ObjectInsertRequest* rq) {
  // An id of 0 stands for the selected object, if there is one.
  if (id == 0 && instance->selected_object_window) id = GetObjectIdFromWindow(instance->selected_object_window);
  ObjectRecord r{};
  // A null owner skips the ownership test.
  if (id == 0 || GetObjectEntry(id, &r) <= 0 || (owner != nullptr && r.owner != owner)) return 0;
  const Anchoring how = AnchoringOf(r.mode, r.flags);
  int32_t position = -1;
  if (how != Anchoring::kFixed && IsLive(r)) {
    position = GetObjectTextPosition(instance, id, nullptr);
    // Returns before the request is touched, so a live anchored object with no anchor in the text
    // leaves the caller's data intact.
    if (position < 0) return 0;
  }
  // The buffer belongs to the caller and has to survive the memset; it is put back below together
  // with its length.
  void* buffer = rq->data;
  const uint32_t buffer_length = rq->data_length;
  std::memset(rq, 0, sizeof(*rq));
  rq->version = 3405;
  rq->insertion_mode = static_cast<uint16_t>(r.mode);
  rq->text_position = position;
  if (how == Anchoring::kParagraph) {
    const bool aligned = (r.flags & kObjectAlignMask) != 0;
    rq->x = aligned ? 0 : r.x_offset;
    rq->y = aligned ? 0 : r.y_offset;
  } else if (how == Anchoring::kFixed) {
    rq->x = r.x;
    rq->y = r.y;
  }
  rq->width = r.width;
  rq->height = r.height;
  rq->horizontal_scale = r.horizontal_scale;
  rq->vertical_scale = r.vertical_scale;
  rq->distance_left = r.distance_left;
  rq->distance_top = r.distance_top;
  rq->distance_right = r.distance_right;
  rq->distance_bottom = r.distance_bottom;
  rq->flags = r.flags;
  rq->data = buffer;
  rq->data_length = buffer_length;
  rq->z_order = r.z_order;
  const int kind = GetObjectKind(r);
  if (kind == kKindTextFrame) rq->transparency = r.transparency;
  if (kind == kKindChart || kind == kKindBarcode || kind == kKindDrawing || kind == kKindSignature) {
    rq->host_kind = static_cast<uint16_t>(kind);
  }
  rq->object_bits = static_cast<uint16_t>(r.object_bits);
  return 1;
}

void CompleteObjectAttributes(ObjectInsertRequest* rq, const ObjectRecord& r, CEditorInstance* instance) {
  // 0xFFFF keeps the mode. The paragraph flag is kept with it, since the mode alone does not tell
  // a paragraph-anchored object from a fixed one.
  if (rq->insertion_mode == 0xFFFF) {
    rq->insertion_mode = static_cast<uint16_t>(r.mode);
    rq->flags = (rq->flags & ~kObjectParagraphAnchored) | (r.flags & kObjectParagraphAnchored);
  }
  const auto mode = static_cast<int16_t>(rq->insertion_mode);
  const Anchoring want = AnchoringOf(mode, rq->flags);
  const Anchoring have = AnchoringOf(r.mode, r.flags);
  // A fixed object becoming paragraph-anchored keeps its place: offsets from the line there.
  bool computed = false;
  int32_t x_offset = r.x_offset;
  int32_t y_offset = r.y_offset;
  if ((rq->x == kKeepPosition || rq->y == kKeepPosition) && want == Anchoring::kParagraph && have == Anchoring::kFixed) {
    const CTextBlock* block = nullptr;
    if (const LineEntry* l = LineAtPoint(instance, POINT{r.x, r.y}, &block)) {
      // Reverses ComputeParagraphObjectPosition: an x of 3000 with the text area at 1000 and a
      // left distance of 200 gives an offset of 1800, which later leads back to 1000 + 1800 + 200
      // = 3000.
      x_offset = r.x - l->text_area_left - r.distance_left;
      y_offset = r.y - (BlockTop(instance, block) + l->top + l->band_top_offset) - r.distance_top;
      computed = true;
    }
  }
  if (rq->x == kKeepPosition) {
    if (want == Anchoring::kFixed) {
      rq->x = r.x;
    } else if (want == Anchoring::kParagraph) {
      rq->x = x_offset;
      // The stored offset of an aligned object is only a result of its alignment, so keeping x
      // means keeping the alignment too.
      if (!computed && have == Anchoring::kParagraph) rq->flags = (rq->flags & ~kObjectAlignMask) | (r.flags & kObjectAlignMask);
    } else {
      rq->x = 0;
    }
  }
  if (rq->y == kKeepPosition) {
    if (want == Anchoring::kFixed) {
      rq->y = r.y;
      // The recorded y is already a document coordinate; with the flag left on it would be taken
      // as relative to a page.
      rq->flags &= ~kObjectPageRelativeY;
    } else {
      rq->y = want == Anchoring::kParagraph ? y_offset : 0;
    }
  } else if (want == Anchoring::kFixed && (rq->flags & kObjectPageRelativeY)) {
    // Page-relative values are resolved in page view only; elsewhere the low 16 bits are taken as
    // they are. The flag is dropped either way, so the later steps see a document coordinate.
    rq->y = (instance->view_mode & layout_bits::kViewPageView) ? ResolvePageRelativeY(instance, rq->y) : (rq->y & 0xFFFF);
    rq->flags &= ~kObjectPageRelativeY;
  }
  // For sizes, scales and the z-order 0 means "keep". Distances use -1 instead, because a distance
  // of 0 is a valid request.
  if (rq->width == 0) rq->width = r.width;
  if (rq->height == 0) rq->height = r.height;
  if (rq->horizontal_scale == 0) rq->horizontal_scale = r.horizontal_scale;
  if (rq->vertical_scale == 0) rq->vertical_scale = r.vertical_scale;
  if (rq->distance_left == -1) rq->distance_left = r.distance_left;
  if (rq->distance_top == -1) rq->distance_top = r.distance_top;
  if (rq->distance_right == -1) rq->distance_right = r.distance_right;
  if (rq->distance_bottom == -1) rq->distance_bottom = r.distance_bottom;
  if (rq->z_order == 0) rq->z_order = r.z_order;
  if (rq->transparency == 0xFFFF) rq->transparency = r.transparency;
  // A request with none of the group's bits inherits the storage bits; a request with any of them
  // replaces both.
  if ((rq->flags & kStorageGroup) == 0) rq->flags |= r.flags & kStorageBits;
  if ((rq->flags & kMovableGroup) == 0) rq->flags |= r.flags & kObjectNotMovable;
  if ((rq->flags & kSizeableGroup) == 0) rq->flags |= r.flags & kObjectNotSizeable;
}

// The result is 1 when nothing changed or the object is not one of this owner's live ones, 2 when
// something changed, and otherwise an error code in the high word.
uint32_t SetObjectAttributes(HWND owner, HDC dc, CEditorInstance* instance, uint16_t id, const ObjectInsertRequest& in) {
  if (id == 0 && instance->selected_object_window) id = GetObjectIdFromWindow(instance->selected_object_window);
  ObjectRecord old{};
  if (id == 0 || GetObjectEntry(id, &old) <= 0 || !IsLive(old) || old.owner != owner) return 1;
  ErrorCode rc = kOk;
  // Read before any change, so a window whose watcher data cannot be read leaves the object
  // untouched.
  uint32_t watch = ReadObjectWatcherData(old.window, 2, instance->host_mode, &rc);
  if (rc != kOk) return static_cast<uint32_t>(rc) << 16;
  ObjectInsertRequest rq = in;
  CompleteObjectAttributes(&rq, old, instance);
  const auto mode = static_cast<int16_t>(rq.insertion_mode);
  // Tested after completion, when 0xFFFF has been replaced by the current mode; other values out
  // of range end here.
  if (mode < kObjectAsCharacter || mode > kObjectTextFlows) return static_cast<uint32_t>(QDERR_BAD_MODE) << 16;
  const int kind = GetObjectKind(old);

  bool changed = false;
  bool reanchored = false;
  bool redraw_in_parent = false;
  const Anchoring from = AnchoringOf(old.mode, old.flags);
  const Anchoring to = AnchoringOf(mode, rq.flags);
  // Only a switch between character, paragraph and fixed needs detaching; a change of mode within
  // one of them is just stored below.
  if (from != to) {
    rc = Reanchor(owner, dc, instance, id, old, rq, to);
    if (rc != kOk) return static_cast<uint32_t>(rc) << 16;
    reanchored = changed = true;
  }
  // Reanchoring works on the object list, so the entry is fetched only now.
  ObjectListEntry* e = Objects()->Find(id);
  if (e == nullptr) return 1;
  if (e->mode != mode) {
    e->mode = mode;
    changed = true;
  }
  // Only paragraph objects keep an alignment in the entry. For fixed ones it is turned into an x
  // once, below.
  if (to != Anchoring::kParagraph) e->flags &= ~kObjectAlignMask;

  // Position.
  if (to == Anchoring::kParagraph && !reanchored) {
    // After reanchoring, the offsets and alignment are already in the entry. The y offset is
    // limited before the comparison, so a request of -5 against a stored 0 is no change.
    const uint32_t align = rq.flags & kObjectAlignMask;
    const int32_t yo = std::max(0, rq.y);
    if (align != (e->flags & kObjectAlignMask) || rq.x != e->x_offset || yo != e->y_offset) {
      e->flags = (e->flags & ~kObjectAlignMask) | align;
      e->x_offset = rq.x;
      e->y_offset = yo;
      changed = true;
    }
  } else if (to == Anchoring::kFixed) {
    // The edges depend on y and the result on the new width, so the requested values are used, not
    // the stored ones. This also runs after reanchoring, which placed the object at the unaligned
    // x.
    const int32_t x = AlignedX(instance, rq.flags & kObjectAlignMask, rq.y, ScalePercent(rq.width, rq.horizontal_scale), rq.x);
    if (x != e->x || rq.y != e->y) {
      SetEntryPlace(e, x, rq.y);
      if (e->window) MoveObjectWindow(instance, dc, e->window, x, rq.y);
      changed = true;
    }
  }

  // Size: extents for host-drawn kinds and frames, scales for the others.
  bool sized = false;
  // The kind is judged by the old record, so a signature that receives a picture further down is
  // still sized by extent here.
  if (SizedByExtent(old)) {
    if (rq.width != e->width || rq.height != e->height) {
      e->width = rq.width;
      e->height = rq.height;
      NoteObjectGeometryChanged(e->id);
      // The entry is updated first, because the scaled size is computed from it.
      ResizeWindowTo(instance, dc, e->window, ScaledWidth(*e), ScaledHeight(*e));
      sized = redraw_in_parent = true;
    }
  } else {
    // Keeps a scale from falling below 1.
    const uint16_t hs = rq.horizontal_scale < 2 ? 1 : rq.horizontal_scale;
    const uint16_t vs = rq.vertical_scale < 2 ? 1 : rq.vertical_scale;
    if (hs != e->horizontal_scale || vs != e->vertical_scale) {
      e->horizontal_scale = hs;
      e->vertical_scale = vs;
      NoteObjectGeometryChanged(e->id);
      ResizeWindowTo(instance, dc, e->window, ScaledWidth(*e), ScaledHeight(*e));
      if (e->window && (kind == kKindImage || kind == kKindSignature)) SendMessageW(e->window, kImageScaleChanged, 0x8000, 0);
      sized = true;
    }
  }
  changed |= sized;

  // New picture data; a failed load keeps what was stored and ends the changes there.
  ErrorCode load_error = kOk;
  const bool new_picture = (kind == kKindImage || kind == kKindSignature) && HasNewImageData(rq);
  if (new_picture) {
    bool resized = false;
    load_error = LoadNewImageData(dc, instance, id, rq, &resized);
    // Loading gets the id rather than the entry, so e is fetched again and the call ends if the
    // object is gone.
    e = Objects()->Find(id);
    if (e == nullptr) return 1;
    sized |= resized;
    changed |= resized;
    redraw_in_parent |= resized;
  }

  // Back to the placeholder; a picture given with the same request wins over the bit, which
  // a request read back from a placeholder field still carries.
  if (kind == kKindSignature && !new_picture && (rq.object_bits & 1) != 0) {
    bool resized = false;
    // As with a load, the entry is fetched again; a result of 0 means there is nothing to redraw
    // or report.
    if (RestoreSignaturePlaceholder(instance, id, &resized)) {
      e = Objects()->Find(id);
      if (e == nullptr) return 1;
      sized |= resized;
      changed = redraw_in_parent = true;
    }
  }

  if (load_error == kOk) {
    // The XOR leaves exactly the option bit that differs, so flipping it in the entry takes over
    // the requested state.
    if (kind == kKindImage && ((rq.flags ^ e->flags) & kObjectImageOption)) {
      e->flags ^= kObjectImageOption;
      if (e->window) {
        SendMessageW(e->window, kImageSetOption, (e->flags & kObjectImageOption) ? 0x21 : 0x11, 0);
        InvalidateRect(e->window, nullptr, TRUE);
      }
      changed = true;
    }
    if (HasPicture(old) && ((rq.flags ^ e->flags) & kStorageBits)) {
      e->flags = (e->flags & ~kStorageBits) | (rq.flags & kStorageBits);
      changed = true;
    }
    // An OLE object keeps its locks and watcher bits whatever the request says.
    if (kind != kKindOle) {
      const uint32_t locks = rq.flags & (kObjectNotMovable | kObjectNotSizeable);
      if (locks != (e->flags & (kObjectNotMovable | kObjectNotSizeable))) {
        e->flags = (e->flags & ~(kObjectNotMovable | kObjectNotSizeable)) | locks;
        changed = true;
      }
      // Done even when the locks did not change, which brings the watcher bits in line with the
      // entry. They stay in the local variable until the final write.
      watch = (locks & kObjectNotMovable) ? watch & ~kWatchMovable : watch | kWatchMovable;
      watch = (locks & kObjectNotSizeable) ? watch & ~kWatchSizeable : watch | kWatchSizeable;
    }
    if (rq.distance_left != e->distance_left || rq.distance_top != e->distance_top ||
        rq.distance_right != e->distance_right || rq.distance_bottom != e->distance_bottom) {
      e->distance_left = rq.distance_left;
      e->distance_top = rq.distance_top;
      e->distance_right = rq.distance_right;
      e->distance_bottom = rq.distance_bottom;
      changed = true;
    }
    if (kind == kKindTextFrame) {
      // Caps the value: 300 is stored as 255.
      const auto t = static_cast<uint16_t>(std::min<uint32_t>(rq.transparency, 255));
      if (t != e->transparency) {
        e->transparency = t;
        redraw_in_parent = changed = true;
        QueueNotification(instance, QDN_TEXTFRAMECHANGED, id, 1);
      }
    }
  }

  if (changed) {
    NoteObjectPlacementChanged();
    // A copy taken before reformatting, so the steps below compare fixed values and do not depend
    // on e.
    const ObjectRecord now = *e;
    if (now.window && redraw_in_parent) {
      RECT area{};
      GetWindowRect(now.window, &area);
      // Two points from the desktop's coordinates to the owner's: the rectangle is treated as its
      // top-left and bottom-right corners.
      MapWindowPoints(nullptr, owner, reinterpret_cast<POINT*>(&area), 2);
      InvalidateRect(owner, &area, TRUE);
    }
    // The extent of the reformat follows the change: everything after reanchoring, the changed
    // part for objects tied to the text, and a band of y for fixed ones. The last two also move
    // the caret to the object.
    if (reanchored) {
      (void)ReformatAndDisplay(owner, dc, nullptr, instance, kReformatAll);
    } else if (to != Anchoring::kFixed) {
      CaretToObject(owner, instance, id, now);
      (void)ReformatAndDisplay(owner, dc, nullptr, instance, kReformatChanged);
    } else {
      // Spans the old and the new place with their distances, so text flows back where the object
      // was and makes room where it is. An object 1000 high with distances of 100 that moves from
      // 2000 to 5000 gives 1900 to 6100.
      const int32_t band[2] = {std::min(old.y - old.distance_top, now.y - now.distance_top),
                               std::max(old.y + ScaledHeight(old) + old.distance_bottom,
                                        now.y + ScaledHeight(now) + now.distance_bottom)};
      CaretToObject(owner, instance, id, now);
      (void)ReformatAndDisplay(owner, dc, band, instance, kReformatYRange);
    }
    ObjectRecord after{};
    (void)GetObjectEntry(id, &after);
    // Compared after the reformat, because layout may have given an anchored object new
    // coordinates.
    if (after.x != old.x || after.y != old.y) QueueNotification(instance, QDN_OBJECTMOVED, id, 1);
    if (sized) QueueNotification(instance, QDN_OBJECTSIZED, id, 1);
  }

  // The lock step was skipped, so watch still holds the value read at the start. The z-order stays
  // as it was.
  if (load_error != kOk) {
    (void)WriteObjectWatcherData(old.window, 2, watch, instance->host_mode);
    return static_cast<uint32_t>(load_error) << 16;
  }

  // Z-order.
  e = Objects()->Find(id);
  if (e != nullptr && IsPositioned(*e)) {
    int32_t target = rq.z_order;
    // A positioned object that has no z-order yet and is given none goes to the front.
    if (target == 0 && e->z_order == 0) target = kZOrderFront;
    // For these two modes a negative target is replaced by the current z-order, with the layer
    // bottom and the backward step as the exceptions.
    if ((mode == kObjectLinesBelow || mode == kObjectTextFlows) && target < 0 && target != kZOrderLayerBottom &&
        target != kZOrderBackwardStep) {
      target = e->z_order;
    }
    if (target != e->z_order && SetObjectZOrder(owner, id, target)) {
      changed = true;
      QueueNotification(instance, QDN_OBJECTLAYOUTCHANGED, id, 1);
      // A new stacking order can alter what is visible wherever objects overlap, so the whole
      // owner window is repainted.
      InvalidateRect(owner, nullptr, TRUE);
    } else if (reanchored) {
      QueueNotification(instance, QDN_OBJECTLAYOUTCHANGED, id, 1);
    }
  } else if (e != nullptr && reanchored) {
    // A character object has no place in the stacking order, so the value from its positioned time
    // is dropped.
    e->z_order = 0;
    QueueNotification(instance, QDN_OBJECTLAYOUTCHANGED, id, 1);
  }

  e = Objects()->Find(id);
  // With kKeepObjectsInFront set the behind-text bit is left as read. Otherwise only a plainly
  // positioned object with a negative z-order has it.
  if (e != nullptr && (instance->behaviour_options2 & kKeepObjectsInFront) == 0) {
    watch = (e->mode == kObjectPositioned && e->z_order < 0) ? watch | kWatchBehindText : watch & ~kWatchBehindText;
  }
  (void)WriteObjectWatcherData(old.window, 2, watch, instance->host_mode);
  return changed ? 2 : 1;
}

}  // namespace qd
