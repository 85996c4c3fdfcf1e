/*
 * Gathers what the layers of one line's painting read, from the line, the access and the instance.
 */
#include "render/line_paint_context.h"

#include "layout/layout_requests.h"
#include "qdwin/gdi.h"
#include "render/pixel_step.h"

namespace qd {

LinePaintContext MakeLinePaintContext(OutputContext out, HDC measuring_dc, const LineFormatRecord& line,
                                      TextBlockAccess* access, CEditorInstance* instance, CTextBlock* block,
                                      uint32_t target, int32_t y_offset, const SectionGeometry* geometry,
                                      HWND window) {
  LinePaintContext context{out, measuring_dc, &line, access, instance, block, target, y_offset, geometry, window,
                           instance->output_device, false, 0, 1, 1, nullptr, 0};
  context.screen_marks = target == kDrawScreen || (instance->layout_request_bits & kRequestScreenMarks) != 0;
  context.display_bits = instance->control_char_bits;
  if (instance->style_options & kStyleShowAllControlChars) context.display_bits |= kShowAllControlChars;
  // MetricsDc() reads target, out and measuring_dc, so the steps can be worked out only after the
  // initializer has filled these; until then they are 1.
  context.step_x = PixelStepOf(context.MetricsDc(), instance, LOGPIXELSX);
  context.step_y = PixelStepOf(context.MetricsDc(), instance, LOGPIXELSY);
  // Without access there is no map, and PaintLine then paints no text segments.
  context.map = access ? access->positions : nullptr;
  context.shown = ShownCount(line);
  return context;
}

}  // namespace qd
