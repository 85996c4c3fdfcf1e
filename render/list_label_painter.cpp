/*
 * Turns a paragraph's list label into one text segment and hands it to the segment painter.
 * PaintListLabel resolves the line's paragraph and its format, then takes the bullet path, which
 * interns a font for its single character, or the number path, which builds the label text and
 * measures it. Both select a font into the measuring DC just for the measurement, and both get
 * position, baseline and colours from LabelSegment. A label that cannot be resolved or measured is
 * left unpainted without an error; a failed buffer allocation is reported.
 */
#include "render/list_label_painter.h"

#include <memory>
#include <new>
#include <string>

#include "core/errors.h"
#include "format/char_format_ops.h"
#include "format/list_labels.h"
#include "format/paragraph_format.h"
#include "layout/line_entry.h"
#include "qdwin/gdi.h"
#include "render/control_marks.h"
#include "render/text_segment.h"
#include "store/font_table.h"
#include "store/paragraph_format_pool.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint16_t kListBullet = 2;

// The segment refers to the caller's text and advances, so both buffers must stay alive until
// PaintTextSegment has returned.
TextSegment LabelSegment(const LinePaintContext& context, const CharRun& run, const WCHAR* text, int count,
                         const int32_t* advances, int32_t width) {
  const LineFormatRecord& line = *context.line;
  TextSegment segment{};
  const bool right_to_left = (line.flags & kLineRightToLeft) != 0;
  // With an indent start of 1000 and a label 300 wide, a right-to-left label spans 700 to 1000. A
  // left-to-right one spans 1000 to the text start, whatever its own width.
  segment.start_x = right_to_left ? line.indent_start - width : line.indent_start;
  segment.end_x = right_to_left ? line.indent_start : line.text_start;
  segment.count = count;
  segment.display = text;
  segment.document = text;
  segment.advances = advances;
  segment.baseline_offset = line.ascent - run.baseline_shift - run.script_offset;
  segment.text_colour = run.text_color;
  segment.background_colour = run.background_color;
  segment.highlight_colour = kNoHighlight;
  segment.highlight_alpha = kDefaultHighlightAlpha;
  segment.font_id = run.font_id;
  segment.flags = kSegmentListLabel;
  segment.size_percent = 100;
  return segment;
}

void PaintBullet(const LinePaintContext& context, const CharRun& run, const ListLevelFormat& level) {
  LOGFONTW run_font{};
  uint16_t size_percent = 100, width_percent = 100;
  (void)GetFontDescription(run.font_id, &run_font, &size_percent, &width_percent);
  // A bullet size of -1 means the bullet has none of its own and takes the height of the run's
  // font.
  const int32_t height = level.bullet_size == -1 ? run_font.lfHeight : level.bullet_size;
  // The extra zeroed element ends the name even when the stored one fills all kListFontLength
  // characters.
  WCHAR face[kListFontLength + 1] = {};
  for (int i = 0; i < kListFontLength && level.bullet_font[i]; ++i) face[i] = level.bullet_font[i];
  const int16_t font = InternFontByName(height, run_font.lfWeight, face);
  if (font == 0) return;
  const WCHAR bullet = level.bullet_char;
  HGDIOBJ old = SelectObject(context.measuring_dc, GetFontHandle(font));
  int32_t width = MeasureCharWidth(context.measuring_dc, bullet);
  if (old) SelectObject(context.measuring_dc, old);
  int32_t advances[2] = {width, 0};
  TextSegment segment = LabelSegment(context, run, &bullet, 1, advances, width);
  // LabelSegment filled in the run's font; the bullet must be painted with the font it was
  // measured in.
  segment.font_id = font;
  PaintTextSegment(context, segment);
  // Released after painting, because the segment names the font by this id.
  if (CFontTable* table = ProcessFontTable()) (void)table->TryRelease(font, false);
}

void PaintNumber(const LinePaintContext& context, const CharRun& run, const ParagraphFormat& format,
                 const ParagraphEntry& entry) {
  std::u16string text;
  GetListNumberText(ListParagraph{context.block, context.line->paragraph}, entry.list_number, format, &text);
  const int length = static_cast<int>(text.size());
  if (length == 0) return;
  // Room for a whole position map of the label, as measuring lays one out.
  std::unique_ptr<int32_t[]> map(new (std::nothrow) int32_t[static_cast<size_t>(length) * 5 + 5]());
  if (!map) {
    ReportError(context.window, kErrorListLabelBuffer);
    return;
  }
  HGDIOBJ old = SelectObject(context.measuring_dc, GetFontHandle(run.font_id));
  SIZE size{};
  int fit = 0;
  const BOOL measured =
      GetTextExtentExPointW(context.measuring_dc, text.data(), length, 0, &fit, map.get() + length + 1, &size);
  if (old) SelectObject(context.measuring_dc, old);
  if (!measured) return;
  const int32_t* extents = map.get() + length + 1;
  // Extents are running totals from the label's start, advances their differences: 100, 180, 230
  // become 100, 80, 50.
  for (int i = 0; i < length; ++i) map[i] = extents[i] - (i > 0 ? extents[i - 1] : 0);
  // The map is five blocks of length + 1 entries. For 3 characters that is 20 entries: advances
  // from 0, extents from 4, flags from 16.
  int32_t* flags = map.get() + 4 * (length + 1);
  for (int i = 0; i < length; ++i) flags[i] = 1;  // left to right
  PaintTextSegment(context, LabelSegment(context, run, text.data(), length, map.get(), size.cx));
}

}  // namespace

void PaintListLabel(const LinePaintContext& context, const CharRun& run) {
  const LineFormatRecord& line = *context.line;
  // Paragraph numbers are 1-based; 0 or a number past the block's count has no entry to look up.
  if (line.paragraph == 0 || line.paragraph > context.block->paragraph_count()) return;
  const ParagraphEntry& entry = context.block->Paragraph(line.paragraph);
  ParagraphFormat format{};
  if (!GetParagraphFormat(static_cast<uint16_t>(entry.format_id), &format)) return;
  if (format.list_type == kListBullet) {
    PaintBullet(context, run, format.list_format);
  } else {
    PaintNumber(context, run, format, entry);
  }
}

}  // namespace qd
