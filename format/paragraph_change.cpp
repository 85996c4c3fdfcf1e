// Changing the paragraph formats of the selection: one value applied to a copy of each
// format, the copy interned and swapped in. Values that would push text out of the text area
// are refused silently; a failure puts back every paragraph already changed.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/flag_words.h"
#include "core/record_initializers.h"
#include "format/paragraph_format_ops.h"
#include "format/selected_paragraphs.h"
#include "format/tab_stops.h"
#include "qd34.h"
#include "store/paragraph_format_pool.h"

namespace qd {
namespace {

// This mark lies one above the largest 16-bit value, so no distance stored in a format can equal
// it. The same number marks a mixed distance in a merged answer, so a merged record can be applied
// again without touching the distances on which the paragraphs differ.
constexpr int32_t kNotSetDistance = 0x8000;
constexpr uint32_t kNotSetColor = 0x80000000;
constexpr int16_t kMaxExactSpacing = 32000;
constexpr int16_t kMinExactSpacing = 20;
constexpr int16_t kMaxPercentSpacing = 10000;

uint16_t Alignment(const ParagraphFormat& f) { return static_cast<uint16_t>((f.flags & kAlignmentMask) >> kAlignmentShift); }
void SetAlignment(ParagraphFormat* f, uint32_t alignment) {
  // The old alignment bits are cleared before the new ones go in. Alignment 2 becomes 2 << 14 =
  // 0x8000, and the & 3 keeps a larger number from shifting beyond the two bits.
  f->flags = static_cast<uint16_t>((f->flags & ~kAlignmentMask) | ((alignment & 3) << kAlignmentShift));
}

// The pair only ever reaches the flag bits: alignment is not a flag.
void ApplyFlagPair(ParagraphFormat* f, uint32_t pair, uint16_t mask) {
  // The mask is applied to both halves of the pair, so a flag outside it can be neither set nor
  // cleared by the change.
  const uint32_t masked = (pair & mask) | (pair & (static_cast<uint32_t>(mask) << 16));
  const uint16_t flags = ApplyFlagChange(f->flags & kParagraphFlagBits, masked);
  f->flags = static_cast<uint16_t>((f->flags & kAlignmentMask) | (flags & kParagraphFlagBits));
}

void ApplyDirection(ParagraphFormat* f, uint32_t pair) {
  // The flags are noted before the change, because the mirror below depends on whether the
  // direction bit really flips, not on whether it was sent.
  const uint16_t before = f->flags & kParagraphFlagBits;
  ApplyFlagPair(f, pair, kParagraphFlagBits);
  // Only a change of direction mirrors: another flag sent along must not flip the alignment.
  if (((before ^ f->flags) & kParagraphRightToLeft) == 0) return;
  const uint16_t alignment = Alignment(*f);
  // The exclusive or swaps left (0) and right (1). Centred (2) and justified (3) look the same in
  // both directions and stay.
  if (alignment <= 1) SetAlignment(f, alignment ^ 1);
  MirrorTabTypes(f->tabs);
}

void ApplyFrame(ParagraphFormat* f, uint32_t pair, int16_t width, int16_t distance) {
  // The line style is a value, not a flag, so style bits of zero in the pair mean "keep the
  // present style" and cannot be used to clear it.
  const uint16_t style = (pair & kFrameLineStyleBits) != 0 ? (pair & kFrameLineStyleBits) : (f->frame_flags & kFrameLineStyleBits);
  f->frame_flags = static_cast<uint16_t>((ApplyFlagChange(f->frame_flags, pair) & kFrameFlagBits) | style);
  // Width 0 and distance -1 are the marks a merge leaves for mixed values. Skipping them lets
  // every paragraph keep its own.
  if (width != 0) f->frame_line_width = width;
  if (distance != -1) f->frame_distance = distance;
}

void ApplyColors(ParagraphFormat* f, uint32_t frame_line, uint32_t background) {
  if (frame_line != kNotSetColor) f->list_format.frame_line_color = frame_line;
  if (background != kNotSetColor) f->list_format.background_color = background;
}

// Levels outside 0..10 are refused: layout indexes its outline tables with them.
void ApplyStructureLevel(ParagraphFormat* f, int32_t level) {
  if (level >= 0 && level <= kMaxStructureLevel) f->structure_level = static_cast<uint8_t>(level);
}

// Bit 15 selects the unit, so the two ranges are clamped apart. Exact spacing of 5 twips becomes
// 20 and comes back as 0x8014; 20000 percent becomes 10000. Bit 15 is also the sign bit, so a
// negative number takes the exact branch and never reaches the percent clamp.
int16_t ClampLineSpacing(int16_t spacing) {
  const uint16_t raw = static_cast<uint16_t>(spacing);
  if ((raw & kExactLineSpacing) != 0) {
    const int16_t twips = std::clamp<int16_t>(static_cast<int16_t>(raw & 0x7FFF), kMinExactSpacing, kMaxExactSpacing);
    return static_cast<int16_t>(twips | kExactLineSpacing);
  }
  return std::clamp<int16_t>(spacing, 1, kMaxPercentSpacing);
}

// A negative value keeps the current one only where negatives have no meaning. The first line
// indent passes false, since a negative one is a hanging indent.
int32_t ValueOr(int32_t value, int32_t current, bool negative_keeps) {
  if (value == kNotSetDistance || (negative_keeps && value < 0)) return current;
  return value;
}

void ApplyIndents(ParagraphFormat* f, const ParagraphAttributes& r, const RECT& area) {
  // An empty rectangle means there is no area to check against, so the indents and distances all
  // stay as they are.
  if (area.right <= area.left || area.bottom <= area.top) return;
  // The checks run on the values the paragraph would end up with, the kept ones included. One
  // message can therefore be refused for one paragraph of the selection and accepted for the next.
  const int32_t left = ValueOr(r.left_indent, f->left_indent, true);
  const int32_t right = ValueOr(r.right_indent, f->right_indent, true);
  const int32_t first = ValueOr(r.first_line_indent, f->first_line_indent, false);
  const int32_t before = ValueOr(r.space_before, f->space_before, true);
  const int32_t after = ValueOr(r.space_after, f->space_after, true);
  // A hanging first line may not start left of the text area: left 500 with first -700 gives -200,
  // and all five values are dropped together.
  if (left + first < 0) return;
  // Some width must remain for text. In an area 9000 wide, left 4000, right 4000 and first 1000
  // add up to 9000 and are refused. A hanging indent counts as 0 here because it takes no width
  // from the other lines.
  if (left + right + std::max(first, 0) >= area.right - area.left) return;
  if (before >= area.bottom - area.top) return;
  // The format stores 16 bits. Without the clamp, 40000 would wrap to a negative number; with it,
  // 32767 is stored.
  const auto cap = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -0x7FFF, 0x7FFF)); };
  f->left_indent = cap(left);
  f->right_indent = cap(right);
  f->first_line_indent = cap(first);
  f->space_before = cap(before);
  f->space_after = cap(after);
}

