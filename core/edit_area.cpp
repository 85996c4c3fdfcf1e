// The editing areas of the control (see edit_area.h).
#include "core/edit_area.h"

#include "core/instance_access.h"
#include "fields/field_services.h"
#include "layout/layout_bits.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "objects/text_frame_hit_test.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "render/header_footer_placement.h"
#include "render/header_footer_windows.h"

namespace qd {
namespace {

constexpr LRESULT kAreaMainText = 1;
constexpr LRESULT kAreaTextFrame = 2;
constexpr LRESULT kAreaHeaderFooter = 3;
constexpr LRESULT kAreaNestedTextFrame = 4;
constexpr LRESULT kAreaFootnote = 5;

// Leaves x and y alone, because GetEditArea still reads them after this call. The zeroed point is
// not just a default: AreaOfCaret later maps it as the client origin of the area's window.
void ClearAnswer(EditAreaRecord* record) {
  record->object_id = 0;
  record->header_footer_kind = 0;
  record->section_number = 0;
  record->point = POINT{0, 0};
}

SHORT KindBitOf(HWND header_footer) {
  return static_cast<SHORT>(GetHeaderFooterKindBit(GetHeaderFooterKindFromId(GetDlgCtrlID(header_footer))));
}

// The point in the header or footer's own pixels: from the top-left of its area on the page,
// which is where its client area stands while it is active and where it would stand otherwise.
POINT PointInArea(HWND window, const CEditorInstance* instance, const RECT& area, POINT point) {
  HDC dc = GetDC(window);
  const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  ReleaseDC(window, dc);
  // A zoom of 0 counts as 100 percent.
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  // The area is in document twips, so the scroll position comes off before the conversion to
  // pixels. With area.left 1440, scroll_x 720, 96 dpi and zoom 100 the edge stands at 48 pixels,
  // and a point at x 60 gives 12.
  return POINT{point.x - TwipsToPixels(area.left - instance->scroll_x, dpi_x, zoom),
               point.y - TwipsToPixels(area.top - instance->scroll_y, dpi_y, zoom)};
}

// Objects are tried first, so a hit on one wins over a header or footer at the same place.
// Whatever nothing claims is main text; this path never answers 0, 4 or 5.
LRESULT AreaAtPoint(HWND window, CEditorInstance* instance, EditAreaRecord* record) {
  const POINT point{record->x, record->y};
  POINT origin{0, 0};
  if (const uint16_t frame = HitTestObjects(window, point, &origin)) {
    record->object_id = static_cast<SHORT>(frame);
    record->point = origin;
    return kAreaTextFrame;
  }
  if ((instance->view_mode & layout_bits::kViewPageView) == 0) return kAreaMainText;
  HeaderFooterHit hit;
  ErrorCode error = kOk;
  // A failed lookup counts as a miss: the error is dropped and the record stays cleared.
  if (HeaderFooterFromPoint(window, instance, point, true, &hit, &error) == nullptr || error != kOk) {
    return kAreaMainText;
  }
  record->point = PointInArea(window, instance, hit.area, point);
  record->header_footer_kind = KindBitOf(hit.window);
  record->section_number = static_cast<SHORT>(hit.section);
  return kAreaHeaderFooter;
}

// Locks the other window's instance just for this read. The result is a plain window handle, so it
// may be used after the lock ends, unlike a pointer into the instance.
HWND FocusedTextFrameOf(HWND window) {
  LockedInstance nested(window);
  return nested ? nested->focused_text_frame : nullptr;
}

// The frame's id; 0 when the window is no object.
LRESULT ReportFrame(HWND frame, LRESULT area, EditAreaRecord* record) {
  const uint16_t id = GetObjectIdFromWindow(frame);
  // Leaving before the write keeps object_id at 0, and the 0 also keeps AreaOfCaret from mapping
  // the point.
  if (id == 0) return 0;
  record->object_id = static_cast<SHORT>(id);
  return area;
}

// The order of the tests decides when several windows are set: a focused frame counts only without
// an active header or footer, and the footnote window only without either. With none of them the
// caret is in the main text.
LRESULT AreaOfCaret(HWND window, const CEditorInstance* instance, EditAreaRecord* record) {
  HWND area_window = nullptr;
  LRESULT area = kAreaMainText;
  if (HWND header = instance->active_header_footer) {
    // A frame inside the header or footer wins over it; kind and section number then stay 0.
    if (HWND nested = FocusedTextFrameOf(header)) {
      area_window = nested;
      area = ReportFrame(nested, kAreaNestedTextFrame, record);
    } else {
      area_window = header;
      record->header_footer_kind = KindBitOf(header);
      record->section_number = static_cast<SHORT>(instance->active_header_footer_section);
      // Without a section number the answer is 0, although the kind bit is already stored.
      area = record->section_number != 0 ? kAreaHeaderFooter : 0;
    }
  } else if (HWND frame = instance->focused_text_frame) {
    // Only a window with the text frame id is asked for an inner frame; another focused object is
    // reported as it is.
    if (HWND nested = GetDlgCtrlID(frame) == kTextFrameObjectId ? FocusedTextFrameOf(frame) : nullptr) {
      area_window = nested;
      area = ReportFrame(nested, kAreaNestedTextFrame, record);
    } else {
      area_window = frame;
      area = ReportFrame(frame, kAreaTextFrame, record);
    }
  } else if (HWND footnote = GetFootnoteEditWindow(instance)) {
    area_window = footnote;
    area = kAreaFootnote;
  }
  // The cleared point, taken from that window's client coordinates into this window's: where
  // the area's client origin stands.
  if (area >= kAreaTextFrame && area_window != nullptr && IsWindow(area_window)) {
    // For a frame whose client area starts 30 pixels right of and 12 below this window's, (0, 0)
    // becomes (30, 12).
    MapWindowPoints(area_window, window, &record->point, 1);
  }
  return area;
}

}  // namespace

LRESULT GetEditArea(HWND window, LPARAM lparam, CEditorInstance* instance) {
  auto* record = reinterpret_cast<EditAreaRecord*>(lparam);
  if (!record) return 0;
  ClearAnswer(record);
  // A -1 in either coordinate selects the caret path.
  if (record->x != -1 && record->y != -1) return AreaAtPoint(window, instance, record);
  return AreaOfCaret(window, instance, record);
}

}  // namespace qd
