/*
 * Reads and changes the character format of the selection, with the fonts kept apart from the
 * other attributes. LoadSelectionFonts puts each font id of the selected runs into the window's
 * font list once and returns one index per run; when the list has been changed,
 * ApplyFontListToSelection copies it out and ApplyCharFormat walks the selection again, matching
 * runs and indexes by order alone. Selection and runs must therefore stay the same between the two
 * walks. ApplyCharFormat also marks the formats as changed, which makes the next GetMaxCharExtents
 * measure the document's fonts again instead of answering from the instance.
 */
#include "format/char_format_ops.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/message_box.h"
#include "core/window_frame.h"
#include "edit/selection.h"
#include "format/char_format_languages.h"
#include "format/font_attributes.h"
#include "format/font_list.h"
#include "format/format_change.h"
#include "format/paragraph_format_ops.h"
#include "format/style_sheet.h"
#include "layout/formatting_ic_cache.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "store/word_scanner.h"

namespace qd {
namespace {

constexpr int16_t kMixedSigned = static_cast<int16_t>(0x8000);
constexpr int16_t kMixedPositive = 0x7FFF;
constexpr int16_t kMixedNegative = static_cast<int16_t>(0x8001);
constexpr uint8_t kFieldTypeEmptyKeeper = 4;
constexpr uint16_t kViewScrollsVertically = 0x4000;
constexpr uint16_t kViewScrolls = 0x4000 | 0x8000;
constexpr uint16_t kTextAreaTooSmallMessage = 102;

bool SelectionIsEmpty(const CEditorInstance* instance) {
  return instance->anchor.block == nullptr ||
         (instance->anchor.block == instance->caret.block && instance->anchor.offset == instance->caret.offset);
}

bool IsAtParagraphStart(const CTextBlock* block, uint16_t offset) {
  if (block == nullptr) return false;
  const uint16_t p = FindParagraphAtPosInBlock(block, offset);
  const uint32_t start = p > 1 ? EndPosition(block->Paragraph(p - 1).end) : 0;
  return offset == start;
}

// The caret's paragraph holds nothing but its mark and is not its block's last.
bool CaretInEmptyParagraph(const CEditorInstance* instance) {
  const CTextBlock* block = instance->caret.block;
  if (block == nullptr || !SelectionIsEmpty(instance)) return false;
  const uint16_t p = FindParagraphAtPosInBlock(block, instance->caret.offset);
  const ParagraphEntry& entry = block->Paragraph(p);
  return p < block->paragraph_count() && entry.start == entry.end;
}

// Adds a bit for each of the two groups, 0x0F and 0x70, that is empty, so that a shared absence
// survives the AND in CombineRun and differs from mixed. 0x01 reads as 0x20001 and 0x10 as
// 0x10010; together they give 0, both groups mixed. Two runs without effects keep 0x30000.
uint32_t EffectsReadForm(uint16_t effects) {
  uint32_t word = effects;
  if ((effects & 0x0F) == 0) word |= 0x10000;
  if ((effects & 0x70) == 0) word |= 0x20000;
  return word;
}

// The first run has to be copied: the answer starts out as mixed throughout, and CombineRun does
// not lead from mixed back to a value.
void SetStartingValues(const CharRun& run, CharFormatAnswer* a) {
  a->baseline = run.baseline_shift;
  a->colors[0] = run.text_color;
  a->colors[1] = run.background_color;
  a->style = run.style;
  a->language = run.language;
  a->effects = EffectsReadForm(run.effects);
  a->spacing = run.spacing;
  a->scaling = run.width_percent;
}

// A field that has become mixed stays so, because its mark differs from the next run's value and
// is written again. Languages 0x0409 and 0x0407 give 0xFFFF, and a third run of 0x0409 does not
// change that.
void CombineRun(const CharRun& run, CharFormatAnswer* a) {
  a->baseline = CombineSigned(a->baseline, run.baseline_shift);
  a->spacing = CombineSigned(a->spacing, run.spacing);
  if (a->colors[0] != run.text_color) a->colors[0] = 0x80000000;
  if (a->colors[1] != run.background_color) a->colors[1] = 0x80000000;
  if (a->style != run.style) a->style = nullptr;
  if (a->language != run.language) a->language = 0xFFFF;
  if (a->scaling != run.width_percent) a->scaling = 0xFFFF;
  a->effects &= EffectsReadForm(run.effects);
}

// The largest overhang plus widest character and the largest height plus leading of the fonts.
ExtentsRecord MeasureFontList(const CEditorInstance* instance, const LOGFONTW* fonts, int count) {
  ExtentsRecord e{0, 0};
  HDC dc = GetFormattingIC(instance);
  for (int i = 0; i < count && dc != nullptr; ++i) {
    HFONT font = CreateScaledFont(fonts[i], 100);
    if (font == nullptr) continue;
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW tm = {};
    if (GetTextMetricsW(dc, &tm)) {
      e.x = std::max<int32_t>(e.x, tm.tmOverhang + tm.tmMaxCharWidth);
      e.y = std::max<int32_t>(e.y, tm.tmHeight + tm.tmExternalLeading);
    }
    // GDI must not delete a font that is still selected into a DC, so the old one goes back in
    // first.
    if (previous != nullptr) SelectObject(dc, previous);
    DeleteObject(font);
  }
  (void)ReleaseFormattingIC(dc);
  return e;
}

CharAttributes TypingChange(const CharChange& change) {
  CharAttributes c;
  InitCharAttributes(&c, nullptr);
  c.baseline_shift = change.baseline;
  c.text_color = change.colors[0];
  c.background_color = change.colors[1];
  c.style = change.style;
  c.language = static_cast<int16_t>(change.language);
  c.effects_change = change.effects;
  c.spacing = change.spacing;
  c.width_percent = static_cast<int16_t>(change.scaling);
  return c;
}

// A style widens its piece: a paragraph style to whole paragraphs (the closing mark
// included, so that the mark carries the style too), a character style with an empty
// selection to the word at the caret.
void WidenPieceForStyle(CEditorInstance* instance, const StyleNode& style, const SelectionIterator& it,
                        bool empty_selection, CTextBlock* block, uint16_t* from, uint16_t* to) {
  if (style.format.kind == style_kind::kParagraph) {
    if (it.first) {
      *from = static_cast<uint16_t>(block->Paragraph(FindParagraphAtPosInBlock(block, *from)).start - 1);
      instance->layout_request_bits |= kRequestFromPreviousParagraph;
    }
    if (it.last) {
      // to is exclusive, so the last character lies at to - 1: a selection that ends right behind
      // a mark does not take in the next paragraph. empty_selection has to be asked as well,
      // because from may just have moved to the paragraph's start, and to > from then holds for a
      // bare caret too.
      const uint16_t last = FindParagraphAtPosInBlock(block, *to > *from && !empty_selection ? *to - 1 : *to);
      *to = static_cast<uint16_t>(std::min<uint32_t>(block->Paragraph(last).end, block->length));
    }
    return;
  }
  if (style.format.kind != style_kind::kCharacter || !empty_selection) return;
  if (it.first) *from = static_cast<uint16_t>(FindWordStartInBlock(block, *from));
  if (it.last) *to = static_cast<uint16_t>(FindWordEndInBlock(block, *to));
}

// Not enough room for the text with the new fonts: tells the user unless told not to.
bool RefuseWhenTooLarge(HWND window, CEditorInstance* instance, HDC dc, const CharChange& change,
                        ExtentsRecord* extents, const ExtentsRecord* font_extents) {
  // Adds up the worst case: with 200 by 300 for the text and 260 by 280 for the new fonts the
  // start is 260 by 300; indents of 100 and 0 make it 360 by 300, and a baseline of -120 makes it
  // 360 by 420, since lowering takes as much room as raising.
  ExtentsRecord needed{0, 0};
  if (GetMaxCharExtents(instance, &needed, nullptr) != kOk) needed = ExtentsRecord{0, 0};
  if (font_extents != nullptr) {
    needed.x = std::max(needed.x, font_extents->x);
    needed.y = std::max(needed.y, font_extents->y);
  }
  int32_t indents[2] = {0, 0};
  GetParagraphIndentExtents(instance, indents);
  needed.x += indents[0];
  needed.y += indents[1];
  if (change.baseline != kMixedSigned) needed.y += std::abs(change.baseline);
  if (!CheckTextFitsPage(window, instance, dc, &needed, extents)) return false;
  if ((instance->behaviour_options & kBehaviourNoFitMessage) == 0) {
    ShowMessageById(window, kTextAreaTooSmallMessage, instance, 0, 0, nullptr);
  }
  return true;
}

}  // namespace

// 5 and 8 give kMixedPositive, which a following 3 keeps and a following -2 turns into
// kMixedSigned; from there nothing leads back. A 0 next to a 5 is kMixedSigned at once, as 0
// belongs to neither sign.
int16_t CombineSigned(int16_t so_far, int16_t value) {
  if (so_far == value || so_far == kMixedSigned) return so_far;
  if (so_far > 0 && value > 0) return kMixedPositive;
  if (so_far < 0 && value < 0 && so_far != kMixedSigned) return kMixedNegative;
  return kMixedSigned;
}

// first and last are 1-based run numbers, both inclusive, while from and to are 0-based offsets
// with to exclusive. The characters of the piece are thus positions from + 1 up to to: offsets 5
// and 8 look up position 6 for the first run and 8 for the last.
void GetPieceRunRange(const CTextBlock* block, uint16_t from, uint16_t to, bool at_paragraph_start,
                      bool empty_selection, uint16_t* first, uint16_t* last) {
  const CharRun* runs = block->runs.data();
  const uint16_t count = block->run_count();
  if (from != to) {
    *first = FindRunAtPos(runs, from + 1, count, 1);
    *last = FindRunAtPos(runs, to, count, 0);
    return;
  }
  uint16_t c = FindRunAtPos(runs, from, count, 0);
  // The format at a paragraph's start is its first character's, not the previous mark's.
  if (at_paragraph_start && c < count) {
    const CharRun& run = block->Run(c);
    // The run ends exactly at the caret. With start 6 and length 4 it covers positions 6 to 9, so
    // a caret at offset 9 gives 9 + 1 == 6 + 4 and moves on to the next run.
    if (run.length != 0 && from + 1 == run.start + run.length) ++c;
  }
  if (c < count && empty_selection) {
    const CharRun& run = block->Run(c);
    if (run.length == 0 && run.field_type == kFieldTypeEmptyKeeper) ++c;
  }
  *first = *last = c;
}

void GetSelectionCharFormat(const CEditorInstance* instance, uint32_t flags, CharFormatAnswer* answer) {
  *answer = CharFormatAnswer{{0x80000000, 0x80000000}, nullptr, kMixedSigned, 0xFFFF, 0, kMixedSigned, 0xFFFF};
  const bool empty = SelectionIsEmpty(instance) && (flags & kSelectionWalkDocument) == 0;
  const bool at_start = empty && IsAtParagraphStart(instance->caret.block, instance->caret.offset);
  SelectionIterator it{};
  CTextBlock* block = nullptr;
  uint16_t from = 0, to = 0;
  bool first_run = true;
  while (NextSelectionPiece(instance, &block, &from, &to, flags, &it) != 0) {
    uint16_t f = 0, l = 0;
    GetPieceRunRange(block, from, to, at_start, empty, &f, &l);
    for (uint16_t k = f; k <= l; ++k) {
      if (first_run) {
        SetStartingValues(block->Run(k), answer);
        first_run = false;
      } else {
        CombineRun(block->Run(k), answer);
      }
    }
  }
}

// Fonts are listed once, in order of first appearance, and indexes are 1-based. Runs with the ids
// 7, 3 and 7 put two fonts in the list and give the indexes 1, 2, 1; a change to the first list
// entry then reaches both outer runs.
ErrorCode LoadSelectionFonts(CEditorInstance* instance, std::vector<uint16_t>* indexes) {
  indexes->clear();
  const bool empty = SelectionIsEmpty(instance);
  const bool at_start = empty && IsAtParagraphStart(instance->caret.block, instance->caret.offset);
  const bool empty_paragraph = CaretInEmptyParagraph(instance);
  std::vector<int16_t> ids;
  SelectionIterator it{};
  CTextBlock* block = nullptr;
  uint16_t from = 0, to = 0;
  while (NextSelectionPiece(instance, &block, &from, &to, 0, &it) != 0) {
    // ApplyCharFormat widens its last piece in the same way. If only one of the two did, the
    // indexes might no longer belong to the runs they were collected from.
    if (it.last && empty_paragraph) ++to;  // take the mark's run in
    uint16_t f = 0, l = 0;
    GetPieceRunRange(block, from, to, at_start, empty, &f, &l);
    for (uint16_t k = f; k <= l; ++k) ids.push_back(block->Run(k).font_id);
  }
  std::vector<int16_t> numbered;
  for (int16_t id : ids) {
    auto found = std::find(numbered.begin(), numbered.end(), id);
    if (found == numbered.end()) {
      LOGFONTW font = {};
      if (GetFontDescription(id, &font, nullptr, nullptr) == 0) {
        (void)FontListService(instance, kFontListFree, 0, nullptr);
        indexes->clear();
        return kUnknownFontId;
      }
      if (FontListService(instance, kFontListAppend, 1, &font) == 0) {
        (void)FontListService(instance, kFontListFree, 0, nullptr);
        indexes->clear();
        return kFontListAppendFailed;
      }
      numbered.push_back(id);
      // push_back can move the storage and leave found dangling, so it is taken anew.
      found = numbered.end() - 1;
    }
    indexes->push_back(static_cast<uint16_t>(found - numbered.begin() + 1));
  }
  return kOk;
}

// The check for room comes before the first run is touched, so kTextDoesNotFit leaves the text as
// it was. An error from a later piece is different: the pieces before it keep their new format.
ErrorCode ApplyCharFormat(HWND window, CEditorInstance* instance, HDC dc, uint16_t* indexes, int count,
                          const LOGFONTW* fonts, const CharChange& change, ExtentsRecord* extents,
                          const ExtentsRecord* font_extents) {
  if (extents != nullptr && RefuseWhenTooLarge(window, instance, dc, change, extents, font_extents)) {
    return kTextDoesNotFit;
  }
  const bool empty_paragraph = change.style == nullptr && CaretInEmptyParagraph(instance);
  const bool empty_selection = SelectionIsEmpty(instance);
  const uint16_t device = instance->formatting_device;
  SelectionIterator it{};
  CTextBlock* block = nullptr;
  uint16_t from = 0, to = 0;
  int used = 0;
  while (NextSelectionPiece(instance, &block, &from, &to, 0, &it) != 0) {
    if (it.last && empty_paragraph) ++to;
    if (change.style != nullptr) WidenPieceForStyle(instance, *change.style, it, empty_selection, block, &from, &to);
    // Once the indexes run out, or without fonts, the piece gets null for both indexes and fonts
    // and takes the other attributes alone.
    uint16_t* cursor = indexes != nullptr && used < count ? indexes + used : nullptr;
    ErrorCode rc = kOk;
    if (from == to) {
      CharAttributes c = TypingChange(change);
      rc = ApplyCharFormatAtPos(block, from, cursor, cursor != nullptr ? fonts : nullptr, device, &c, kTypingPlain);
      // A bare caret uses up one index, because LoadSelectionFonts also stored one for it.
      used += 1;
      instance->behaviour_options |= kBehaviourTypingFormatSet;
    } else {
      uint16_t f = 0, l = 0;
      GetPieceRunRange(block, from, to, false, false, &f, &l);
      // Counted before the call, because ApplyRangeWithLanguage merges equal neighbours and the
      // number of runs can drop.
      const int runs = l - f + 1;
      const int available = cursor != nullptr ? std::min(runs, count - used) : 0;
      rc = ApplyRangeWithLanguage(window, instance, block, from, to, cursor, available,
                                  cursor != nullptr ? fonts : nullptr, change);
      used += runs;
    }
    if (rc != kOk) return rc;
  }
  instance->behaviour_options |= kBehaviourCharFormatsChanged;
  instance->layout_request_bits |= kRequestFromLineAbove;
  RequestLayoutAfterFormatChange(instance);
  return kOk;
}

int ApplyFontListToSelection(HWND window, CEditorInstance* instance, HDC dc, std::vector<uint16_t>* indexes,
                             const CharChange& change, ExtentsRecord* extents, ErrorCode* code) {
  std::vector<LOGFONTW> fonts;
  const bool have_indexes = indexes != nullptr && !indexes->empty();
  if (have_indexes) {
    const auto n = static_cast<int>(FontListService(instance, kFontListCount, 0, nullptr));
    fonts.resize(static_cast<size_t>(n));
    if (n == 0 || FontListService(instance, kFontListCopyOut, n, fonts.data()) == 0) fonts.clear();
  }
  // Without the copy no font is applied, but every other attribute is.
  const bool with_fonts = !fonts.empty();
  ExtentsRecord font_extents{0, 0};
  if (extents != nullptr && with_fonts) font_extents = MeasureFontList(instance, fonts.data(), static_cast<int>(fonts.size()));
  const ErrorCode rc = ApplyCharFormat(window, instance, dc, with_fonts ? indexes->data() : nullptr,
                                       with_fonts ? static_cast<int>(indexes->size()) : 0,
                                       with_fonts ? fonts.data() : nullptr, change, extents,
                                       with_fonts ? &font_extents : nullptr);
  *code = rc;
  return rc == kOk ? 2 : 0;
}

// True means that the text does not fit. Both sides are compared in one unit: twips for a view
// that scrolls, where the client area is converted, and otherwise the size of the outer window,
// where ContentSizeToWindowSize converts the need instead. Without a window or a record there is
// nothing to compare and the answer is false.
bool CheckTextFitsPage(HWND window, CEditorInstance* instance, HDC dc, const ExtentsRecord* extents,
                       ExtentsRecord* in_out) {
  if (window == nullptr || in_out == nullptr) return false;
  const bool scrolls = (instance->view_mode & kViewScrolls) != 0;
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  ExtentsRecord available{0, 0};
  if (scrolls) {
    RECT client{};
    GetClientRect(window, &client);
    available.x = PixelsToTwips(client.right - client.left, GetEffectiveDpi(dc, instance, LOGPIXELSX), zoom);
    available.y = (instance->view_mode & kViewScrollsVertically) != 0
                      ? 0x7FFFFFFF
                      : PixelsToTwips(client.bottom - client.top, GetEffectiveDpi(dc, instance, LOGPIXELSY), zoom);
  } else {
    RECT outer{};
    GetWindowRect(window, &outer);
    available = ExtentsRecord{outer.right - outer.left, outer.bottom - outer.top};
  }
  ExtentsRecord needed{0, 0};
  if (extents != nullptr) {
    needed = *extents;
  } else if (GetMaxCharExtents(instance, &needed, nullptr) != kOk) {
    needed = ExtentsRecord{0, 0};
  }
  if (!scrolls) {
    const SizePair size = ContentSizeToWindowSize(dc, instance, SizePair{needed.x, needed.y});
    needed = ExtentsRecord{size.cx, size.cy};
  }
  if (extents != nullptr) {
    // A 0 from the caller is filled with the computed size, and a smaller value lowers it: 500 by
    // 0 against a need of 800 by 300 is checked as 500 by 300.
    if (in_out->x == 0) in_out->x = needed.x;
    if (in_out->y == 0) in_out->y = needed.y;
    in_out->x = std::min(in_out->x, needed.x);
    in_out->y = std::min(in_out->y, needed.y);
  } else {
    *in_out = needed;
  }
  if (available.x >= in_out->x && available.y >= in_out->y) return false;
  // With kStyleAutoSize, a lack of room counts only when the needed size also exceeds the limits
  // the window may grow to.
  const bool auto_size_holds = (instance->style_options & kStyleAutoSize) != 0 &&
                               instance->auto_size_limits[0] >= in_out->x && instance->auto_size_limits[1] >= in_out->y;
  return !auto_size_holds;
}

// Answers from the instance unless formats changed since the last measuring. The ascent is not
// kept there, so asking for it measures again in any case.
ErrorCode GetMaxCharExtents(CEditorInstance* instance, ExtentsRecord* extents, int32_t* max_ascent) {
  if ((instance->behaviour_options & kBehaviourCharFormatsChanged) == 0 && max_ascent == nullptr) {
    *extents = ExtentsRecord{instance->max_char_width, instance->max_line_height};
    return kOk;
  }
  // Each maximum is taken on its own, so the height can join the ascent of one font with the
  // descent of another. It is an upper bound for a line and need not match an actual one.
  int32_t leading = 0, ascent = 0, descent = 0, width = 0, lowering = 0, raising = 0;
  std::vector<int16_t> seen;
  seen.reserve(10);
  HDC dc = GetFormattingIC(instance);
  int16_t last_font = 0;
  bool any = false;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (uint16_t k = 1; k <= block->run_count(); ++k) {
      const CharRun& run = block->Run(k);
      const int32_t offset = run.baseline_shift + run.script_offset;
      // Done before the font is looked at, because runs that share a font can differ in shift.
      // Offsets of 60 and -40 give raising 60 and lowering 40, and both go into the height.
      raising = std::max(raising, offset);
      lowering = std::max(lowering, -offset);
      // Neighbouring runs mostly share their font: the list of fonts seen is searched less.
      if (any && run.font_id == last_font) continue;
      any = true;
      last_font = run.font_id;
      if (std::find(seen.begin(), seen.end(), run.font_id) != seen.end()) continue;
      seen.push_back(run.font_id);
      HFONT font = GetFontHandle(run.font_id);
      if (font == nullptr || dc == nullptr) continue;
      HGDIOBJ previous = SelectObject(dc, font);
      TEXTMETRICW tm = {};
      if (GetTextMetricsW(dc, &tm)) {
        leading = std::max<int32_t>(leading, tm.tmExternalLeading);
        ascent = std::max<int32_t>(ascent, tm.tmAscent);
        descent = std::max<int32_t>(descent, tm.tmDescent);
        width = std::max<int32_t>(width, tm.tmOverhang + tm.tmAveCharWidth);
      }
      if (previous != nullptr) SelectObject(dc, previous);
    }
  }
  (void)ReleaseFormattingIC(dc);
  *extents = ExtentsRecord{width, leading + descent + lowering + raising + ascent};
  if (max_ascent != nullptr) *max_ascent = ascent;
  instance->max_char_width = extents->x;
  instance->max_line_height = extents->y;
  instance->behaviour_options &= ~kBehaviourCharFormatsChanged;
  return kOk;
}

