// List changes over formats, the selection and the rest of a list.
#include "format/list_change.h"
#include "format/format_change.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/record_initializers.h"
#include "edit/selection.h"
#include "format/list_labels.h"
#include "format/list_numbering.h"
#include "format/paragraph_format_ops.h"
#include "format/selected_paragraphs.h"
#include "layout/layout_requests.h"
#include "store/position_lookup.h"

namespace qd {
namespace {

constexpr WCHAR kBackspace = 8;
constexpr WCHAR kTab = 9;
constexpr uint32_t kModifierShift = 4;
constexpr uint32_t kModifierControl = 8;

ListAttributes* WindowDefaults(CEditorInstance* instance) {
  return static_cast<ListAttributes*>(instance->default_list_format);
}

int DefaultNumberingType(const ListAttributes& defaults) {
  return IsNumberedType(defaults.numbering_type) ? defaults.numbering_type : kListTypeDecimal;
}

// The record holds two absolute positions, while the paragraph stores its first line relative to
// the left indent: a label at 360 with text at 720 gives a left indent of 720 and a first line of
// -360.
void TakeDefaultPositions(const ListAttributes& defaults, ParagraphFormat* f) {
  f->left_indent = defaults.text_position;
  f->first_line_indent = static_cast<int16_t>(defaults.number_position - defaults.text_position);
}

void ApplyKind(const ListAttributes& defaults, int kind, ParagraphFormat* f) {
  const bool has_list = f->list_type > kListTypeNone;
  if (kind == kListKindNone) {
    if (!has_list) return;
    // The text moves to where the label stood: a left indent of 720 with a first line of -360
    // becomes 360 and 0.
    f->left_indent = static_cast<int16_t>(f->left_indent + f->first_line_indent);
    f->first_line_indent = 0;
    f->list_type = kListTypeNone;
  } else if (kind == kListKindBullets) {
    if (!has_list) TakeDefaultPositions(defaults, f);
    f->list_type = kListTypeBulleted;
  } else if (kind == kListKindNumbers) {
    // Default positions go only to paragraphs that had no list, so switching from bullets to
    // numbers keeps the indents. A paragraph that is already numbered keeps its numbering type
    // too.
    if (!has_list) TakeDefaultPositions(defaults, f);
    if (f->list_type <= kListTypeBulleted) f->list_type = static_cast<uint16_t>(DefaultNumberingType(defaults));
  }
}

// Steps 2 to 4 of a list change; without type_and_level those two stay (propagation).
void ApplyListDetails(const ListAttributes& r, const RECT& area, bool type_and_level, ParagraphFormat* f) {
  if (r.text_position != -1 || r.number_position != -1) {
    // A value of -1 keeps the paragraph's own. The label position is measured from the new left
    // indent, so giving only a text position moves label and text together, while giving only a
    // label position leaves the text where it is.
    const int32_t left = r.text_position == -1 ? f->left_indent : r.text_position;
    const int32_t first = r.number_position == -1 ? f->first_line_indent : r.number_position - left;
    // Returning here drops the rest of the record as well, so separator, level and label details
    // stay as they were when the label would start left of 0 or the next check finds no width left
    // for text.
    if (left + first < 0) return;
    if (f->right_indent + left + std::max(first, 0) >= area.right - area.left) return;
    f->left_indent = static_cast<int16_t>(left);
    f->first_line_indent = static_cast<int16_t>(first);
  }
  // Levels outside 1..10 are ignored: numbering and outline labels index tables by them.
  if (type_and_level && IsListLevel(r.level)) f->list_level = r.level;
  if (r.separator != 0) f->number_separator = r.separator;
  ListLevelFormat& l = f->list_format;
  if (f->list_type == kListTypeBulleted) {
    // A bullet character brings its font with it. The one-byte form counts only when no character
    // is given, and it keeps the paragraph's font.
    if (r.bullet_char != 0) {
      l.bullet_char = r.bullet_char;
      CopyToFixedField(l.bullet_font, kListFontLength, FixedFieldText(r.bullet_font, kListFontLength));
    } else if (r.bullet_byte != 0) {
      l.bullet_char = r.bullet_byte;
    }
    if (r.bullet_size != 0) l.bullet_size = r.bullet_size;
    // Numbering values in the record must not reach a bulleted paragraph.
    return;
  }
  if (type_and_level && IsNumberedType(r.numbering_type)) f->list_type = static_cast<uint16_t>(r.numbering_type);
  if (r.start_number != 0) l.start_number = r.start_number;
  if (r.number_prefix[0] != 0) CopyToFixedField(l.number_prefix, kListAffixLength, FixedFieldText(r.number_prefix, kListAffixLength));
  if (r.number_suffix[0] != 0) CopyToFixedField(l.number_suffix, kListAffixLength, FixedFieldText(r.number_suffix, kListAffixLength));
  // Restart bits and kind bits are two separate groups. A group is replaced as a whole when the
  // record sets at least one of its bits and is otherwise kept, so a record cannot clear a group
  // by sending zeros.
  if ((r.list_flags & kListRestartBits) != 0) l.list_flags = static_cast<uint16_t>((l.list_flags & ~kListRestartBits) | (r.list_flags & kListRestartBits));
  if ((r.list_flags & kListKindBits) != 0) l.list_flags = static_cast<uint16_t>((l.list_flags & ~kListKindBits) | (r.list_flags & kListKindBits));
}

bool AffixDiffers(const WCHAR* a, const WCHAR* b) {
  return FixedFieldText(a, kListAffixLength) != FixedFieldText(b, kListAffixLength);
}

// Swaps a new format into the paragraph, and into the earlier block's entry of the same
// paragraph when a block boundary splits it. false with *error on failure.
bool SwapParagraphFormat(ListParagraph p, const ParagraphFormat& format, ErrorCode* error) {
  // The new format is interned before the old one is released. The low 16 bits of the answer are
  // its id; an id of 0 means failure, with the error in the high 16 bits.
  const uint32_t interned = InternParagraphFormat(&format, 0);
  if ((interned & 0xFFFF) == 0) {
    *error = static_cast<ErrorCode>(interned >> 16);
    return false;
  }
  ParagraphEntry& entry = p.entry();
  const int16_t old_id = entry.format_id;
  entry.format_id = static_cast<int16_t>(interned);
  // Only the first paragraph of a block can continue the last one of the block before. An equal
  // format id marks that entry as the other half; it then takes its own reference to the new
  // format and gives up the one it held on the old.
  if (p.index == 1 && p.block->prev != nullptr) {
    ParagraphEntry& split = p.block->prev->Paragraph(p.block->prev->paragraph_count());
    if (split.format_id == old_id) {
      (void)InternParagraphFormat(nullptr, static_cast<uint16_t>(interned));
      (void)ReleaseParagraphFormat(static_cast<uint16_t>(split.format_id));
      split.format_id = static_cast<int16_t>(interned);
      // The number is copied along with the format, so a caller that changes list_number has to
      // set it before calling this function.
      split.list_number = entry.list_number;
    }
  }
  (void)ReleaseParagraphFormat(static_cast<uint16_t>(old_id));
  return true;
}

// Looks only at values the record actually supplies. Level, numbering type and flags are not
// compared, so a difference in those alone does not make a paragraph count as different.
bool DiffersFromRecord(const ParagraphFormat& f, const ListAttributes& r) {
  if (r.text_position != -1 && f.left_indent != r.text_position) return true;
  if (r.number_position != -1 && f.left_indent + f.first_line_indent != r.number_position) return true;
  if (r.separator != 0 && f.number_separator != r.separator) return true;
  if (r.start_number != 0 && f.list_format.start_number != r.start_number) return true;
  if (r.number_prefix[0] != 0 && AffixDiffers(f.list_format.number_prefix, r.number_prefix)) return true;
  return r.number_suffix[0] != 0 && AffixDiffers(f.list_format.number_suffix, r.number_suffix);
}

ListParagraph SelectionStartParagraph(const CEditorInstance* instance) {
  SelectionRange range{};
  (void)GetOrderedSelection(instance, &range, 0);
  // Callers have to test valid(), since a selection without a block or with an empty block gives a
  // null paragraph.
  if (range.block_a == nullptr || range.block_a->paragraph_count() == 0) return {nullptr, 0};
  return VisibleParagraph(range.block_a, FindParagraphAtPosInBlock(range.block_a, range.offset_a));
}

// The new left indent for a level change of a paragraph with a first line of 0 or more.
int32_t TabStopIndent(const ParagraphFormat& f, bool deeper) {
  // Relies on the stops being in ascending order: going deeper takes the first stop beyond the
  // indent, going back keeps the last one before it. With stops at 360, 720 and 1080 and an indent
  // of 720, deeper gives 1080 and back gives 360. Without a match, deeper returns the present
  // indent, which the caller takes as no move, and back returns 0.
  int32_t target = deeper ? f.left_indent : 0;
  for (const TabStop& stop : f.tabs) {
    if (stop.type == 0 || stop.position == kEmptyTabPosition) continue;
    if (deeper && stop.position > f.left_indent) return stop.position;
    if (!deeper && stop.position < f.left_indent) target = stop.position;
  }
  return target;
}

// Unlike ApplyKind, which keeps the label's position, this puts the paragraph at indent 0 and
// resets its stored list values to the window's defaults.
void RemoveListByLevel(const ListAttributes& d, ParagraphFormat* f) {
  f->left_indent = 0;
  f->first_line_indent = 0;
  f->list_type = kListTypeNone;
  f->list_level = d.level;
  f->number_separator = d.separator;
  ListLevelFormat& l = f->list_format;
  l.list_flags = d.list_flags;
  l.start_number = d.start_number;
  l.bullet_char = d.bullet_char;
  CopyToFixedField(l.bullet_font, kListFontLength, FixedFieldText(d.bullet_font, kListFontLength));
  CopyToFixedField(l.number_prefix, kListAffixLength, FixedFieldText(d.number_prefix, kListAffixLength));
  CopyToFixedField(l.number_suffix, kListAffixLength, FixedFieldText(d.number_suffix, kListAffixLength));
}

void ChangeLevelIndents(int new_level, const RECT& area, ParagraphFormat* f) {
  const int old_level = f->list_level;
  int32_t left = 0;
  int32_t first = f->first_line_indent;
  if (first < 0) {
    // With a hanging first line, each level is one hang wide: left 720 and first -360 go to 1080
    // one level deeper and to 360 one level back.
    left = f->left_indent - first * (new_level - old_level);
    // The hang shrinks when the label would fall left of 0: left 500 with first -360 goes back to
    // 140, and the first line becomes -140.
    if (left + first < 0) first = -left;
  } else {
    left = TabStopIndent(*f, new_level > old_level);
  }
  // The level changes only together with the indent. When the indent would not move or would not
  // fit, the format stays entirely as it was.
  if (left == f->left_indent || left + first < 0) return;
  if (f->right_indent + left + std::max<int32_t>(first, 0) >= area.right - area.left) return;
  f->left_indent = static_cast<int16_t>(std::clamp<int32_t>(left, -0x7FFF, 0x7FFF));
  f->first_line_indent = static_cast<int16_t>(first);
  f->list_level = static_cast<int16_t>(new_level);
}

// Backspace may go down to 0, which tells the caller to remove the list, while Shift+Tab stops at
// 1. At level 1, Backspace therefore gives 0 and Shift+Tab gives 1, which is no change.
int NewLevelForKey(WCHAR key, uint32_t modifiers, int level) {
  if (key == kBackspace || (modifiers & kModifierShift) != 0) {
    const int n = level - 1;
    if (key == kTab) return std::clamp(n, 1, kListLevels);
    return std::min(n, kListLevels);
  }
  return std::clamp(level + 1, 1, kListLevels);
}

}  // namespace

ListAttributes WindowListDefaults(const CEditorInstance* instance) {
  ListAttributes d;
  if (instance->default_list_format != nullptr) {
    std::memcpy(&d, instance->default_list_format, sizeof(d));
  } else {
    (void)GetListAttributes(nullptr, &d);
  }
  // Only the copy is terminated; the window's own record is left as it is.
  TerminateListFields(&d);
  return d;
}

void TerminateListFields(ListAttributes* r) {
  r->number_prefix[kListAffixLength - 1] = 0;
  r->number_suffix[kListAffixLength - 1] = 0;
  r->bullet_font[kListFontLength - 1] = 0;
}

int ListFormatsDiffer(const ParagraphFormat& a, const ParagraphFormat& b) {
  // Numbers depend on numbered paragraphs only, so two formats without numbering never ask for
  // renumbering, however much they differ.
  if (!IsNumberedType(a.list_type) && !IsNumberedType(b.list_type)) return 0;
  const ListLevelFormat& x = a.list_format;
  const ListLevelFormat& y = b.list_format;
  const bool differ = a.left_indent != b.left_indent || a.first_line_indent != b.first_line_indent ||
                      a.list_type != b.list_type || a.list_level != b.list_level ||
                      a.number_separator != b.number_separator || x.list_flags != y.list_flags ||
                      x.start_number != y.start_number || std::memcmp(x.number_prefix, y.number_prefix, sizeof(x.number_prefix)) != 0 ||
                      std::memcmp(x.number_suffix, y.number_suffix, sizeof(x.number_suffix)) != 0;
  return differ ? 1 : 0;
}

int ApplyListValue(const ListAttributes& defaults, int kind, const ListAttributes& record, const RECT& area,
                   ParagraphFormat* format) {
  ParagraphFormat copy;
  // Copying with memcpy carries padding bytes along, so the byte comparison below reports only
  // values that were really changed.
  std::memcpy(&copy, format, sizeof(copy));
  ApplyKind(defaults, kind, &copy);
  // After removal the type is none, so the record's details are skipped.
  if (copy.list_type > kListTypeNone) ApplyListDetails(record, area, true, &copy);
  if (std::memcmp(&copy, format, sizeof(copy)) == 0) return 0;
  const int renumber = ListFormatsDiffer(*format, copy);
  std::memcpy(format, &copy, sizeof(copy));
  // The answer is 0 for no change, 1 for a change that leaves numbering alone and 2 for one that
  // needs lists renumbered.
  return renumber ? 2 : 1;
}

uint32_t ApplyListChange(CEditorInstance* instance, int kind, const ListAttributes& record, const RECT& area) {
  const ListAttributes defaults = WindowListDefaults(instance);
  ErrorCode error = kOk;
  bool changed = false, renumber = false;
  ForEachSelectedParagraphRange(instance, [&](CTextBlock* block, uint16_t first, uint16_t last) {
    for (uint16_t i = first; i <= last; ++i) {
      const ListParagraph p = VisibleParagraph(block, i);
      ParagraphFormat format;
      // Returning false ends the walk over the selection. Paragraphs already changed keep their
      // new formats.
      if (!ReadListFormat(p, &format)) {
        error = kErrorChangeParagraphFormat;
        return false;
      }
      const int result = ApplyListValue(defaults, kind, record, area, &format);
      if (result == 0) continue;
      // Must come before the swap, which copies the number to the other half of a split paragraph.
      // The 1 is a starting value; turning numbering on also requests renumbering.
      p.entry().list_number = IsNumberedType(format.list_type) ? 1 : 0;
      if (!SwapParagraphFormat(p, format, &error)) return false;
      changed = true;
      renumber = renumber || result == 2;
    }
    return true;
  });
  // The requests are made even after an error, because paragraphs changed before it still need
  // layout.
  if (renumber) instance->layout_request_bits |= kRequestRenumberLists;
  if (changed) instance->layout_request_bits |= kLayoutParagraphFormats;
  // An error travels in the high 16 bits, so it cannot be mistaken for the plain answers 1 and 2.
  if (error != kOk) return static_cast<uint32_t>(error) << 16;
  return changed ? 2 : 1;
}

void UpdateDefaultListFormat(CEditorInstance* instance, int kind, const ListAttributes& r) {
  ListAttributes* d = WindowDefaults(instance);
  // Removing a list says nothing about how the next one should look, so the defaults change only
  // for bullets and numbers. As in ApplyListDetails, values that mean "unchanged" are skipped.
  if (d == nullptr || (kind != kListKindBullets && kind != kListKindNumbers)) return;
  if (IsListLevel(r.level)) d->level = r.level;
  if (r.number_position != -1) d->number_position = r.number_position;
  if (r.text_position != -1) d->text_position = r.text_position;
  if (r.separator != 0) d->separator = r.separator;
  if (kind == kListKindBullets) {
    if (r.bullet_byte != 0) d->bullet_byte = r.bullet_byte;
    if (r.bullet_size != 0) d->bullet_size = r.bullet_size;
    if (r.bullet_char != 0) d->bullet_char = r.bullet_char;
    if (r.bullet_font[0] != 0) CopyToFixedField(d->bullet_font, kListFontLength, FixedFieldText(r.bullet_font, kListFontLength));
    return;
  }
  if (IsNumberedType(r.numbering_type)) d->numbering_type = r.numbering_type;
  if (r.start_number != 0) d->start_number = r.start_number;
  if (r.number_prefix[0] != 0) CopyToFixedField(d->number_prefix, kListAffixLength, FixedFieldText(r.number_prefix, kListAffixLength));
  if (r.number_suffix[0] != 0) CopyToFixedField(d->number_suffix, kListAffixLength, FixedFieldText(r.number_suffix, kListAffixLength));
  if ((r.list_flags & kListRestartBits) != 0) d->list_flags = static_cast<uint16_t>((d->list_flags & ~kListRestartBits) | (r.list_flags & kListRestartBits));
  if ((r.list_flags & kListKindBits) != 0) d->list_flags = static_cast<uint16_t>((d->list_flags & ~kListKindBits) | (r.list_flags & kListKindBits));
}

bool FindListStart(ListParagraph from, int level, int type, ListParagraph* start) {
  bool found = false;
  // Walks back and remembers the earliest match. With levels 1, 2, 3, 2 of one type and a start at
  // the last paragraph, the 3 is passed over, the first 2 is taken and the 1 ends the walk, so the
  // list starts at the second paragraph.
  for (ListParagraph p = from; p.valid(); p = PreviousListParagraph(p)) {
    ParagraphFormat f;
    if (!ReadListFormat(p, &f) || !IsNumberedType(f.list_type) || f.list_level < level) break;
    if (f.list_level != level || f.list_type != type) continue;
    *start = p;
    found = true;
    // A restart paragraph begins its list, so nothing before it belongs to this one.
    if ((f.list_format.list_flags & kListRestart) != 0) break;
  }
  return found;
}

ErrorCode PropagateListFormat(CEditorInstance* instance, int kind, const ListAttributes& record, const RECT& area) {
  if (kind == kListKindNone || kind == kListKindBullets) return kOk;
  const ListParagraph from = SelectionStartParagraph(instance);
  if (!from.valid()) return kOk;
  ParagraphFormat own;
  if (!ReadListFormat(from, &own)) return kErrorPropagateFormat;
  // Level and type identify the list: only paragraphs that match both are updated, deeper ones are
  // passed over, and a shallower or unnumbered one ends it.
  const int level = own.list_level, type = own.list_type;
  if (!IsListLevel(level) || !IsNumberedType(type)) return kOk;
  ListParagraph start{nullptr, 0};
  if (!FindListStart(from, level, type, &start)) return kOk;
  // A restart belongs to the paragraph it was set on: carried along, it would cut the list.
  ListAttributes carried = record;
  carried.list_flags &= static_cast<uint16_t>(~kListRestartBits);
  ErrorCode error = kOk;
  for (ListParagraph p = start; p.valid(); p = NextListParagraph(p)) {
    ParagraphFormat f;
    if (!ReadListFormat(p, &f)) return kErrorPropagateFormat;
    if (!IsNumberedType(f.list_type) || f.list_level < level) break;
    if (f.list_level != level || f.list_type != type) continue;
    // The first paragraph may itself carry the restart bit, since FindListStart stops there. On a
    // later paragraph of this level and type the bit means another list begins.
    if (p.block != start.block || p.index != start.index) {
      if ((f.list_format.list_flags & kListRestart) != 0) break;
    }
    if (!DiffersFromRecord(f, carried)) continue;
    ParagraphFormat changed;
    std::memcpy(&changed, &f, sizeof(f));
    // Passing false keeps level and type, which the loop uses to recognise the list.
    ApplyListDetails(carried, area, false, &changed);
    if (std::memcmp(&changed, &f, sizeof(f)) == 0) continue;
    if (!SwapParagraphFormat(p, changed, &error)) return error;
    // The changed paragraphs can lie outside the selection, so a request limited to the selection
    // would miss them.
    instance->layout_request_bits |= kRequestWholeDocument;
    if (ListFormatsDiffer(f, changed)) instance->layout_request_bits |= kRequestRenumberLists;
  }
  return kOk;
}

// Answers 0 when the key is not a level change, leaving the document untouched, and 2 when it was
// handled. It acts only on Tab or Backspace without Control, with nothing selected and the caret
// at the very start of a list paragraph.
int ChangeListLevelByKey(HWND /*window*/, const WCHAR* typed, uint32_t modifiers, CEditorInstance* instance) {
  if (typed == nullptr || (typed[0] != kBackspace && typed[0] != kTab)) return 0;
  if ((modifiers & kModifierControl) != 0) return 0;
  CTextBlock* block = instance->caret.block;
  if (block == nullptr || block != instance->anchor.block || instance->caret.offset != instance->anchor.offset) return 0;
  if (block->paragraph_count() == 0) return 0;
  const uint16_t index = FindParagraphAtPosInBlock(block, instance->caret.offset);
  // Paragraph starts count from 1 and caret offsets from 0, so offset 0 matches a start of 1.
  if (block->Paragraph(index).start != instance->caret.offset + 1) return 0;
  const ListParagraph p = VisibleParagraph(block, index);
  ParagraphFormat format;
  if (!ReadListFormat(p, &format) || format.list_type <= kListTypeNone || !IsListLevel(format.list_level)) return 0;
  const int new_level = NewLevelForKey(typed[0], modifiers, format.list_level);
  // Covers Tab at the deepest level and Shift+Tab at level 1.
  if (new_level == format.list_level) return 0;
  RECT area{};
  if (GetTextAreaRect(instance, &area, true) != kOk) return 0;
  const bool numbered = IsNumberedType(format.list_type);
  ListAttributes governing{};
  bool take_governing = false;
  if (numbered && new_level > 0) {
    ParagraphFormat found;
    ListParagraph at{nullptr, 0};
    // The second search runs only when the first finds nothing. Both take place before the
    // paragraph is changed, and a hit supplies the list values it should share at its new level.
    if (FindGoverningListNumber(p, new_level, kListKindBits, true, &found, &at) != 0 ||
        FindGoverningListNumber(p, new_level, kListKindBits, false, &found, &at) != 0) {
      (void)GetListAttributes(&found, &governing);
      // Zero in these fields means "unchanged" to ApplyListDetails, so the level just set and the
      // paragraph's own kind bits survive when the governing values are applied.
      governing.level = 0;
      governing.list_flags &= static_cast<uint16_t>(~kListKindBits);
      TerminateListFields(&governing);
      take_governing = true;
    }
  }
  ParagraphFormat changed;
  std::memcpy(&changed, &format, sizeof(format));
  // Only Backspace at level 1 leads here.
  if (new_level <= 0) {
    RemoveListByLevel(WindowListDefaults(instance), &changed);
  } else {
    ChangeLevelIndents(new_level, area, &changed);
  }
  ErrorCode error = kOk;
  // ChangeLevelIndents may have refused the move. The swap is then skipped, but the key still
  // counts as handled.
  if (std::memcmp(&changed, &format, sizeof(format)) != 0) {
    p.entry().list_number = IsNumberedType(changed.list_type) ? 1 : 0;
    if (!SwapParagraphFormat(p, changed, &error)) return 0;
  }
  RequestLayoutAfterFormatChange(instance);
  if (numbered) instance->layout_request_bits |= kRequestRenumberLists;
  // A second pass on top of the stored level change, so the format is read again first. A
  // paragraph whose list was just removed is left out. Failure here does not alter the answer,
  // because the level change is already in place.
  if (take_governing && IsNumberedType(changed.list_type)) {
    ParagraphFormat again;
    if (ReadListFormat(p, &again) && ApplyListValue(WindowListDefaults(instance), kListKindNumbers, governing, area, &again) != 0) {
      (void)SwapParagraphFormat(p, again, &error);
    }
  }
  return 2;
}

}  // namespace qd