void ApplyRecord(ParagraphFormat* f, const ParagraphAttributes& r, const RECT* area) {
  // The mark for mixed alignment is negative, so it fails this test and each paragraph keeps its
  // alignment.
  if (r.alignment >= 0 && r.alignment <= 3) SetAlignment(f, static_cast<uint32_t>(r.alignment));
  ApplyFlagPair(f, r.paragraph_flags, kParagraphRecordFlags);
  // The caller's area wins; without one, the record's own text_area is used, as it is for a record
  // from the host or the paragraph dialog.
  ApplyIndents(f, r, area ? *area : r.text_area);
  // A host record may carry any 16 bits: keep the spacing in the ranges layout can handle.
  if (r.line_spacing != 0) f->line_spacing = ClampLineSpacing(r.line_spacing);
  if ((static_cast<uint16_t>(f->line_spacing) & kExactLineSpacing) == 0) f->flags &= ~kParagraphExactSpacing;
  ApplyFrame(f, r.frame_flags, r.frame_line_width, r.frame_distance);
  ApplyColors(f, r.frame_line_color, r.background_color);
  ApplyStructureLevel(f, r.structure_level);
}

// The leftmost point of the paragraph's text: left 500 with first -300 gives 200, while a positive
// first line indent leaves it at the left indent.
int32_t TextStart(const ParagraphFormat& f) { return f.left_indent + std::min<int32_t>(f.first_line_indent, 0); }

