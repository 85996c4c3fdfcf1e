// The object painters the painting code calls at its fixed points: objects behind the text
// before it, objects placed as characters with their line, objects in front after it.
//
// Views draw through the editor's twips mapping into the DC they are given; pages (printer,
// metafile, SVG) through the DC's own mapping (printer) or the window's output device.
// Positioned objects are walked by z-order, from the lowest value up to -1 behind the text
// and from 1 upward in front; z-order 0 is never walked.
#pragma once

#include <cstdint>

#include "objects/object_record.h"
#include "qdwin/types.h"
#include "render/output_context.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct ExportImageOptions;
struct LineFormatRecord;
struct TextBlockAccess;
struct LayoutPass;

constexpr COLORREF kNoStrikeColour = 0x80000000;

// Flags of the page painters.
constexpr uint32_t kPaintObjectFrames = 0x8;         // selection frame, outlines of drawings
constexpr uint32_t kPaintDeviceResolution = 0x100;   // frame sizes at the device's resolution
constexpr uint32_t kPaintSvgOpaqueImages = 0x200;    // image flags 0x6100 instead of 0x2100
constexpr uint32_t kPaintSvgSignatureFields = 0x400; // signature fields wrapped in SVG brackets

// Where a page painter draws. On the printer the DC is mapped in twips and an object's
// logical rectangle is (x, y - scroll) plus origin; on the export targets that rectangle goes
// through the window's output device.
struct ObjectPage {
  OutputContext out;
  uint32_t target;
  ExportImageOptions* options;
  uint32_t export_flags;
  uint32_t flags;
  POINT origin;
};

// Views. The rectangle is in document twips. origin (twips) is added to each object's
// scroll-relative place before it is mapped, extra (device units) after; the DC is in device
// units or already mapped in twips.
void PaintObjectsInRect(HWND window, CEditorInstance* instance, HDC dc, const RECT& rect, bool behind,
                        POINT origin = {}, POINT extra = {});
// Likewise for a copy of the window's content shown elsewhere (a header on its other pages):
// objects whose windows show themselves are painted too, since they show only at their own place.
void PaintObjectCopiesInRect(HWND window, CEditorInstance* instance, HDC dc, const RECT& rect, bool behind);
// The objects in the view below the last line (paint: client pixels), where no line paints.
void PaintObjectsBelowText(HWND window, CEditorInstance* instance, HDC dc, const RECT& paint);
void PaintObjectWindow(CEditorInstance* instance, HDC dc, uint16_t id, const ObjectRecord& record,
                       const POINT* origin, const POINT* extra, COLORREF strike);

// Pages. The rectangle is scroll-relative twips.
void PaintObjectsInZOrder(HWND window, CEditorInstance* instance, const ObjectPage& page, const RECT& rect,
                          bool behind);
// The positioned objects of the window that are not anchored to a paragraph.
void PaintPageObjects(HWND window, CEditorInstance* instance, const ObjectPage& page, const RECT& rect,
                      bool behind);
// The objects anchored as characters in one line (printer, metafile and SVG); the SVG
// document travels in the DC argument.
void PaintLineObjects(HDC dc, const LineFormatRecord& record, CEditorInstance* instance, CTextBlock* block,
                      TextBlockAccess* access, LayoutPass* pass, uint32_t target);
// One object at its scroll-relative rectangle in twips.
void PaintObjectToTarget(const ObjectPage& page, CEditorInstance* instance, uint16_t id, const ObjectRecord& record,
                         const RECT& rect, const RECT* clip, COLORREF strike);

// The colour of a tracked deletion over the object character at the 0-based document
// position; kNoStrikeColour when none.
COLORREF ObjectStrikeColour(const CEditorInstance* instance, int32_t position);

}  // namespace qd
