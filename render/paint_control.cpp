// Painting an editor window: WM_PAINT is a paint-only pass over the update rectangle.
//
// Painting into a DC the caller gives (WM_PRINTCLIENT, WM_PRINT) comes with printing; until
// then it draws nothing.
#include "render/paint_control.h"

#include "core/editor_instance.h"
#include "layout/document_extent.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr uint32_t kStyleTransparent = 0x1;
constexpr uint32_t kStyleNoDisplay = 0x80;

// The part of the update rectangle below the end of the text gets the window colour: no line
// paints it.
void EraseBelowText(HWND window, HDC dc, const CEditorInstance* instance, const RECT& update) {
  if ((instance->style_options & kStyleTransparent) != 0) return;
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  const int32_t end = SaturateToInt32(static_cast<int64_t>(TwipsToPixels(GetTextEndY(instance), dpi, zoom)) -
                                      TwipsToPixels(instance->scroll_y, dpi, zoom));
  RECT below = update;
  if (below.top < end) below.top = end;
  if (below.top >= below.bottom) return;
  (void)window;
  FillRect(dc, &below, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
}

}  // namespace

LRESULT PaintControl(HWND window, CEditorInstance* instance, HDC dc, const RECT* /*rect*/) {
  if (dc != nullptr) return 0;
  PAINTSTRUCT paint = {};
  HDC paint_dc = BeginPaint(window, &paint);
  if (paint_dc == nullptr) return 0;
  if (instance != nullptr && (instance->style_options & kStyleNoDisplay) == 0) {
    EraseBelowText(window, paint_dc, instance, paint.rcPaint);
    RECT update = paint.rcPaint;
    (void)ReformatAndDisplay(window, paint_dc, &update, instance, kReformatPaint);
  }
  EndPaint(window, &paint);
  return 0;
}

void PaintBorder(HWND /*window*/, CEditorInstance* /*instance*/, HDC /*dc*/) {}

void DeleteSharedDrawingObject() {}

}  // namespace qd