bool IsPositionedStop(const TabStop& stop) {
  return stop.type != 0 && stop.type != kTabRightMost && stop.position != kEmptyTabPosition;
}

// Finds the nearest stop or neighbour start to the right of n. With stops every 1134, n = 1134 and
// a neighbour at 1500, the answer is 1500. With no candidate it returns n itself, which the caller
// reads as "do not move".
int32_t NextIndentTarget(const ParagraphFormat& f, int32_t n, const int32_t neighbours[2]) {
  int32_t target = INT32_MAX;
  for (const TabStop& stop : f.tabs) {
    if (IsPositionedStop(stop) && stop.position > n) target = std::min<int32_t>(target, stop.position);
  }
  for (int i = 0; i < 2; ++i) {
    if (neighbours[i] > n) target = std::min(target, neighbours[i]);
  }
  return target == INT32_MAX ? n : target;
}

// Relies on the stops being ascending with the unused ones last. For n = 2000 and stops at 1134
// and 2268, the stop before n is 1134; a neighbour at 1500 is nearer and wins. With no stop before
// n the target starts at 0, the edge of the text area.
int32_t PreviousIndentTarget(const ParagraphFormat& f, int32_t n, const int32_t neighbours[2]) {
  int count = 0;
  while (count < kTabStopCount && IsPositionedStop(f.tabs[count])) ++count;
  int at = 0;
  while (at < count && f.tabs[at].position < n) ++at;
  int32_t target = at == 0 ? 0 : f.tabs[at - 1].position;
  for (int i = 0; i < 2; ++i) {
    if (neighbours[i] >= 0 && neighbours[i] < n && neighbours[i] > target) target = neighbours[i];
  }
  return target;
}

void ApplyLeftIndentStep(ParagraphFormat* f, uint32_t direction, const int32_t neighbours[2], const RECT* area) {
  const int32_t n = TextStart(*f);
  const int32_t target = direction == 0 ? NextIndentTarget(*f, n, neighbours) : PreviousIndentTarget(*f, n, neighbours);
  if (target == n) return;
  // The target is where the text should start, so a hanging indent is added back: target 1134 with
  // first -300 needs a left indent of 1434.
  const int32_t left = target - std::min<int32_t>(f->first_line_indent, 0);
  // Without an area the width is 0, which indents of zero or more always reach, so the step is
  // then refused.
  const int32_t width = area ? area->right - area->left : 0;
  if (left < 0 || left + std::max<int32_t>(f->first_line_indent, 0) + f->right_indent >= width) return;
  f->left_indent = static_cast<int16_t>(std::min(left, 0x7FFF));
}

// One undo step of the walk. It holds the old id, whose pool reference is not given up until the
// whole change has succeeded.
struct ChangedParagraph {
  CTextBlock* block;
  uint16_t index;
  int16_t old_id;
};

// Puts the old ids back and gives the new references up: the walk changes all or nothing.
void RollBack(const std::vector<ChangedParagraph>& changed) {
  // Walking backwards means that the oldest id would win if a paragraph were ever recorded twice.
  for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
    ParagraphEntry& entry = it->block->Paragraph(it->index);
    (void)ReleaseParagraphFormat(static_cast<uint16_t>(entry.format_id));
    entry.format_id = it->old_id;
  }
}

}  // namespace

// Callers fill in only the members their message carries, so everything else must start as a value
// that the apply functions skip.
void InitParagraphChange(ParagraphChange* change) {
  std::memset(static_cast<void*>(change), 0, sizeof(*change));
  (void)GetParagraphAttributes(nullptr, &change->record);
  // Zero would be a real start position, at the edge of the text area, so "no neighbour" needs a
  // negative number.
  change->neighbour_starts[0] = -1;
  change->neighbour_starts[1] = -1;
}

