// Reading the paragraph formats of the selection: the walk, the merge with its marks for
// mixed values, and the common line height behind the line-spacing answer.
#include "format/paragraph_format_ops.h"

#include <algorithm>
#include <cstring>

#include "core/flag_words.h"
#include "core/record_initializers.h"
#include "format/selected_paragraphs.h"
#include "format/tab_stops.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/gdi_text.h"
#include "store/font_table.h"
#include "store/paragraph_format_pool.h"

namespace qd {
namespace {

// The smallest 16-bit number, which as a raw word is bit 15 alone. The 32-bit mark below is +32768
// instead, outside the range of a 16-bit distance.
constexpr int16_t kMixed16 = static_cast<int16_t>(0x8000);
constexpr int32_t kMixedDistance = 0x8000;
constexpr uint32_t kMixedColor = 0x80000000;

uint32_t ParagraphFlagPair(const ParagraphFormat& format) {
  // The pair starts from this paragraph's flags, and the merge then combines the pairs with a
  // bitwise and.
  return MarkMixedFlags(format.flags & kParagraphRecordFlags, kParagraphRecordFlags);
}

// The line style (0x60) is a value, so it travels in the low half only.
uint32_t FramePair(const ParagraphFormat& format) {
  return MarkMixedFlags(format.frame_flags & (kFrameFlagBits | kFrameLineStyleBits), kFrameFlagBits);
}

void MergeDistance(int32_t* answer, int32_t* largest, int16_t value, bool keep_largest) {
  // Once the answer is mixed it stays mixed, since no 16-bit value equals 0x8000 as a positive
  // number.
  if (*answer != value) *answer = kMixedDistance;
  // The dialog also needs the largest value in the selection, because the answer itself no longer
  // shows any single one.
  if (keep_largest) *largest = std::max<int32_t>(*largest, value);
}

// Zero means mixed and is final. Paragraphs with 100 and 150 percent give 0 for a message but the
// mixed mark for the dialog; a percent value against an exact one gives 0 in both cases.
void MergeLineSpacing(int16_t* answer, int16_t value, bool dialog) {
  if (*answer == 0 || *answer == value) return;
  const bool same_kind = ((*answer ^ value) & kExactLineSpacing) == 0;
  *answer = dialog && same_kind ? kMixed16 : 0;
}

bool AllIndentsMixed(const ParagraphAttributes& a) {
  return a.left_indent == kMixedDistance && a.right_indent == kMixedDistance &&
         a.first_line_indent == kMixedDistance && a.space_before == kMixedDistance &&
         a.space_after == kMixedDistance;
}

// Whether a further paragraph can still change the answer that the code reads.
bool AnswerStillOpen(uint32_t code, const ParagraphFormatAnswer& answer) {
  const ParagraphAttributes& a = answer.attributes;
  switch (code) {
    case QDM_GETPARAALIGNMENT: return a.alignment != kMixed16;
    case QDM_GETLINESPACING: return a.line_spacing != 0;
    case QDM_GETINDENTS: return !AllIndentsMixed(a);
    // Merging only ever clears bits, so a pair that has reached 0 cannot change again.
    case QDM_GETPARAFLAGS: return a.paragraph_flags != 0;
    case QDM_GETPARAFRAME: return a.frame_flags != 0 || a.frame_line_width != 0 || a.frame_distance != -1;
    case QDM_GETTABS:
    case QDM_GETTABPOSITIONS:
    case QDM_GETTABTYPES:
    case QDM_GETTABSTOPS: return answer.tabs[0].type != 0;
    case QDM_GETPARACOLORS: return a.frame_line_color != kMixedColor || a.background_color != kMixedColor;
    case QDM_GETSTRUCTURELEVEL: return a.structure_level != -1;
    // Codes without an end state visit every paragraph. The dialog depends on this, as a later
    // paragraph may still raise one of the largest values.
    default: return true;
  }
}

// The formatting device's information context is not built yet: a memory DC in the layout
// mapping (twips at zoom 100 on both axes) measures the same way.
class LayoutMeasureContext {
 public:
  LayoutMeasureContext() : dc_(CreateCompatibleDC(nullptr)) {
    if (!dc_) return;
    const int dpi = GetDeviceCaps(dc_, LOGPIXELSY);
    // The mapping mode has to come first, because Windows ignores extents set in a fixed mapping
    // mode.
    SetMapMode(dc_, MM_ANISOTROPIC);
    // 1440 logical units cover as many pixels as there are in an inch, so one unit is one twip and
    // the text metrics need no conversion. The next line falls back to 96 dots per inch if the
    // device gives none.
    SetWindowExtEx(dc_, 1440, 1440, nullptr);
    SetViewportExtEx(dc_, dpi > 0 ? dpi : 96, dpi > 0 ? dpi : 96, nullptr);
  }
  ~LayoutMeasureContext() {
    if (dc_) DeleteDC(dc_);
  }
  // A copy would delete the same device context twice.
  LayoutMeasureContext(const LayoutMeasureContext&) = delete;
  LayoutMeasureContext& operator=(const LayoutMeasureContext&) = delete;