// The answer is 0 when there is no font table or it could not take the font in. A null face leaves
// the name empty.
int16_t InternFontByName(int32_t height, int32_t weight, const WCHAR* face) {
  LOGFONTW font = {};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = PROOF_QUALITY;
  if (face != nullptr) {
    (void)CopyFaceName(font.lfFaceName, face);
    font.lfFaceName[LF_FACESIZE - 1] = 0;
  }
  CFontTable* table = ProcessFontTable();
  int16_t id = 0;
  if (table == nullptr || table->TryInternFont(font, 100, 100, &id) != kOk) return 0;
  return id;
}

// The given bits say which attributes the request speaks about. A word of 0 yields 0x27E00: no
// attribute on, but all seven of the table given, so a replay switches them off. A bit set eight
// places higher in the word leaves its attribute out.
int32_t AttributeRequestFromWord(uint16_t word) {
  static constexpr struct {
    uint16_t bit;
    int32_t given;
  } kGiven[] = {{attr::kBold, 0x400},   {attr::kItalic, 0x800},    {attr::kSingle, 0x1000}, {attr::kStrike, 0x2000},
                {attr::kDouble, 0x4000}, {attr::kWordsOnly, 0x200}, {attr::kFlag8, 0x20000}};
  int32_t request = (word & 0x7E) << 1;
  if ((word & attr::kFlag8) != 0) request |= 0x10000;
  for (const auto& g : kGiven) {
    if ((word & (g.bit << 8)) == 0) request |= g.given;
  }
  return request;
}

}  // namespace qd
