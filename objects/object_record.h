// ObjectRecord: what the rest of the component knows of an embedded object besides its
// window, and ObjectListEntry, the record with its id and reference count in the list.
//
// A record copied out of or into the list shares its four string pointers with the entry;
// the entry owns them. Geometry is in twips in the owner's document coordinates; the scaled
// size is width × horizontal scale / 100 by rounding multiply-divide.
#pragma once

#include <cstdint>

#include "core/wide_string.h"
#include "qdwin/types.h"

namespace qd {

// Insertion modes.
enum ObjectMode : int16_t {
  kObjectAsCharacter = 0,
  kObjectPositioned = 1,  // no text displacement, in front of or behind the text
  kObjectLinesBelow = 2,  // text above and below it
  kObjectTextFlows = 3,   // text flows around it
};

// Flags.
constexpr uint32_t kObjectImageOption = 0x1;
constexpr uint32_t kObjectAlignLeft = 0x2;
constexpr uint32_t kObjectAlignRight = 0x4;
constexpr uint32_t kObjectAlignCentre = 0x8;
constexpr uint32_t kObjectAlignMask = 0xE;
constexpr uint32_t kObjectNotMovable = 0x100;
constexpr uint32_t kObjectNotSizeable = 0x200;
constexpr uint32_t kObjectParagraphAnchored = 0x400;
constexpr uint32_t kObjectPageRelativeY = 0x1000;
constexpr uint32_t kObjectAnnounce = 0x2000;      // request only
constexpr uint32_t kObjectOle = 0x4000;
constexpr uint32_t kObjectAdopted = 0x8000;
constexpr uint32_t kObjectDrawWithMouse = 0x20000;  // request only
constexpr uint32_t kObjectInHeaderFooter = 0x40000;

// State.
constexpr int16_t kObjectDeleted = 0x2;
constexpr int16_t kObjectPending = 0x4;
constexpr int16_t kObjectHiddenKept = 0x8;  // announce the insertion once placed

// Control ids that tell the kind.
constexpr int kImageControlId = 0x8000;
constexpr int kOleControlId = 0x8001;
constexpr int kTextFrameObjectId = 0x8007;
constexpr int kChartControlId = 0x8009;
constexpr int kBarcodeControlId = 0x8010;
constexpr int kDrawingControlId = 0x8011;
constexpr int kSignatureControlId = 0x8018;

// ObjectKind, as the public messages number kinds.
enum ObjectKind : int {
  kKindImage = 0,
  kKindOle = 1,
  kKindTextFrame = 5,
  kKindWindow = 6,
  kKindChart = 7,
  kKindBarcode = 8,
  kKindDrawing = 9,
  kKindSignature = 10,
};

// ObjectKindFilter bits (0 passes everything).
constexpr uint32_t kFilterFixed = 0x1;
constexpr uint32_t kFilterCharacter = 0x2;
constexpr uint32_t kFilterImage = 0x4;
constexpr uint32_t kFilterHostWindow = 0x8;
constexpr uint32_t kFilterOle = 0x10;
constexpr uint32_t kFilterTextFrame = 0x20;
constexpr uint32_t kFilterParagraph = 0x40;
constexpr uint32_t kFilterChart = 0x80;
constexpr uint32_t kFilterBarcode = 0x100;
constexpr uint32_t kFilterDrawing = 0x200;
constexpr uint32_t kFilterSignature = 0x400;

struct ObjectRecord {
  HWND window;
  uint32_t flags;
  int32_t x, y;
  uint16_t horizontal_scale, vertical_scale;  // percent
  int32_t width, height;                      // twips, unscaled
  int32_t distance_left, distance_top, distance_right, distance_bottom;
  int16_t mode;
  HWND owner;
  int16_t save_format;
  CWideString* file_name;
  int16_t save_quality;
  int16_t save_resolution;
  int32_t x_offset, y_offset;  // from the anchor line's left edge and top
  int16_t state;
  uint32_t user_number;
  CWideString* name;
  int32_t z_order;  // 0 characters, above 0 in front of the text, below 0 behind it
  uint16_t transparency;
  int16_t object_bits;  // bit 0: a signature field shows its placeholder picture
  CWideString* info;
  uint32_t watcher_data;
  WNDPROC saved_procedure;
  CWideString* description;
};

// The entry: the record first, so that a view of the list reads records in place.
struct ObjectListEntry : ObjectRecord {
  uint16_t id;
  int32_t reference_count;
};

// length × percent / 100, rounded half away from zero as MulDiv rounds; inline because
// layout asks it for every object on every line.
inline int32_t ScalePercent(int32_t length, uint16_t percent) {
  const int64_t product = int64_t{length} * percent;
  return static_cast<int32_t>((product + (product >= 0 ? 50 : -50)) / 100);
}
inline int32_t ScaledWidth(const ObjectRecord& r) { return ScalePercent(r.width, r.horizontal_scale); }
inline int32_t ScaledHeight(const ObjectRecord& r) { return ScalePercent(r.height, r.vertical_scale); }
// Deleted and pending objects take part in no query, layout or painting.
inline bool IsLive(const ObjectRecord& r) { return (r.state & (kObjectDeleted | kObjectPending)) == 0; }
inline bool IsPositioned(const ObjectRecord& r) { return r.mode >= kObjectPositioned && r.mode <= kObjectTextFlows; }
inline bool IsParagraphAnchored(const ObjectRecord& r) {
  return IsPositioned(r) && (r.flags & kObjectParagraphAnchored) != 0;
}
// The extent with the distances around it.
RECT GetObjectExtent(const ObjectRecord& r);
// The kind the object window's control id (and the OLE flag) tells.
int GetObjectKind(const ObjectRecord& r);
bool ObjectPassesFilter(uint32_t filter, const ObjectRecord& r);

}  // namespace qd