  // Font height plus external leading in twips; 0 when the font cannot be measured.
  int32_t LineHeight(int16_t font_id) const {
    CFontTable* fonts = ProcessFontTable();
    HFONT font = fonts ? fonts->GetFontHandle(font_id) : nullptr;
    if (!dc_ || !font) return 0;
    HGDIOBJ previous = SelectObject(dc_, font);
    TEXTMETRICW metrics{};
    const BOOL measured = GetTextMetricsW(dc_, &metrics);
    // The earlier font goes back at once, so the table's font is not left selected in a context
    // that is about to be deleted.
    SelectObject(dc_, previous);
    return measured ? metrics.tmHeight + metrics.tmExternalLeading : 0;
  }

 private:
  HDC dc_;
};

// Answers 1 to 4 for a common alignment and 5 for a mixed one, which keeps 0 free for failure.
LRESULT AlignmentAnswer(int16_t alignment) { return alignment == kMixed16 ? 5 : alignment + 1; }

// Each extent has to fit in 16 bits, because width and height share one return value.
LRESULT CappedExtent(LONG extent) { return std::clamp<LONG>(extent, 0, 0x7FFF); }

}  // namespace

// Gives the spacing in both units, twips in the high half and percent in the low half. With a line
// height of 276, 100 percent gives 276 and 100; exact 552 twips gives 552 and 200.
uint32_t LineSpacingAnswer(int16_t spacing, int32_t line_height) {
  const uint32_t v = static_cast<uint16_t>(spacing) & 0x7FFFu;
  // A height of 0 means unknown or differing. The unit that cannot be derived is then 0, and the
  // division below is avoided.
  const uint32_t h = line_height > 0 ? static_cast<uint32_t>(line_height) : 0;
  uint32_t twips = 0, percent = 0;
  if ((static_cast<uint16_t>(spacing) & kExactLineSpacing) != 0) {
    twips = v;
    percent = h != 0 ? v * 100 / h : 0;
  } else {
    twips = v * h / 100;
    percent = v;
  }
  // Each half is 16 bits: a very large ratio must not spill into the other half.
  return std::min<uint32_t>(twips, 0xFFFF) << 16 | std::min<uint32_t>(percent, 0xFFFF);
}

// Folds one more paragraph into an answer that must already hold the first one's values. Each
// member keeps its value while the paragraphs agree and otherwise turns into its own mark. The
// result is 0 once further paragraphs cannot alter what the code asks for.
int MergeParagraphFormat(uint32_t code, const ParagraphFormat& format, ParagraphFormatAnswer* answer) {
  ParagraphAttributes& a = answer->attributes;
  const bool dialog = code == kParagraphDialogCode;
  const int16_t alignment = static_cast<int16_t>((format.flags & kAlignmentMask) >> kAlignmentShift);
  if (a.alignment != alignment) a.alignment = kMixed16;
  MergeLineSpacing(&a.line_spacing, format.line_spacing, dialog);
  MergeDistance(&a.left_indent, &a.largest_left_indent, format.left_indent, dialog);
  MergeDistance(&a.right_indent, &a.largest_right_indent, format.right_indent, dialog);
  MergeDistance(&a.first_line_indent, &a.largest_first_line_indent, format.first_line_indent, dialog);
  MergeDistance(&a.space_before, &a.largest_space_before, format.space_before, dialog);
  MergeDistance(&a.space_after, &a.largest_space_after, format.space_after, dialog);
  a.paragraph_flags &= ParagraphFlagPair(format);
  a.frame_flags &= FramePair(format);
  // Width falls back to 0 and distance to -1, the two numbers ApplyFrame later takes as "leave as
  // it is".
  if (a.frame_line_width != format.frame_line_width) a.frame_line_width = 0;
  if (a.frame_distance != format.frame_distance) a.frame_distance = -1;
  if (a.frame_line_color != format.list_format.frame_line_color) a.frame_line_color = kMixedColor;
  if (a.background_color != format.list_format.background_color) a.background_color = kMixedColor;
  if (a.structure_level != format.structure_level) a.structure_level = -1;
  MergeTabStops(format.tabs, answer->tabs);
  return AnswerStillOpen(code, *answer) ? 1 : 0;
}

int32_t GetCommonLineHeight(const CEditorInstance* /*instance*/, const CTextBlock* block, int first_position,
                            int last_position) {
  if (block->runs.empty()) return 0;
  const uint16_t count = block->run_count();
  const uint16_t first = FindRunAtPos(block->runs.data(), first_position, count, 1);
  const uint16_t last = FindRunAtPos(block->runs.data(), last_position, count, 1);
  // One context serves all the runs, so the device context is created once for each block.
  LayoutMeasureContext context;
  int32_t common = 0;
  for (uint16_t i = first; i <= last; ++i) {
    const int32_t height = context.LineHeight(block->Run(i).font_id);
    // A single unmeasurable or different run settles the matter: heights 276, 276 and 322 give 0.
    // Since a height of 0 leaves here, 0 in common can only mean that no run has been measured
    // yet.
    if (height == 0 || (common != 0 && height != common)) return 0;
    common = height;
  }
  return common;
}

LRESULT GetSelectionParagraphFormat(CEditorInstance* instance, uint32_t code, ParagraphFormatAnswer* answer,
                                    ErrorCode* error) {
  *error = kOk;
  // The first paragraph fills the answer and later ones are merged into it. Merging it into the
  // empty answer would make almost every value look mixed.
  bool first_paragraph = true;
  bool measure_height = code == QDM_GETLINESPACING;
  int32_t common_height = -1;  // -1: no block measured yet
  ForEachSelectedParagraphRange(instance, [&](CTextBlock* block, uint16_t first, uint16_t last) {
    bool open = true;
    for (uint16_t i = first; i <= last && open; ++i) {
      ParagraphFormat format;
      if (GetParagraphFormat(static_cast<uint16_t>(block->Paragraph(i).format_id), &format) == 0) {
        *error = kErrorReadParagraphFormat;
        return false;
      }
      if (first_paragraph) {
        first_paragraph = false;
        (void)GetParagraphAttributes(&format, &answer->attributes);
        std::memcpy(answer->tabs, format.tabs, sizeof(answer->tabs));
        // The list values come from the first paragraph alone; the merge below does not touch
        // them.
        answer->list_kinds = GetListAttributes(&format, &answer->list);
      } else {
        open = MergeParagraphFormat(code, format, answer) != 0;
      }
    }
    // A mixed spacing is answered with 0, so measuring fonts for it would be wasted work.
    if (measure_height && answer->attributes.line_spacing != 0) {
      const int32_t height = GetCommonLineHeight(instance, block, block->Paragraph(first).start,
                                                 static_cast<int>(EndPosition(block->Paragraph(last).end)));
      // The first block sets the height and later ones must match it: 276 followed by 322 gives 0,
      // and the next line then ends the measuring for good.
      common_height = (common_height == -1 || common_height == height) ? height : 0;
      measure_height = common_height != 0;
    }
    return open;
  });
  if (*error != kOk) return 0;
  const ParagraphAttributes& a = answer->attributes;
  switch (code) {
    case QDM_GETPARAALIGNMENT: return AlignmentAnswer(a.alignment);
    case QDM_GETLINESPACING:
      // If no block was measured, -1 becomes 0, which LineSpacingAnswer treats as an unknown
      // height.
      return a.line_spacing == 0 ? 0 : LineSpacingAnswer(a.line_spacing, std::max(common_height, 0));
    case QDM_GETINDENTS: {
      RECT area{};
      *error = GetTextAreaRect(instance, &area, true);
      if (*error != kOk) return 0;
      // For the indents the return value is the size of the text area, width low and height high;
      // the five distances go through the buffer.
      return CappedExtent(area.right - area.left) | CappedExtent(area.bottom - area.top) << 16;
    }
    case QDM_GETPARAFRAME: return a.frame_flags;
    case QDM_GETPARAFLAGS: return a.paragraph_flags;
    case QDM_GETSTRUCTURELEVEL: return a.structure_level;
    default: return 1;
  }
}

}  // namespace qd
