// The object attributes dialog's record (see object_dialog_record.h).
#include "objects/object_dialog_record.h"

#include <algorithm>
#include <cstring>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "core/owner_road.h"
#include "format/section_geometry.h"
#include "layout/layout_bits.h"
#include "layout/pages.h"
#include "layout/units.h"
#include "objects/image_module.h"
#include "objects/object_anchoring.h"
#include "objects/object_attributes.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "qdwin/user.h"
#include "store/block_tops.h"
#include "store/text_block.h"

namespace qd {

namespace {

constexpr uint32_t kKindFilterBits = 0x4 | 0x8 | 0x10 | 0x20 | 0x80 | 0x100 | 0x200 | 0x400;
// Counts the terminator, so names of up to 259 characters fit.
constexpr int kPathCapacity = 260;
constexpr UINT kImageGetExportFormats = 1138;
constexpr uint32_t kStorageReference = 0x10;
constexpr uint32_t kStorageExported = 0x800;
constexpr uint32_t kStorageNone = 0x10000;
constexpr uint32_t kAutomaticColour = 0x40000000;
constexpr uint32_t kDoubleBorder = 0x80000;
constexpr uint16_t kHostAttributesSize = 118;

bool IsPictureKind(int kind) { return kind == kKindImage || kind == kKindSignature; }
bool KeepsHostAttributes(int kind) { return kind == kKindBarcode || kind == kKindDrawing; }
bool InPageView(const CEditorInstance* instance) { return (instance->view_mode & layout_bits::kViewPageView) != 0; }

// 0 for a character, 1 for paragraph-anchored, 2 for a fixed place; ApplyObjectDialogRecord
// branches on the same numbers. The mode is tested first, so an anchoring flag on a character
// object has no effect.
int Anchoring(const ObjectRecord& r) {
  if (r.mode == kObjectAsCharacter) return 0;
  return IsParagraphAnchored(r) ? 1 : 2;
}

// The view in twips (outside the page view the reference area).
SIZE ViewTwips(HWND owner, const CEditorInstance* instance) {
  RECT client{};
  GetClientRect(owner, &client);
  HDC dc = GetDC(owner);
  // Without a device context 96 dpi is assumed, and a zoom of 0 counts as 100.
  const int dpi_x = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  const int dpi_y = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(owner, dc);
  const int zoom = instance->zoom ? instance->zoom : 100;
  return SIZE{PixelsToTwips(client.right, dpi_x, zoom), PixelsToTwips(client.bottom, dpi_y, zoom)};
}

// Recognises an alignment from the place alone, by exact match. In an area from 1000 to 9000, an
// object 2000 wide is left at 1000, right at 7000 and centred at 4000; one twip off gives 0. An
// object as wide as the area matches all three, and left wins.
int32_t AlignmentOf(int32_t x, int32_t width, int32_t left, int32_t right) {
  if (x == left) return kObjectAlignLeft;
  if (x == right - width) return kObjectAlignRight;
  if (x == left + (right - left - width) / 2) return kObjectAlignCentre;
  return 0;
}

// The way back from AlignmentOf: an alignment replaces x, and without one x is an offset from the
// left edge. The result is absolute in both cases.
int32_t AlignedX(int32_t alignment, int32_t width, int32_t left, int32_t right, int32_t x) {
  if (alignment & kObjectAlignLeft) return left;
  if (alignment & kObjectAlignRight) return right - width;
  if (alignment & kObjectAlignCentre) return left + (right - left - width) / 2;
  return left + x;
}

void FillPlace(HWND owner, const CEditorInstance* instance, const ObjectRecord& r, ObjectDialogRecord* d) {
  // The right and centre tests need the width as shown, after scaling.
  const int32_t width = ScaledWidth(r);
  SectionGeometry g{};
  if (InPageView(instance) && QuerySectionGeometryAtY(instance, r.y, &g) == kOk) {
    d->page = g.page_number;
    d->page_count = GetPageCount(instance);
    d->area_width = g.text_right - g.text_left;
    d->area_height = g.text_bottom_less_footnotes - g.text_top;
    // A paragraph-anchored object is measured from its column, any other from the text area. The
    // alignment of a fixed object is still judged by the column edges, and ApplyObjectDialogRecord
    // allows for that difference.
    const int32_t left = IsParagraphAnchored(r) ? g.column_left : g.text_left;
    d->x = r.x - left;
    d->y = r.y - g.text_top;
    if (Anchoring(r) == 2) d->alignment = AlignmentOf(r.x, width, g.column_left, g.column_right);
  } else {
    const SIZE view = ViewTwips(owner, instance);
    d->page = d->page_count = 1;
    d->area_width = view.cx;
    d->area_height = view.cy;
    d->x = r.x;
    d->y = r.y;
    if (Anchoring(r) == 2) d->alignment = AlignmentOf(r.x, width, 0, view.cx);
  }
  // Anchored objects have their alignment and offsets stored, so these are taken as they are. For
  // the others the offsets are worked out against the column and the line at the object's y, and
  // they take effect if the record comes back with anchoring 1. With y 5000, a line top of 4700
  // and a top distance of 100, y_offset is 200.
  if (Anchoring(r) == 1) {
    d->alignment = static_cast<INT>(r.flags & kObjectAlignMask);
    d->x_offset = r.x_offset;
    d->y_offset = r.y_offset;
  } else {
    int32_t line = 0;
    ErrorCode error = kOk;
    SectionGeometry at{};
    const CTextBlock* block = GetSectionGeometryAtY(instance, r.y, &line, &at, &error);
    // With no text block at that height the object's own y stands in for the line, which leaves
    // y_offset at minus the top distance.
    const int32_t line_top = block ? BlockTop(instance, block) + block->Line(static_cast<uint32_t>(line)).top : r.y;
    d->x_offset = r.x - (block ? at.column_left : 0) - r.distance_left;
    d->y_offset = r.y - line_top - r.distance_top;
  }
}

// The handle of fixed memory is its pointer, so the copy needs no lock. It includes the terminator
// and belongs to the record until FreeObjectDialogRecord; a missing string gives null.
HGLOBAL CopyToFixedMemory(const CWideString* s) {
  if (s == nullptr || s->Buffer() == nullptr) return nullptr;
  const size_t bytes = sizeof(WCHAR) * static_cast<size_t>(s->GetLength() + 1);
  HGLOBAL copy = GlobalAlloc(GMEM_FIXED, bytes);
  if (copy != nullptr) std::memcpy(copy, s->Buffer(), bytes);
  return copy;
}

// A null source gives an empty name. Longer names are cut at 259 characters, so the terminator has
// room.
void CopyName(WCHAR* to, const WCHAR* from) {
  int i = 0;
  for (; from != nullptr && from[i] != 0 && i < kPathCapacity - 1; ++i) to[i] = from[i];
  to[i] = 0;
}

void FillPicture(const ObjectRecord& r, ObjectDialogRecord* d, bool with_filters) {
  if (r.window != nullptr) {
    const LRESULT type = SendMessageW(r.window, kImageGetType, 0, 0);
    d->image_type = static_cast<WORD>(type & 0xFFFF);
    d->image_type_high = static_cast<WORD>((type >> 16) & 0xFFFF);
    d->export_formats = reinterpret_cast<HGLOBAL>(SendMessageW(r.window, kImageGetExportFormats, 0, 0));
    // On failure the path is emptied explicitly, because later steps read an empty path as "no
    // file".
    if (SendMessageW(r.window, kImageGetFileName, kPathCapacity, reinterpret_cast<LPARAM>(d->image_path)) == 0) {
      d->image_path[0] = 0;
    }
    d->image_path[kPathCapacity - 1] = 0;
  }
  if (with_filters) d->module_formats = GetImageFilterString(0);
  // A stored name too long for the record gives the path, as QDM_GETIMAGEFILENAME does.
  const int stored = r.file_name ? r.file_name->GetLength() : 0;
  CopyName(d->file_name, stored > 0 && stored < kPathCapacity ? r.file_name->Buffer() : d->image_path);
  const bool path = d->image_path[0] != 0;
  d->save_format = static_cast<WORD>(r.save_format);
  // Later tests override earlier ones: a path gives 1, the reference bit turns that into 0, and
  // the exported bit gives 2, but only with a save format or without a path. So the exported bit
  // with a path and format 0 leaves the style as it was.
  d->saving_style = path ? 1 : 0;
  if (r.flags & kStorageReference) d->saving_style = 0;
  if ((r.flags & kStorageExported) && (r.save_format != 0 || !path)) d->saving_style = 2;
  d->save_quality = static_cast<WORD>(r.save_quality);
  d->save_resolution = static_cast<WORD>(r.save_resolution);
}

void FillTextFrame(const ObjectRecord& r, ObjectDialogRecord* d) {
  COLORREF colour = 0;
  // An answer of 1 stands for the automatic colour, and the value in colour is then not used.
  d->back_colour = SendMessageW(r.window, QDM_GETBACKCOLOR, 0, reinterpret_cast<LPARAM>(&colour)) == 1
                       ? kAutomaticColour
                       : static_cast<DWORD>(colour);
  d->border_colour = static_cast<DWORD>(SendMessageW(r.window, QDM_GETBORDERCOLOR, 0, 0));
  // One message gives both: the border width as its result and the margins through the pointer.
  d->border_width = static_cast<WORD>(SendMessageW(r.window, QDM_GETFRAME, 0, reinterpret_cast<LPARAM>(&d->margins)));
  SendMessageW(r.window, QDM_GETCONTENTEXTENT, 0, reinterpret_cast<LPARAM>(d->content_extent));
  DWORD second = 0;
  SendMessageW(r.window, QDM_GETBEHAVIOROPTIONS, 0, reinterpret_cast<LPARAM>(&second));
  d->double_border = (second & kDoubleBorder) ? 2 : 1;
  d->transparency = r.transparency;
}

// The structure starts zeroed, so fields the owner does not fill reach the record as 0.
void FillHostAttributes(const CEditorInstance* instance, uint16_t id, int kind, ObjectDialogRecord* d) {
  HostObjectAttributes h{};
  h.size = kHostAttributesSize;
  h.id = id;
  h.kind = static_cast<WORD>(kind);
  (void)NotifyOwner(instance, QDN_GETHOSTOBJECTATTRIBUTES, id, reinterpret_cast<LPARAM>(&h));
  d->barcode_value = h.barcode_value;
  d->back_colour = h.colour;
  // Opacity and transparency run in opposite directions: 255 becomes 0, 55 becomes 200. The cap
  // stops an opacity above 255 from wrapping into a huge 16-bit value. ApplyObjectDialogRecord
  // converts back the same way.
  d->transparency = static_cast<WORD>(255 - std::min<WORD>(h.opacity, 255));
  d->barcode_type = h.barcode_type;
  d->barcode_option = h.barcode_option;
  d->option = h.option;
  // The record takes over this string and the data handle; FreeObjectDialogRecord releases them.
  d->barcode_text = h.barcode_text;
  d->barcode_data = h.barcode_data;
  d->border_width = h.drawing_width;
  d->border_colour = h.drawing_colour;
  d->drawing_style = h.drawing_style;
}

}  // namespace

int GetObjectDialogRecord(HWND owner, CEditorInstance* instance, uint16_t id, uint32_t filter,
                          ObjectDialogRecord* d, bool with_filters) {
  // Clearing comes before any return, so FreeObjectDialogRecord can be called after a 0 result
  // too. It also overwrites old handles, so a record that was filled before must be freed before
  // it is used again.
  std::memset(d, 0, sizeof(*d));
  ObjectRecord r{};
  if (GetObjectEntry(id, &r) <= 0) return 0;
  // Filter 0 accepts any object. A filter that has bits but none of the kind bits matches nothing.
  if (filter != 0 && ((filter & kKindFilterBits) == 0 || !ObjectPassesFilter(filter & kKindFilterBits, r))) return 0;
  const int kind = GetObjectKind(r);
  d->id = id;
  d->type = static_cast<WORD>(r.window ? GetDlgCtrlID(r.window) : 0);
  d->insertion_mode = static_cast<WORD>(r.mode);
  d->anchoring = static_cast<WORD>(Anchoring(r));
  FillPlace(owner, instance, r, d);
  d->width = r.width;
  d->height = r.height;
  d->horizontal_scale = r.horizontal_scale;
  d->vertical_scale = r.vertical_scale;
  d->distances[0] = r.distance_left;
  d->distances[1] = r.distance_top;
  d->distances[2] = r.distance_right;
  d->distances[3] = r.distance_bottom;
  d->movable = (r.flags & kObjectNotMovable) ? 0 : 1;
  d->sizeable = (r.flags & kObjectNotSizeable) ? 0 : 1;
  d->description = CopyToFixedMemory(r.description);
  d->object_bits = static_cast<WORD>(r.object_bits);
  d->z_order = r.z_order;
  // Other kinds, charts among them, get just the general part and keep zeros in the rest.
  if (IsPictureKind(kind)) {
    FillPicture(r, d, with_filters);
  } else if (kind == kKindTextFrame && r.window != nullptr) {
    FillTextFrame(r, d);
  } else if (KeepsHostAttributes(kind)) {
    FillHostAttributes(instance, id, kind, d);
  }
  return 1;
}

// Each handle is set to null after its release, so a second call does nothing. The barcode text is
// a BSTR and needs its own release function.
void FreeObjectDialogRecord(ObjectDialogRecord* d) {
  for (HGLOBAL* h : {&d->export_formats, &d->module_formats, &d->barcode_data, &d->description}) {
    if (*h != nullptr) GlobalFree(*h);
    *h = nullptr;
  }
  if (d->barcode_text != nullptr) SysFreeString(d->barcode_text);
  d->barcode_text = nullptr;
}

// Builds an insert request from the record and applies it, then handles what the request does not
// carry: the description, the saving choices of a picture, and the attributes held by a text frame
// or the owner. These later steps can raise the result to 2.
uint32_t ApplyObjectDialogRecord(HWND owner, HDC dc, CEditorInstance* instance, uint16_t id,
                                 const ObjectDialogRecord& d) {
  ObjectRecord r{};
  if (GetObjectEntry(id, &r) <= 0) return static_cast<uint32_t>(QDERR_OBJECT_GONE) << 16;
  const int kind = GetObjectKind(r);
  ObjectInsertRequest q{};
  q.version = 1500;
  q.text_position = -1;
  q.insertion_mode = d.insertion_mode;
  q.horizontal_scale = d.horizontal_scale;
  q.vertical_scale = d.vertical_scale;
  q.width = d.width;
  q.height = d.height;
  q.distance_left = d.distances[0];
  q.distance_top = d.distances[1];
  q.distance_right = d.distances[2];
  q.distance_bottom = d.distances[3];
  // Starts from the object's own flags so that bits the record says nothing about survive. The
  // listed ones are cleared, as stale values would otherwise mix with those set below.
  q.flags = r.flags & ~(0x2u | 0x4u | 0x8u | kObjectParagraphAnchored | kObjectNotMovable | kObjectNotSizeable);
  const uint32_t alignment = static_cast<uint32_t>(d.alignment) & kObjectAlignMask;
  q.x = q.y = 0;
  if (d.anchoring == 1) {
    q.flags |= alignment | kObjectParagraphAnchored;
    q.x = d.x_offset;
    q.y = d.y_offset;
  } else if (d.anchoring == 2) {
    q.flags |= alignment;
    SectionGeometry g{};
    // The record holds the unscaled width, but alignment needs the shown one: 4000 at 50 percent
    // is 2000. A scale of 0 counts as 100.
    const int32_t width = MulDiv(d.width, d.horizontal_scale ? d.horizontal_scale : 100, 100);
    if (InPageView(instance) && QuerySectionGeometryAtY(instance, GetPageTop(instance, d.page), &g) == kOk) {
      // The page is found by number, so a changed page in the record moves the object there. With
      // a page top of 20000, text starting 1440 below it and d.y 560, y becomes 22000.
      q.y = GetPageTop(instance, d.page) + (g.text_top - g.page_top) + d.y;
      // d.x counts from the text area, while AlignedX adds the column's left edge, so the
      // difference is taken off first. With the text at 1000, the column at 5000 and d.x 4500,
      // AlignedX gets 500 and returns 5500, which is 1000 + 4500.
      q.x = AlignedX(static_cast<int32_t>(alignment), width, g.column_left, g.column_right, d.x + g.text_left - g.column_left);
    } else {
      q.y = d.y;
      // Outside the page view FillPlace stored the view's width as the area width, so it serves as
      // the right edge here.
      q.x = alignment ? AlignedX(static_cast<int32_t>(alignment), width, 0, d.area_width, d.x) : d.x;
    }
  }
  q.flags |= d.movable ? 0x40u : kObjectNotMovable;
  q.flags |= d.sizeable ? 0x80u : kObjectNotSizeable;
  q.z_order = d.z_order;
  q.transparency = d.transparency;
  if (IsPictureKind(kind)) {
    q.flags &= ~(kStorageReference | kStorageExported);
    const bool path_or_format = d.image_path[0] != 0 || d.save_format != 0;
    if (d.saving_style == 2) {
      q.flags |= kStorageExported;
    } else if (d.saving_style == 0) {
      // Style 1 sets none of the storage bits. Style 0 means a reference only when there is a path
      // or a format to go with it.
      q.flags |= path_or_format ? kStorageReference : kStorageNone;
    }
  }
  (void)PlaceCaretAtObject(owner, instance, id);
  uint32_t result = SetObjectAttributes(owner, dc, instance, id, q);
  if ((result >> 16) != 0) return result;
  // The description.
  const auto* description = d.description ? static_cast<const WCHAR*>(GlobalLock(d.description)) : nullptr;
  // A record without a description clears the one the object has.
  SetObjectDescription(id, description ? description : u"");
  if (d.description) GlobalUnlock(d.description);
  if (IsPictureKind(kind)) {
    // r is a copy, so the saving choices have to be written to the list entry itself.
    ObjectListEntry* e = Objects()->Find(id);
    if (e != nullptr) {
      // Defaults are stored as 0: style 1 clears all three values, quality 100 becomes 0 while 80
      // stays 80, and a resolution equal to the image's own becomes 0. The comparison with the
      // entry must come before the assignments, or no change would show.
      const int16_t format = d.saving_style == 1 ? 0 : static_cast<int16_t>(d.save_format);
      const int16_t resolution =
          d.saving_style == 1 || d.save_resolution == d.image_resolution ? 0 : static_cast<int16_t>(d.save_resolution);
      const int16_t quality = d.saving_style == 1 || d.save_quality == 100 ? 0 : static_cast<int16_t>(d.save_quality);
      if (format != e->save_format || resolution != e->save_resolution || quality != e->save_quality) result = 2;
      e->save_format = format;
      e->save_resolution = resolution;
      e->save_quality = quality;
      // The entry owns its name, so the old one is deleted and the new one handed over. Any style
      // but 2, an empty name or a failed assignment leaves the entry without a name.
      CWideString* name = nullptr;
      if (d.saving_style == 2 && d.file_name[0] != 0) {
        name = new CWideString();
        if (!name->AssignText(d.file_name)) {
          delete name;
          name = nullptr;
        }
      }
      delete e->file_name;
      e->file_name = name;
    }
  } else if (kind == kKindTextFrame && r.window != nullptr) {
    bool changed = false;
    const bool automatic = d.back_colour == kAutomaticColour;
    // The frame answers 2 when a value really changed. The |= operator evaluates its right side
    // even when changed is already true, so every message is sent; || would skip the later ones.
    changed |= SendMessageW(r.window, QDM_SETBACKCOLOR, automatic ? 1 : 0, static_cast<LPARAM>(d.back_colour)) == 2;
    changed |= SendMessageW(r.window, QDM_SETBORDERCOLOR, d.border_colour == kAutomaticColour,
                            static_cast<LPARAM>(d.border_colour)) == 2;
    changed |= SendMessageW(r.window, QDM_SETSTYLEOPTIONS, d.border_width ? 0x8 : 0x1000, 0) == 2;
    const int32_t margins[4] = {d.margins.left, d.margins.top, d.margins.right, d.margins.bottom};
    changed |= SendMessageW(r.window, QDM_SETFRAME, d.border_width, reinterpret_cast<LPARAM>(margins)) == 2;
    changed |= SendMessageW(r.window, QDM_SETBEHAVIOROPTIONS, 0,
                            d.double_border == 2 ? static_cast<LPARAM>(kDoubleBorder) : 0x20000000) == 2;
    // One notification covers all the changes above.
    if (changed) {
      QueueNotification(instance, QDN_TEXTFRAMECHANGED, id, 1);
      result = 2;
    }
  } else if (KeepsHostAttributes(kind)) {
    HostObjectAttributes h{};
    h.size = kHostAttributesSize;
    h.id = id;
    h.kind = static_cast<WORD>(kind);
    h.barcode_value = d.barcode_value;
    h.colour = d.back_colour;
    h.opacity = static_cast<WORD>(255 - std::min<WORD>(d.transparency, 255));
    h.barcode_type = d.barcode_type;
    h.barcode_option = d.barcode_option;
    h.option = d.option;
    h.barcode_text = d.barcode_text;
    h.barcode_data = d.barcode_data;
    h.drawing_width = d.border_width;
    h.drawing_colour = d.border_colour;
    h.drawing_style = d.drawing_style;
    // Any answer but 0 counts as a change. The text and data handles are only lent for the call
    // and still belong to the record.
    if (NotifyOwner(instance, QDN_SETHOSTOBJECTATTRIBUTES, id, reinterpret_cast<LPARAM>(&h)) != 0) {
      if (r.window != nullptr) {
        RECT area{};
        GetWindowRect(r.window, &area);
        // GetWindowRect gives screen coordinates, while RedrawWindow needs the owner's client
        // coordinates. The count 2 maps both corners of the rectangle as points.
        MapWindowPoints(nullptr, owner, reinterpret_cast<POINT*>(&area), 2);
        RedrawWindow(owner, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      }
      result = 2;
    }
  }
  return result;
}

}  // namespace qd
