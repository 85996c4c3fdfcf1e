// Line measuring: the position map of a laid-out line.
//
// The walk fills, for the n shown characters, the drawing advances, the raw advances of the
// formatting device and the per-character flags; then tabs, text flow and justification move
// characters, and the visual order is built last. Advances come in stretches of one run, so
// a line costs one measuring call per run piece, never one per character.
#include "layout/line_measuring.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "fields/range_field_index.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "format/paragraph_format.h"
#include "layout/caps_measuring.h"
#include "layout/formatting_ic_cache.h"
#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_height.h"
#include "layout/line_position_map.h"
#include "layout/script_analysis.h"
#include "layout/tab_alignment.h"
#include "layout/text_flow.h"
#include "layout/text_measuring.h"
#include "layout/twips_mapping.h"
#include "qdwin/gdi.h"
#include "store/char_run.h"
#include "store/font_table.h"
#include "store/paragraph_entry.h"
#include "store/paragraph_format_pool.h"
#include "store/text_block.h"

namespace qd {

namespace {

constexpr int kStretchChunk = 256;  // caps stretch flags are gathered this many at a time
constexpr uint8_t kFieldCheckBox = 14;
constexpr uint8_t kUnderlineWordsOnly = 0x4;

// The state of one MeasureLine call. The three arrays point into the position buffer of the block
// access, so that buffer must not grow while a walk is in use. Each has n + 1 entries, the last
// one for the end mark.
struct MeasureWalk {
  // May be null; the drawing advances are then copies of the formatting device's.
  HDC dc;
  HDC ic;
  CEditorInstance* instance;
  const CTextBlock* block;
  const WCHAR* text;
  int first;  // offset of the first shown character
  int n;
  int32_t* advances;
  int32_t* raw;
  int32_t* flags;
  // Set by SelectRun, so it is right only for characters of the run selected last.
  int32_t direction;  // d of the current run
  int32_t paragraph_direction;
  bool justified;
  // Becomes true once any stretch has gone through script analysis and stays so for the line;
  // FitDisplayAdvances is told of it.
  bool analysed;
  const RECT* flow_rects;  // the line's exclusions, null when it has none
  int flow_rect_count;
};

// The direction follows from the character set of the run's font, not from the characters
// themselves. A font that cannot be found counts as left to right.
int32_t RunDirection(const CharRun& run) {
  CFontTable* fonts = ProcessFontTable();
  LOGFONTW font{};
  uint16_t percent = 100, width_percent = 100;
  if (!fonts || fonts->GetFontDescription(run.font_id, &font, &percent, &width_percent) == 0) return kCharLeftToRight;
  return font.lfCharSet == kCharSetHebrew || font.lfCharSet == kCharSetArabic ? kCharRightToLeft : kCharLeftToRight;
}

bool UnderlinesWordsOnly(const CharRun& run) {
  CFontTable* fonts = ProcessFontTable();
  LOGFONTW font{};
  uint16_t percent = 100, width_percent = 100;
  if (!fonts || fonts->GetFontDescription(run.font_id, &font, &percent, &width_percent) == 0) return false;
  // The option is a single bit of lfUnderline, so an ordinary underline value of 1 does not count
  // as words only.
  return (font.lfUnderline & kUnderlineWordsOnly) != 0;
}

// Without a font handle the previous font stays selected, while the direction is still updated.
// The fonts left selected here are put back by MeasureLine after the walk.
void SelectRun(MeasureWalk& w, const CharRun& run) {
  CFontTable* fonts = ProcessFontTable();
  HFONT font = fonts ? fonts->GetFontHandle(run.font_id) : nullptr;
  if (font) {
    SelectObject(w.ic, font);
    if (w.dc) SelectObject(w.dc, font);
  }
  w.direction = RunDirection(run);
}

// A stretch of characters above 31 inside one run: offsets i..end of the shown characters.
void MeasureTextStretch(MeasureWalk& w, const CharRun& run, int i, int end) {
  const int count = end - i;
  const WCHAR* text = w.text + w.first + i;
  SIZE size{};
  if (!MeasureTextRun(w.ic, text, count, run.effects, run.font_id, run.small_caps_percent, w.raw + i, nullptr,
                      &size)) {
    // Failed measuring yields zero widths, since the buffer may still hold the values of another
    // line.
    std::fill(w.raw + i, w.raw + end, 0);
  }
  if (w.dc) {
    // The flag buffer on the stack sets the chunk size: 600 characters are measured as 256, 256
    // and 88.
    for (int at = i; at < end; at += kStretchChunk) {
      const int chunk = std::min(kStretchChunk, end - at);
      uint8_t stretch_flags[kStretchChunk] = {};
      if (!MeasureCapsText(w.dc, w.text + w.first + at, chunk, run.effects, run.font_id, run.small_caps_percent,
                           w.advances + at, stretch_flags, &size)) {
        std::fill(w.advances + at, w.advances + at + chunk, 0);
      }
      for (int k = 0; k < chunk; ++k) w.flags[at + k] |= stretch_flags[k];
    }
  } else {
    std::copy(w.raw + i, w.raw + end, w.advances + i);
  }
  for (int k = i; k < end; ++k) {
    // Negative spacing may shrink a character to nothing but not below: an advance of 5 with
    // spacing -8 becomes 0, so positions never run backwards.
    w.raw[k] = std::max(0, w.raw[k] + run.spacing);
    w.advances[k] = std::max(0, w.advances[k] + run.spacing);
    w.flags[k] |= w.direction;
  }
  // Words underlined singly and right-to-left text need their own segment limits; any other
  // stretch is one segment from its first to its last character.
  if (UnderlinesWordsOnly(run) || w.direction == kCharRightToLeft) {
    MarkTextSegments(text, count, w.flags + i);
  } else {
    w.flags[i] |= kCharSegmentFirst;
    w.flags[end - 1] |= kCharSegmentLast;
  }
  // run.start counts from 1 and shown offsets from 0, hence the - 1. Only the first character of
  // the check box run is marked, even if the run is measured in several stretches.
  if (run.field_type == kFieldCheckBox && w.first + i == run.start - 1) w.flags[i] |= kCharPlaceholder;
  if (w.direction == kCharRightToLeft) {
    const int mode = w.justified ? kAnalyzeJustified : kAnalyzeDirections;
    // The call stands before the || on purpose: with the operands swapped, the analysis would be
    // skipped for every stretch after the first successful one.
    w.analysed = AnalyzeRunDirections(w.ic, text, count, w.flags + i, mode) || w.analysed;
  }
}

// Runs are numbered from 1 and the current one is carried along, so a font is selected only where
// the run changes. Each branch advances i by at least one, which guarantees that the walk ends.
void WalkShownCharacters(MeasureWalk& w, uint16_t first_run) {
  const CharRun* runs = w.block->runs.data();
  const uint16_t run_count = w.block->run_count();
  uint16_t run = first_run;
  if (run >= 1) SelectRun(w, runs[run - 1]);
  for (int i = 0; i < w.n;) {
    const int offset = w.first + i;
    const uint16_t holder = RunAtOffset(runs, run_count, run, offset);
    if (holder != run && holder >= 1) {
      run = holder;
      SelectRun(w, runs[run - 1]);
    }
    const CharRun& r = runs[run - 1];
    const WCHAR c = w.text[offset];
    if (c == 1) {
      w.advances[i] = w.raw[i] = MeasureInlineObject(w.block, offset, &r, nullptr);
      w.flags[i] |= w.direction;
      ++i;
    } else if (c == 2) {
      w.advances[i] = w.raw[i] = PlaceholderWidth(r);
      w.flags[i] |= w.direction | kCharSegmentFirst | kCharSegmentLast | kCharPlaceholder;
      ++i;
    } else if (c < 32) {
      // Control characters take no width here. A tab gets its width later from ApplyTabStops and
      // follows the paragraph's direction rather than that of its run.
      w.advances[i] = w.raw[i] = 0;
      w.flags[i] |= kCharSegmentFirst | kCharSegmentLast | (c == 9 ? w.paragraph_direction : w.direction);
      ++i;
    } else {
      // Turns the run's end into an index among the shown characters: a run starting at 11 with
      // length 20, on a line whose first shown offset is 15, ends at 10 + 20 - 15 = 15.
      const int run_end = std::min(w.n, r.start - 1 + r.length - w.first);
      int end = i + 1;
      while (end < run_end && w.text[w.first + end] > 31) ++end;
      MeasureTextStretch(w, r, i, end);
      i = end;
    }
  }
}

constexpr int kTrackedChangeList = 2;

bool HasTrackedChanges(const CEditorInstance* instance) {
  const RangeFieldList* list = instance->range_fields[kTrackedChangeList];
  return list != nullptr && list->count > 0;
}

// Tabs, text flow and justification; the record's text start and width follow.
ErrorCode PlaceMeasuredLine(MeasureWalk& w, LineFormatRecord* record) {
  const bool tabs = record->used_tab_stops != 0;
  const bool justified = (record->alignment_and_hidden & kAlignMask) == kAlignJustify;
  const bool flow = (record->flags & kLineTextFlow) != 0;
  // A line without tabs, justification or text flow keeps the start and width already in the
  // record.
  if (!tabs && !justified && !flow) return kOk;
  ParagraphFormat format;
  LineIndentBounds bounds{};
  const ErrorCode rc = GetLineIndentBounds(w.block->paragraphs.data(), w.block->paragraph_count(), record, nullptr,
                                           &format, &bounds);
  if (rc != kOk) return rc;
  const WCHAR* text = w.text + w.first;
  const bool rtl = (format.flags & kParagraphRightToLeft) != 0;
  // Summed afresh because FitDisplayAdvances may have changed the advances since they were
  // measured.
  int32_t width = 0;
  for (int i = 0; i < w.n; ++i) width += w.advances[i];
  // Tabs come first: the width they produce is what justification has to fill up. Flow and
  // justification exclude each other, and flow wins because it aligns its stretches itself.
  if (tabs) {
    width = ApplyTabStops(format.tabs, text, w.n, record->unaligned_text_start, w.advances, w.flags,
                          record->used_tab_stops, record->text_area_left, bounds.tab_right, rtl);
  }
  if (flow) {
    int32_t start_x = record->unaligned_text_start;
    width = FlowTextAroundRects(text, w.flow_rects, w.flow_rect_count, w.n, w.advances, w.flags, &start_x,
                                bounds.just_right);
    uint16_t alignment = format.flags & kAlignMask;
    // In a right-to-left paragraph left and right change places, because the flow is worked out
    // from the left and mirrored afterwards.
    if (rtl && alignment == kAlignRight) alignment = kAlignLeft;
    else if (rtl && alignment == kAlignLeft) alignment = kAlignRight;
    if (alignment != kAlignLeft) {
      width = AlignFlowStretches(text, w.n, w.advances, w.flags, &start_x, bounds.just_right, alignment,
                                 format.flags, w.flow_rects, w.flow_rect_count);
    }
    // Mirrors the start within the line. With the unaligned start at 100, the right bound at 500,
    // a width of 150 and start_x at 120, the text begins at 330 and ends at 480, 20 short of the
    // right bound, as it was 20 from the left.
    record->text_start = rtl ? record->unaligned_text_start + bounds.just_right - width - start_x : start_x;
  } else if (justified) {
    // 0 stands for a line that ends with the text, where there is no character to read.
    const WCHAR end_char = record->line_end < w.block->length ? w.text[record->line_end] : 0;
    width = JustifyLine(bounds.just_right - record->text_start, width, text, w.n, end_char, w.advances, w.flags,
                        format.flags);
  }
  record->text_width = width;
  return kOk;
}

}  // namespace

// Takes its values from the record if there is one, otherwise from the stored line. With neither,
// the paragraph number is 0 and the error return comes before `line` would be read.
ErrorCode GetLineIndentBounds(const ParagraphEntry* paragraphs, uint16_t paragraph_count,
                              const LineFormatRecord* record, const LineEntry* line, ParagraphFormat* format,
                              LineIndentBounds* bounds) {
  const uint16_t paragraph = record ? record->paragraph : line ? line->paragraph : 0;
  if (paragraph == 0 || paragraph > paragraph_count) return kErrorParagraphFormatMissing;
  if (!GetParagraphFormat(static_cast<uint16_t>(paragraphs[paragraph - 1].format_id), format)) {
    return kErrorParagraphFormatMissing;
  }
  const int32_t area_left = record ? record->text_area_left : line->text_area_left;
  const int32_t area_right = record ? record->text_area_right : line->text_area_right;
  const int32_t unaligned = record ? record->unaligned_text_start : line->unaligned_text_start;
  const int32_t r = (format->frame_flags & kFrameRight) ? FrameSpace(*format) : 0;
  const int32_t right = area_right - r - format->right_indent;
  bounds->tab_left = unaligned;
  bounds->tab_right = right;
  // The paragraph's own right side lies on the left here, so the indents swap ends. For an area of
  // 0 to 600, an unaligned start of 40, a right indent of 20 and no frame, justification runs from
  // 20 to 560; left to right it would be 40 to 580.
  if (format->flags & kParagraphRightToLeft) {
    bounds->just_left = area_left + r + format->right_indent;
    bounds->just_right = area_right - (unaligned - area_left);
  } else {
    bounds->just_left = unaligned;
    bounds->just_right = right;
  }
  return kOk;
}

void MarkTrackedChangeBoundaries(const CEditorInstance* instance, const CTextBlock* block, int32_t* flags, int n,
                                 const WCHAR* /*text*/, int line_start) {
  RangeFieldList* list = instance->range_fields[kTrackedChangeList];
  if (list == nullptr || list->entries == nullptr || n <= 0) return;
  // Marks the list as in use while its entries are read through a plain pointer. Every way out
  // below this line must reach the matching decrement.
  ++list->in_use;
  const int32_t first = GetBlockStartPos(instance, block) + line_start;
  // The list is in start order: nothing behind the line's end can reach into it.
  const RangeFieldEntry* entries = list->entries;
  const int count = list->count;
  for (int i = FirstRangeFieldReaching(*list, first); i < count && entries[i].start < first + n; ++i) {
    // Changes that end before the line are passed over in a tight loop (most of a long list).
    while (i + 1 < count && entries[i].end <= first && entries[i + 1].start < first + n) ++i;
    const RangeFieldEntry& change = entries[i];
    // The end is exclusive, so a change ending exactly at the line's start does not touch it; an
    // empty change has nothing to mark.
    if (change.end <= first || change.end <= change.start) continue;
    if ((change.flags & kRangeFieldHidden) != 0 || (GetRangeFieldDisplayFlags(*list, change) & 7) == 0) continue;
    // The change is clipped to the line. For a line at 100 with 20 characters and a change from 95
    // to 108, a is 0 and b is 7.
    const int a = std::max(change.start - first, 0);
    const int b = std::min(change.end - first, n) - 1;
    flags[a] |= kCharSegmentFirst;
    flags[b] |= kCharSegmentLast;
    // The neighbours are closed and opened too, so that no segment runs across the edge of a
    // change.
    if (a > 0) flags[a - 1] |= kCharSegmentLast;
    if (b + 1 < n) flags[b + 1] |= kCharSegmentFirst;
  }
  --list->in_use;
}

// Runs in a fixed order: make room, measure the runs, restore the devices, mark tracked changes,
// fit the drawing widths, place the line, build the visual order. Each later step reads what the
// earlier ones left in the map.
ErrorCode MeasureLine(HDC display_dc, HDC ic, LineFormatRecord* record, CEditorInstance* instance, CTextBlock* block,
                      TextBlockAccess* access) {
  const int first = record->first_shown;
  const int n = std::max(0, record->end_of_shown - record->first_shown);
  // One entry more than the shown characters is needed for the end mark. Pointer and capacity are
  // tested again after growing instead of being taken for granted.
  if (access->position_capacity < n + 1 || !access->positions) {
    if (GrowPositionBuffer(access, n) != kOk) return kErrorPositionBufferGrow;
    if (!access->positions) return kErrorPositionBufferRelock;
    if (access->position_capacity < n + 1) return kErrorPositionBufferGrow;
  }
  // A formatting context is borrowed only if the caller gave none, and only that one is released.
  // There must be no return between here and the release.
  HDC borrowed = ic ? nullptr : GetFormattingIC(instance);
  if (!ic) ic = borrowed;
  int32_t* map = access->positions;
  // The walk adds its flags with |=, so flags left from an earlier line would otherwise mix in.
  std::fill(CharFlags(map, n), CharFlags(map, n) + n + 1, 0);

  MappingState saved_mapping{};
  if (display_dc) {
    SaveMapping(display_dc, &saved_mapping);
    (void)SetTwipsMapping(display_dc, 0, 100, 2, instance);
  }
  HGDIOBJ old_ic_font = GetCurrentObject(ic, OBJ_FONT);
  HGDIOBJ old_dc_font = display_dc ? GetCurrentObject(display_dc, OBJ_FONT) : nullptr;

  ParagraphFormat format;
  InitDefaultParagraphFormat(&format, false);
  if (record->paragraph >= 1 && record->paragraph <= block->paragraph_count()) {
    (void)GetParagraphFormat(static_cast<uint16_t>(block->Paragraph(record->paragraph).format_id), &format);
  }
  MeasureWalk walk{};
  walk.dc = display_dc;
  walk.ic = ic;
  walk.instance = instance;
  walk.block = block;
  walk.text = access->text;
  walk.first = first;
  walk.n = n;
  walk.advances = LogicalAdvances(map, n);
  walk.raw = RawAdvances(map, n);
  walk.flags = CharFlags(map, n);
  walk.direction = kCharLeftToRight;
  walk.paragraph_direction = (format.flags & kParagraphRightToLeft) ? kCharRightToLeft : kCharLeftToRight;
  walk.justified = (record->alignment_and_hidden & kAlignMask) == kAlignJustify;
  walk.flow_rects = access->flow_rects ? static_cast<const RECT*>(access->flow_rects) : nullptr;
  walk.flow_rect_count = walk.flow_rects ? access->flow_rect_count : 0;
  // The record's first run is only the place to start the search; the shown text may begin in a
  // later one.
  const uint16_t first_run = RunAtOffset(block->runs.data(), block->run_count(), record->first_run, first);
  WalkShownCharacters(walk, first_run);
  walk.advances[n] = record->end_mark_width;
  walk.raw[n] = record->end_mark_width;
  walk.flags[n] = walk.paragraph_direction;

  if (old_ic_font) SelectObject(ic, old_ic_font);
  if (display_dc && old_dc_font) SelectObject(display_dc, old_dc_font);
  if (display_dc) RestoreMapping(display_dc, saved_mapping);
  if (HasTrackedChanges(instance) && n > 0) {
    MarkTrackedChangeBoundaries(instance, block, walk.flags, n, access->text + first, first);
  }
  if (display_dc && n > 0) {
    int64_t display = 0;
    for (int i = 0; i < n; ++i) display += walk.advances[i];
    int32_t formatted = record->measured_width;
    // The measured width includes the optional hyphen, but the n characters do not. A width of
    // 1000 with a hyphen of 60 leaves 940 for them; if their drawing advances sum to 930, the
    // fitting gets 10 to distribute.
    if (record->flags & kLineOptionalHyphen) formatted -= record->end_mark_width;
    const int dpi = GetEffectiveDpi(display_dc, instance, LOGPIXELSX);
    FitDisplayAdvances(static_cast<int32_t>(formatted - display), n, walk.advances, walk.raw, walk.flags, dpi,
                       instance->zoom, walk.analysed);
  }
  const ErrorCode rc = PlaceMeasuredLine(walk, record);
  if (borrowed) ReleaseFormattingIC(borrowed);
  // Checked only after the release, so that a failure does not keep the borrowed context. The
  // visual order is not built in that case.
  if (rc != kOk) return rc;
  BuildVisualOrder(map, n);
  return kOk;
}

}  // namespace qd