// The value is applied to a copy, and the caller's format is written only when the copy differs.
int ApplyParagraphValue(const CEditorInstance* /*instance*/, uint32_t code, const ParagraphChange& change,
                        const RECT* text_area, ParagraphFormat* format) {
  ParagraphFormat copy;
  std::memcpy(&copy, format, sizeof(copy));
  switch (code) {
    case QDM_SETPARAALIGNMENT: SetAlignment(&copy, change.word); break;
    case QDM_SETPARAFLAGS: ApplyFlagPair(&copy, change.word, kParagraphFlagBits); break;
    case QDM_SETPARADIRECTION: ApplyDirection(&copy, change.word); break;
    case QDM_SETTABPOSITIONS:
      // Only the positions are replaced; types and leaders stay. The next case does the reverse.
      for (int i = 0; i < kTabStopCount; ++i) copy.tabs[i].position = static_cast<int16_t>(change.integers[i]);
      break;
    case QDM_SETTABTYPES:
      for (int i = 0; i < kTabStopCount; ++i) copy.tabs[i].type = static_cast<uint8_t>(change.integers[i]);
      break;
    case QDM_SETTABS:
    case QDM_SETTABSTOPS:
    // These sets were normalised when the message or dialog was read, so they can replace the
    // whole array.
    case QDM_TABSDIALOG: std::memcpy(copy.tabs, change.tabs, sizeof(copy.tabs)); break;
    case QDM_SETPARAFRAME:
      ApplyFrame(&copy, change.record.frame_flags, change.record.frame_line_width, change.record.frame_distance);
      break;
    case QDM_SETPARACOLORS: ApplyColors(&copy, change.record.frame_line_color, change.record.background_color); break;
    case QDM_SETSTRUCTURELEVEL: ApplyStructureLevel(&copy, static_cast<int32_t>(change.word)); break;
    case QDM_SETPARAFORMAT:
    case QDM_PARAGRAPHDIALOG:
    case QDM_SETLINESPACING:
    case QDM_SETINDENTS: ApplyRecord(&copy, change.record, text_area); break;
    case QDM_SETLEFTINDENT: ApplyLeftIndentStep(&copy, change.word, change.neighbour_starts, text_area); break;
    default: return kValueUnchanged;
  }
  // The record is packed and has no padding, so a byte compare is exact. An unchanged format costs
  // no pool entry and does not count as a change.
  if (std::memcmp(&copy, format, sizeof(copy)) == 0) return kValueUnchanged;
  std::memcpy(format, &copy, sizeof(copy));
  return kValueChanged;
}

// The answer has an error code in the high half, or in the low half 1 for nothing changed and 2
// for changed.
uint32_t ApplyParagraphChange(CEditorInstance* instance, uint32_t code, const ParagraphChange& change,
                              const RECT* text_area) {
  std::vector<ChangedParagraph> changed;
  ErrorCode error = kOk;
  bool renumber = false;
  ForEachSelectedParagraphRange(instance, [&](CTextBlock* block, uint16_t first, uint16_t last) {
    for (uint16_t i = first; i <= last; ++i) {
      ParagraphEntry& entry = block->Paragraph(i);
      ParagraphFormat format;
      if (GetParagraphFormat(static_cast<uint16_t>(entry.format_id), &format) == 0) {
        error = kErrorChangeParagraphFormat;
        return false;
      }
      const int result = ApplyParagraphValue(instance, code, change, text_area, &format);
      if (result == kValueUnchanged) continue;
      const uint32_t interned = InternParagraphFormat(&format, 0);
      if ((interned & 0xFFFF) == 0) {
        error = static_cast<ErrorCode>(interned >> 16);
        return false;
      }
      // The old id must be saved before the next line overwrites it, or neither a rollback nor the
      // final release could find it.
      changed.push_back(ChangedParagraph{block, i, entry.format_id});
      entry.format_id = static_cast<int16_t>(interned);
      renumber = renumber || result == kValueChangedRenumber;
    }
    return true;
  });
  if (error != kOk) {
    RollBack(changed);
    return static_cast<uint32_t>(error) << 16;
  }
  // From here nothing can fail, so the references to the old formats can go. Releasing them inside
  // the loop would leave RollBack with ids it no longer holds.
  for (const ChangedParagraph& c : changed) (void)ReleaseParagraphFormat(static_cast<uint16_t>(c.old_id));
  if (renumber) instance->layout_request_bits |= kLayoutRenumberLists;
  instance->layout_request_bits |= kLayoutParagraphFormats;
  return changed.empty() ? 1 : 2;
}

}  // namespace qd
