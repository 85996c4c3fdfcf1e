// Character runs: equality, the change record, shifts after edits, range and typing formats.
#include "store/char_runs.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/flag_words.h"
#include "fields/field_data_table.h"
#include "format/style_application.h"
#include "store/font_table.h"
#include "store/position_lookup.h"
#include "store/store_errors.h"
#include "store/text_block.h"

namespace qd {
namespace {

namespace err = store_errors;

// Edit flag of ShiftForInsertion: an empty run of another field at the insertion point is passed
// over for the run before it, and the new text joins that run even at a field's end.
constexpr uint32_t kEditEmptyRunOfOtherField = 0x4000;
// Edit flag that treats the end of the run at the insertion point like a field's end, so inserted
// text does not lengthen that run when another can take it.
constexpr uint32_t kEditOwnRunAtEnd = 0x2000000;
// The deletion shift returns these two bits to its caller, while RemoveEmptyRuns writes them
// straight into the instance's behaviour options.
constexpr uint32_t kBehaviourRunsDeleted = 0x400;
constexpr uint32_t kBehaviourTypingFormat = 0x2000;

// A run of one of these types does not grow when text is typed right behind its last character;
// ShiftForInsertion gives the text to the next run, or to a new one without a field.
bool IsFieldEndType(uint8_t type) { return type == 3 || type == 4 || type == 6 || type == 9; }

// Gives back the one reference a run holds. Whatever drops a run or overwrites its font id has to
// call this once, or the reference count drifts from the number of runs.
void ReleaseFontRef(int16_t id) {
  if (CFontTable* fonts = ProcessFontTable()) (void)fonts->TryRelease(id, false);
}
void AddFontRef(int16_t id) {
  if (CFontTable* fonts = ProcessFontTable()) (void)fonts->TryAddRef(&id);
}

bool FieldIdSet(const CharAttributes& c) { return c.field_id != kNotSetFieldId; }

// The field values travel as one set: they are taken together when the change names a field id,
// and left alone together when it does not.
void TakeFieldValues(CharRun* run, const CharAttributes& c) {
  run->field_id = c.field_id;
  run->field_flags = c.field_flags;
  run->field_extra = c.field_extra;
  run->field_type = c.field_type;
  run->field_value = c.field_value;
  run->field_byte = c.field_byte;
  run->field_word = c.field_word;
}

// Applies every set field of the change to a run (effects by the grouped change).
void ApplyChange(CharRun* run, const CharAttributes& c) {
  // Colours, offsets and percents have their own not-set markers, while a null style and an
  // effects change of 0 mean "leave as it is". The change's count, flag and font are not read
  // here, so the caller sets the font id, with its reference, separately.
  if (c.baseline_shift != kNotSet16) run->baseline_shift = c.baseline_shift;
  if (c.text_color != kNotSetColor) run->text_color = c.text_color;
  if (c.background_color != kNotSetColor) run->background_color = c.background_color;
  if (FieldIdSet(c)) TakeFieldValues(run, c);
  if (c.style != nullptr) run->style = c.style;
  if (c.language != kNotSetSmall) run->language = static_cast<uint16_t>(c.language);
  if (c.effects_change != 0) run->effects = ApplyGroupedFlagChange(c.effects_change, run->effects);
  if (c.spacing != kNotSet16) run->spacing = c.spacing;
  if (c.script_offset != kNotSet16) run->script_offset = c.script_offset;
  if (c.small_caps_percent != kNotSetSmall) run->small_caps_percent = c.small_caps_percent;
  if (c.width_percent != kNotSetSmall) run->width_percent = static_cast<uint16_t>(c.width_percent);
}

// Tries the change on a copy and compares, so a change that sets only values the run already has
// counts as a match. The font is not part of the test and SetRunFormat compares it on its own.
bool MatchesChange(const CharRun& run, const CharAttributes& c) {
  CharRun changed = run;
  ApplyChange(&changed, c);
  return RunsEqual(changed, run) && (!FieldIdSet(c) || run.field_id == c.field_id);
}

// A run of font f at s..s+l-1 from the change, else from the neighbour.
CharRun NewRunFrom(const CharRun& neighbour, int16_t font, int start, int length, const CharAttributes& c) {
  CharRun run = neighbour;
  run.font_id = font;
  run.start = static_cast<uint16_t>(start);
  run.length = static_cast<uint16_t>(length);
  // Effects named by the change start from none instead of being combined with the neighbour's;
  // without this a new run would also keep effects of the neighbour that the change does not
  // mention.
  if (c.effects_change != 0) run.effects = 0;
  ApplyChange(&run, c);
  return run;
}

// Brings the field values into a consistent form before they reach a run. A field id of 0 means no
// field, so the other six values are cleared with it; the not-set id is not 0 and passes through,
// which is harmless because ApplyChange then ignores the whole set.
void NormaliseChange(CharAttributes* c) {
  if ((c->field_extra & 0x2) != 0) c->field_flags = static_cast<uint8_t>(c->field_flags & ~0x8);
  if (c->field_id == 0) {
    c->field_flags = 0;
    c->field_extra = 0;
    c->field_type = 0;
    c->field_value = 0;
    c->field_byte = 0;
    c->field_word = 0;
  }
}

}  // namespace

// Start and length are left out as well, so this tells whether two neighbours could be one run.
// When they are joined, the left run's field flags, type and data are the ones that survive.
bool RunsEqual(const CharRun& a, const CharRun& b) {
  return a.font_id == b.font_id && a.baseline_shift == b.baseline_shift && a.text_color == b.text_color &&
         a.background_color == b.background_color && a.field_id == b.field_id && a.language == b.language &&
         a.effects == b.effects && a.spacing == b.spacing && a.script_offset == b.script_offset &&
         a.small_caps_percent == b.small_caps_percent && a.width_percent == b.width_percent && a.style == b.style;
}

void InitCharAttributes(CharAttributes* change, const CharRun* run) {
  // Zeroing already gives the style and the effects change their not-set values, null and 0; the
  // fields whose marker is not 0 are written below.
  std::memset(change, 0, sizeof(*change));
  if (run == nullptr) {
    change->baseline_shift = kNotSet16;
    change->text_color = kNotSetColor;
    change->background_color = kNotSetColor;
    change->field_id = kNotSetFieldId;
    change->language = kNotSetSmall;
    change->spacing = kNotSet16;
    change->script_offset = kNotSet16;
    change->small_caps_percent = kNotSetSmall;
    change->width_percent = kNotSetSmall;
    return;
  }
  change->count = run->length;
  change->baseline_shift = run->baseline_shift;
  change->text_color = run->text_color;
  change->background_color = run->background_color;
  change->field_id = run->field_id;
  change->field_flags = run->field_flags;
  change->field_extra = run->field_extra;
  change->field_type = run->field_type;
  change->field_value = run->field_value;
  change->field_byte = run->field_byte;
  change->field_word = run->field_word;
  change->style = run->style;
  change->language = static_cast<int16_t>(run->language);
  // The run's effects become a grouped request, since the change record holds a request and not a
  // plain effects word.
  change->effects_change = MakeGroupedFlagRequest(run->effects);
  change->spacing = run->spacing;
  change->script_offset = run->script_offset;
  change->small_caps_percent = run->small_caps_percent;
  change->width_percent = static_cast<int16_t>(run->width_percent);
  change->flag = 1;
  (void)GetFontDescription(run->font_id, &change->font, nullptr, nullptr);
}

// Run numbers are 1-based and both ends are included. No character count is carried over and no
// start is moved, so the runs must be empty or their characters already accounted for by the
// caller. A bad range returns an error before anything is touched.
ErrorCode DeleteRuns(CTextBlock* block, uint16_t first, uint16_t last) {
  if (first < 1 || last < first || last > block->run_count()) return err::kDeleteRuns;
  for (uint16_t i = first; i <= last; ++i) ReleaseFontRef(block->Run(i).font_id);
  uint16_t end = last;
  // Removing the runs can bring two equal ones together. With runs 1 to 4, deleting 2 and 3 while
  // 1 and 4 are equal adds the length of 4 to 1, and the erase then takes three entries from index
  // 1, leaving one run.
  if (first > 1 && last < block->run_count() && RunsEqual(block->Run(first - 1), block->Run(last + 1))) {
    block->Run(first - 1).length = static_cast<uint16_t>(block->Run(first - 1).length + block->Run(last + 1).length);
    ReleaseFontRef(block->Run(last + 1).font_id);
    ++end;
  }
  block->runs.Erase(first - 1u, static_cast<uint32_t>(end - first + 1));
  return kOk;
}

// Joins neighbours that both hold text; empty runs stay, since they may carry a typing format or a
// field. After a join the index does not advance, so runs 1-5, 6-8 and 9-10 of one format all end
// up in the first, as 1-10.
void MergeEqualRuns(CTextBlock* block) {
  for (uint16_t i = 1; i < block->run_count();) {
    CharRun& left = block->Run(i);
    const CharRun& right = block->Run(i + 1);
    if (left.length > 0 && right.length > 0 && RunsEqual(left, right)) {
      left.length = static_cast<uint16_t>(left.length + right.length);
      ReleaseFontRef(right.font_id);
      // The array is 0-based and runs are counted from 1, so index i is the run to the right. Its
      // font id had to be read before this erase.
      block->runs.Erase(i, 1);
      continue;
    }
    ++i;
  }
}

// Formats a range that lies inside one run, or with length 0 places an empty run in front of
// position start. On success the caller's reference to font_id is used up, either held by a run or
// released; on failure it still belongs to the caller.
ErrorCode SetRunFormat(CTextBlock* block, int16_t font_id, int start, int length, const CharAttributes& given) {
  CharAttributes c = given;
  NormaliseChange(&c);
  const uint16_t count = block->run_count();
  // An empty run is looked up by the character before it: for start 6 and length 0 the search is
  // at position 5.
  const uint16_t t = length == 0 ? FindRunAtPos(block->runs.data(), start - 1, count, 0)
                                 : FindRunAtPos(block->runs.data(), start, count, 1);
  CharRun& run = block->Run(t);
  // The range is exactly one existing run, so it changes in place and its old font reference is
  // exchanged for the new one. This also reuses an empty run already at the position. Only the run
  // to the left is checked for a join.
  if (run.start == start && run.length == length) {
    ReleaseFontRef(run.font_id);
    run.font_id = font_id;
    ApplyChange(&run, c);
    if (t > 1 && RunsEqual(block->Run(t - 1), block->Run(t))) {
      block->Run(t - 1).length = static_cast<uint16_t>(block->Run(t - 1).length + block->Run(t).length);
      ReleaseFontRef(block->Run(t).font_id);
      block->runs.Erase(t - 1u, 1);
    }
    return kOk;
  }
  // An empty run that would look like the text around it adds nothing, so none is made, and the
  // reference meant for it is released.
  if (length == 0 && run.length > 0 && run.font_id == font_id && MatchesChange(run, c)) {
    ReleaseFontRef(font_id);
    return kOk;
  }
  // The old run is copied because inserting may move the array, after which the reference to it
  // can no longer be used.
  const CharRun old = run;
  const int range_last = start + length - 1;
  const bool at_start = start == old.start;
  const bool at_end = range_last == RunLast(old);
  // A range touching one end of the run needs one new entry, a range in the middle two. For a run
  // 1-10, the range 4-6 gives 1-3, 4-6 and 7-10, while 8-10 gives 1-7 and 8-10.
  const uint32_t added = (at_start || at_end) ? 1 : 2;
  // The room is made before any run is changed, so a failure here leaves the runs as they were.
  if (!block->runs.InsertZeroed(t, added)) return err::kRunGrow;
  const CharRun& neighbour = t > 1 ? block->Run(t - 1) : old;
  if (added == 2) {
    block->Run(t).length = static_cast<uint16_t>(start - old.start);
    CharRun tail = old;
    tail.start = static_cast<uint16_t>(start + length);
    tail.length = static_cast<uint16_t>(RunLast(old) - range_last);
    // The head keeps the old run's font reference and the tail is one more run with the same font,
    // so it needs a reference of its own.
    AddFontRef(tail.font_id);
    block->Run(t + 2) = tail;
    block->Run(t + 1) = NewRunFrom(old, font_id, start, length, c);
  } else if (at_start) {
    // At the start of a run the new run takes the values the change leaves open from the run
    // before it, and from the old run only when there is none before. The old run moves one place
    // on and keeps its font reference.
    const CharRun before = t > 1 ? neighbour : old;
    CharRun moved = old;
    moved.start = static_cast<uint16_t>(start + length);
    moved.length = static_cast<uint16_t>(old.length - length);
    block->Run(t + 1) = moved;
    block->Run(t) = NewRunFrom(before, font_id, start, length, c);
  } else {
    block->Run(t).length = static_cast<uint16_t>(start - old.start);
    block->Run(t + 1) = NewRunFrom(old, font_id, start, length, c);
  }
  return kOk;
}

namespace {

// Behind the `split` runs built in order from the block's one run `old`: the rest of `old`.
// When the last item reaches the run's end (`whole`) the rest takes that item's font and
// format (`take` applies the format) and joins the run before it when the two are equal.
template <typename Item, typename Take>
void PlaceRestOfRun(CTextBlock* block, const CharRun& old, const Item* items, uint32_t split, bool whole, Take take) {
  // The first `split` entries are already built and the entry after them is filled here. For an
  // old run 1-20 and items 1-5 and 6-12, the rest is 13-20 in the old format. For items 1-5 and
  // 6-20, split is 1 and the rest is 6-20, which becomes the last item.
  CharRun* runs = block->runs.data();
  CharRun rest = old;
  if (split > 0) {
    rest.start = static_cast<uint16_t>(items[split - 1].start + items[split - 1].length);
    rest.length = static_cast<uint16_t>(RunLast(old) - rest.start + 1);
  }
  if (!whole) {
    runs[split] = rest;
    return;
  }
  // The rest held the old run's reference; from here on it holds the last item's, which is
  // released again if the rest joins the run before it.
  ReleaseFontRef(rest.font_id);
  rest.font_id = items[split].font_id;
  take(&rest);
  if (split > 0 && RunsEqual(runs[split - 1], rest)) {
    runs[split - 1].length = static_cast<uint16_t>(runs[split - 1].length + rest.length);
    ReleaseFontRef(rest.font_id);
    block->runs.Truncate(split);
    return;
  }
  runs[split] = rest;
}

}  // namespace

// Formats consecutive ranges of a block that still has just one run, in one pass instead of one
// insertion per item. The items must begin at the run's start and follow one another without gaps,
// because their positions are copied as given. Their font references pass to the runs on success,
// and their changes are normalised in place.
ErrorCode SetRunFormatsInOrder(CTextBlock* block, RunFormatItem* items, uint32_t count) {
  if (count == 0) return kOk;
  const CharRun old = block->Run(1);
  RunFormatItem& last = items[count - 1];
  // The last item either takes the rest of the run in place or leaves a rest behind it.
  const bool whole = last.start + last.length - 1 == RunLast(old);
  const uint32_t split = whole ? count - 1 : count;
  // Reserving is the one step that can fail, and it comes before any run or item is altered.
  if (!block->runs.Reserve(split + 1)) return err::kRunGrow;
  (void)block->runs.Extend(split);  // reserved above
  CharRun* runs = block->runs.data();
  for (uint32_t i = 0; i < split; ++i) {
    NormaliseChange(&items[i].change);
    // The first new run takes its open values from the old run and each later one from the run
    // just built, as SetRunFormat does for a range at a run's start.
    runs[i] = NewRunFrom(i == 0 ? old : runs[i - 1], items[i].font_id, items[i].start, items[i].length, items[i].change);
  }
  NormaliseChange(&last.change);
  PlaceRestOfRun(block, old, items, split, whole, [&last](CharRun* rest) { ApplyChange(rest, last.change); });
  return kOk;
}

namespace {

// The item's own values onto a run that took the shared change.
void ApplyPlainValues(CharRun* run, const PlainRunItem& item) {
  // Runs after the shared change, so a value the item sets wins over the shared one, and a not-set
  // marker leaves the run's value in place.
  if (item.baseline_shift != kNotSet16) run->baseline_shift = item.baseline_shift;
  if (item.text_color != kNotSetColor) run->text_color = item.text_color;
  if (item.background_color != kNotSetColor) run->background_color = item.background_color;
  if (item.script_offset != kNotSet16) run->script_offset = item.script_offset;
  if (item.small_caps_percent != kNotSetSmall) run->small_caps_percent = item.small_caps_percent;
}

}  // namespace

// The same single-run build as SetRunFormatsInOrder, for items that share one change and differ
// only in font and a few plain values. The same rules hold: one run in the block, items without
// gaps from its start, and font references that pass to the runs on success.
ErrorCode SetPlainRunsInOrder(CTextBlock* block, const PlainRunItem* items, uint32_t count,
                              const CharAttributes& shared) {
  if (count == 0) return kOk;
  CharAttributes c = shared;
  NormaliseChange(&c);
  const CharRun old = block->Run(1);
  const PlainRunItem& last = items[count - 1];
  const bool whole = last.start + last.length - 1 == RunLast(old);
  const uint32_t split = whole ? count - 1 : count;
  if (!block->runs.Reserve(split + 1)) return err::kRunGrow;
  (void)block->runs.Extend(split);  // reserved above
  CharRun* runs = block->runs.data();
  // Each new run takes what the change sets (the same for all, effects from none) and the
  // rest from the run before it, which took the same: the change is applied once, to the
  // first one's neighbour.
  CharRun first = old;
  if (c.effects_change != 0) first.effects = 0;
  ApplyChange(&first, c);
  for (uint32_t i = 0; i < split; ++i) {
    CharRun run = i == 0 ? first : runs[i - 1];
    run.font_id = items[i].font_id;
    run.start = static_cast<uint16_t>(items[i].start);
    run.length = items[i].length;
    ApplyPlainValues(&run, items[i]);
    runs[i] = run;
  }
  // When the last item reaches the run's end, the rest still has the old run's format, so it takes
  // the shared change and then the item's own values, in that order.
  PlaceRestOfRun(block, old, items, split, whole, [&c, &last](CharRun* rest) {
    ApplyChange(rest, c);
    ApplyPlainValues(rest, last);
  });
  return kOk;
}

namespace {

// Makes room for n characters inserted behind position p by choosing one run to grow and moving
// the starts of those after it. The choice decides the format of the new text.
uint32_t ShiftForInsertion(CTextBlock* block, int n, int p, uint16_t current_field_id, uint32_t flags) {
  const uint16_t count = block->run_count();
  // With a single run there is no choice to make and no later start to move, unless the run must
  // not grow at its end.
  if (count == 1 && !IsFieldEndType(block->Run(1).field_type)) {
    block->Run(1).length = static_cast<uint16_t>(block->Run(1).length + n);
    return 0;
  }
  uint16_t g = FindRunAtPos(block->runs.data(), p, count, 0);
  if ((flags & kEditEmptyRunOfOtherField) != 0 && g > 1 && block->Run(g).length == 0 &&
      block->Run(g).field_id != current_field_id) {
    --g;
  }
  // For example, a run ends with a paragraph mark at position 10 and the next starts at 11: text
  // typed at offset 10 goes to the next run. A footnote reference there, or a change of field,
  // keeps the text in the run before.
  if (p > 0 && g < count && block->Run(g).length > 0 && block->Run(g + 1).start == p + 1 &&
      (block->Run(g + 1).effects & kEffectFootnoteReference) == 0 &&
      block->Run(g + 1).field_id == block->Run(g).field_id && block->text[static_cast<uint32_t>(p - 1)] == 10) {
    ++g;  // typing at a paragraph's start takes the paragraph's first run
  }
  const bool field_end = (IsFieldEndType(block->Run(g).field_type) || (flags & kEditOwnRunAtEnd) != 0) &&
                         (flags & kEditEmptyRunOfOtherField) == 0 && p == RunLast(block->Run(g));
  if (field_end && g == count) {
    // No run follows that could take the text, so this one grows first, which keeps the block
    // covered even if no further run can be made. Then an empty run without a field is placed
    // behind the new text.
    block->Run(g).length = static_cast<uint16_t>(block->Run(g).length + n);
    CharAttributes change;
    InitCharAttributes(&change, nullptr);
    change.field_id = 0;
    if (ApplyCharFormatAtPos(block, p + n, nullptr, nullptr, 0, &change, kTypingPlain) == kOk &&
        block->run_count() > g) {
      // The characters move over to the new run. With a run 1-10 and three characters typed at its
      // end, the run is 1-13 with an empty run at 14, and becomes 1-10 and 11-13.
      block->Run(g).length = static_cast<uint16_t>(block->Run(g).length - n);
      block->Run(g + 1).start = static_cast<uint16_t>(block->Run(g + 1).start - n);
      block->Run(g + 1).length = static_cast<uint16_t>(block->Run(g + 1).length + n);
    }
    return 0;
  }
  // The run behind the field takes the text; its start stays, since the insertion is exactly
  // there, and only the runs after it move.
  if (field_end) ++g;
  block->Run(g).length = static_cast<uint16_t>(block->Run(g).length + n);
  for (uint16_t i = g + 1; i <= block->run_count(); ++i) block->Run(i).start = static_cast<uint16_t>(block->Run(i).start + n);
  // A run that was empty until now may equal the one behind it once it holds text. The length is
  // added before the delete because DeleteRuns does not carry over the characters of the runs it
  // removes.
  if (block->Run(g).length > 0 && g < block->run_count() && RunsEqual(block->Run(g), block->Run(g + 1))) {
    block->Run(g).length = static_cast<uint16_t>(block->Run(g).length + block->Run(g + 1).length);
    (void)DeleteRuns(block, g + 1, g + 1);
  }
  return 0;
}

// Takes out the m characters that end at position p, that is p - m + 1 to p, and returns the
// behaviour bits for what happened to the runs. A block's only run just shrinks, down to empty if
// need be.
uint32_t ShiftForDeletion(CTextBlock* block, int m, int p) {
  if (block->run_count() == 1) {
    block->Run(1).length = static_cast<uint16_t>(block->Run(1).length - m);
    return 0;
  }
  uint32_t bits = 0;
  uint16_t g = FindRunAtPos(block->runs.data(), p, block->run_count(), 0);
  // An empty run at the end of the range holds no deleted character; it goes first, so that g is
  // the run that does.
  if (block->Run(g).length == 0 && g > 1) {
    (void)DeleteRuns(block, g, g);
    --g;
    bits |= kBehaviourRunsDeleted;
  }
  for (uint16_t i = g + 1; i <= block->run_count(); ++i) block->Run(i).start = static_cast<uint16_t>(block->Run(i).start - m);
  const int first_deleted = p - m + 1;
  uint16_t o = FindRunAtPos(block->runs.data(), first_deleted, block->run_count(), 0);
  if (o > 1 && block->Run(o).length == 0) --o;
  // The starts behind g have already moved left, so the search can land too far on. With runs 1-5,
  // 6-10 and 11-15, deleting 6-10 moves the third run to start 6, the same start as the second.
  if (o > g) o = g;
  const bool began_at_run_start = first_deleted == block->Run(o).start;
  if (o == g) {
    block->Run(o).length = static_cast<uint16_t>(block->Run(o).length - m);
  } else {
    CharRun& first = block->Run(o);
    CharRun& last = block->Run(g);
    const int after = RunLast(last) - p;  // characters of run g after the range
    // The first run keeps what stands before the range and the last what stands after it. With
    // runs 1-4, 5-8 and 9-12, deleting 3-10 leaves 1-2 and 3-4, and the middle run is deleted
    // below.
    first.length = static_cast<uint16_t>(first_deleted - first.start);
    last.start = static_cast<uint16_t>(first.start + first.length);
    last.length = static_cast<uint16_t>(after > 0 ? after : 0);
    // The last run is deleted along with those between when nothing of it is left; otherwise
    // deletion stops one short of it.
    const uint16_t delete_last = last.length == 0 ? g : static_cast<uint16_t>(g - 1);
    if (delete_last >= o + 1) {
      (void)DeleteRuns(block, static_cast<uint16_t>(o + 1), delete_last);
      bits |= kBehaviourRunsDeleted;
    }
  }
  if (o > 1 && o <= block->run_count()) {
    // Text typed here next would otherwise join the run to the left. With runs 1-5 and 6-10,
    // deleting 6-7 places an empty run at 6 in the second run's format. If the whole run was
    // deleted, it is itself empty now and already holds the format.
    if (began_at_run_start && block->Run(o).length > 0 && block->Run(o - 1).length > 0) {
      CharAttributes change;
      InitCharAttributes(&change, nullptr);
      if (ApplyCharFormatAtPos(block, p - m, nullptr, nullptr, 0, &change, kTypingOneChar) == kOk) {
        bits |= kBehaviourTypingFormat;
      }
    }
    // Two empty runs at one position are one too many. The left one stays if its field type or
    // flag asks for it, otherwise the right one does.
    if (o <= block->run_count() && block->Run(o).length == 0 && block->Run(o - 1).length == 0) {
      const CharRun& left = block->Run(o - 1);
      const bool keep_left = left.field_type == 4 || (left.field_flags & 0x1) != 0;
      (void)DeleteRuns(block, keep_left ? o : static_cast<uint16_t>(o - 1), keep_left ? o : static_cast<uint16_t>(o - 1));
      bits |= kBehaviourRunsDeleted;
    }
  }
  return bits;
}

// The template run of a typing-format mode.
uint16_t TemplateRun(const CTextBlock* block, uint16_t i, int p, int mode) {
  const uint16_t count = block->run_count();
  switch (mode) {
    case kTypingOneChar: {
      // The format comes from the character behind the offset, but from no further than one run
      // past the run at the offset.
      const uint16_t next = FindRunAtPos(block->runs.data(), p + 1, count, 0);
      return next < i + 1 ? next : static_cast<uint16_t>(i + 1 <= count ? i + 1 : count);
    }
    case kTypingFieldForward:
      // Looks for a run outside any field, first from run i to the end and then from the end
      // backwards, so a run before i is used only when none follows. The backward mode mirrors
      // this.
      for (uint16_t k = i; k <= count; ++k) {
        if (block->runs[k - 1u].field_id == 0) return k;
      }
      for (uint16_t k = count; k >= 1; --k) {
        if (block->runs[k - 1u].field_id == 0) return k;
      }
      return 1;
    case kTypingFieldBack:
      for (uint16_t k = i; k >= 1; --k) {
        if (block->runs[k - 1u].field_id == 0) return k;
      }
      for (uint16_t k = 1; k <= count; ++k) {
        if (block->runs[k - 1u].field_id == 0) return k;
      }
      return count;
    default:
      return i;
  }
}

// Fills every field of the change that is not set from the run.
void FillUnsetFrom(CharAttributes* c, const CharRun& run) {
  if (c->baseline_shift == kNotSet16) c->baseline_shift = run.baseline_shift;
  if (c->text_color == kNotSetColor) c->text_color = run.text_color;
  if (c->background_color == kNotSetColor) c->background_color = run.background_color;
  if (!FieldIdSet(*c)) {
    c->field_id = run.field_id;
    c->field_flags = run.field_flags;
    c->field_extra = run.field_extra;
    c->field_type = run.field_type;
    c->field_value = run.field_value;
    c->field_byte = run.field_byte;
    c->field_word = run.field_word;
  }
  if (c->style == nullptr) c->style = run.style;
  if (c->language == kNotSetSmall) c->language = static_cast<int16_t>(run.language);
  // A change of 0 would leave the effects to the neighbour SetRunFormat picks, so the template's
  // effects are written out as a request.
  if (c->effects_change == 0) c->effects_change = MakeGroupedFlagRequest(run.effects);
  if (c->spacing == kNotSet16) c->spacing = run.spacing;
  if (c->script_offset == kNotSet16) c->script_offset = run.script_offset;
  if (c->small_caps_percent == kNotSetSmall) c->small_caps_percent = run.small_caps_percent;
  if (c->width_percent == kNotSetSmall) c->width_percent = static_cast<int16_t>(run.width_percent);
}

// The font of the typing format, with one reference for the caller.
ErrorCode TypingFont(const CharRun& model, uint16_t* font_indexes, const LOGFONTW* font_list, uint16_t device,
                     CharAttributes* c, int16_t* font) {
  LOGFONTW description{};
  bool from_list = false;
  // List entries are counted from 1 and 0 means none. The index is set to 0 once used, which tells
  // the caller that the font was taken.
  if (font_indexes != nullptr && font_list != nullptr && font_indexes[0] != 0) {
    description = font_list[font_indexes[0] - 1];
    font_indexes[0] = 0;
    from_list = true;
  }
  if (!from_list && GetFontDescription(model.font_id, &description, nullptr, nullptr) == 0) return err::kNoFont;
  uint16_t effects = model.effects;
  // A font has to be worked out anew only if effects, width or the font itself change; otherwise
  // the template's font is shared with one more reference.
  if (c->effects_change != 0) {
    effects = ApplyGroupedFlagChange(c->effects_change, model.effects);
  } else if (c->width_percent == kNotSetSmall && !from_list) {
    *font = model.font_id;
    AddFontRef(*font);
    return kOk;
  }
  const int width = c->width_percent != kNotSetSmall ? c->width_percent : model.width_percent;
  // Besides returning the size, this receives the description, script offset and small-caps
  // percent by address, so the font has to be interned after it.
  const int size = ComputeScriptMetrics(effects, device, width, &description, &c->script_offset, &c->small_caps_percent);
  CFontTable* fonts = ProcessFontTable();
  if (fonts == nullptr) return err::kNoFont;
  return fonts->TryInternFont(description, static_cast<uint16_t>(size), static_cast<uint16_t>(width), font);
}

}  // namespace

// A positive count inserts behind the offset, a negative one deletes the characters that end at
// it: count -3 at offset 8 removes positions 6 to 8. The result holds behaviour bits, which only a
// deletion sets.
uint32_t ShiftRunsForEdit(CTextBlock* block, int count, int offset, uint16_t current_field_id, uint32_t edit_flags) {
  if (count > 0) return ShiftForInsertion(block, count, offset, current_field_id, edit_flags);
  if (count < 0) return ShiftForDeletion(block, -count, offset);
  return 0;
}

// Places an empty run behind the offset to hold the format of the text typed next. The mode picks
// the run that serves as template. The change is also output: it comes back with the values worked
// out from the style or the template.
ErrorCode ApplyCharFormatAtPos(CTextBlock* block, int offset, uint16_t* font_indexes, const LOGFONTW* font_list,
                               uint16_t device, CharAttributes* change, int mode) {
  const uint16_t i = FindRunAtPos(block->runs.data(), offset, block->run_count(), 0);
  // The style is taken from the run at the offset itself, whichever run the mode then names as
  // template.
  if (mode == kTypingStyle) change->style = block->Run(i).style;
  const CharRun model = block->Run(TemplateRun(block, i, offset, mode));
  int16_t font = 0;
  if (change->style != nullptr) {
    CharRun copy = model;
    AddFontRef(copy.font_id);  // the copy owns a reference, which the merge may exchange
    ApplyStyleToRun(block, &copy, change->style, device);
    font = copy.font_id;
    // The merged values replace what the caller had set for these attributes, so with a style the
    // style decides them.
    change->text_color = copy.text_color;
    change->background_color = copy.background_color;
    change->baseline_shift = copy.baseline_shift;
    change->spacing = copy.spacing;
    change->script_offset = copy.script_offset;
    change->small_caps_percent = copy.small_caps_percent;
    change->width_percent = static_cast<int16_t>(copy.width_percent);
    change->effects_change = MakeGroupedFlagRequest(copy.effects);
  } else {
    const ErrorCode rc = TypingFont(model, font_indexes, font_list, device, change, &font);
    if (rc != kOk) return rc;
  }
  if (font == 0) return err::kNoFont;
  // Without this, attributes left open would come from the run SetRunFormat uses as neighbour,
  // which need not be the template. The plain mode leaves them open on purpose of its caller's
  // change alone.
  if (mode != kTypingPlain) FillUnsetFrom(change, model);
  const ErrorCode rc = SetRunFormat(block, font, offset + 1, 0, *change);
  // SetRunFormat did not take the font, so the reference is still ours to give back. Lack of room
  // keeps its own error code.
  if (rc != kOk) {
    ReleaseFontRef(font);
    return rc == err::kRunGrow ? rc : err::kTypingFormat;
  }
  return kOk;
}

// Cuts runs so that the range begins and ends on run borders. On entry the two numbers name the
// runs that hold first and last; on success they name the runs that cover exactly the range.
// Formats stay the same, so a cut alone changes nothing visible.
ErrorCode SplitRunsAtRange(CTextBlock* block, int first, int last, uint16_t* first_run, uint16_t* last_run) {
  uint16_t i = *first_run;
  uint16_t j = *last_run;
  const CharRun run_i = block->Run(i);
  // The range is strictly inside one run: SetRunFormat cuts it into three with unchanged
  // attributes, and the middle one is number i + 1.
  if (i == j && run_i.start < first && RunLast(run_i) > last) {
    CharAttributes same;
    InitCharAttributes(&same, &run_i);
    same.flag = 0;
    AddFontRef(run_i.font_id);
    const ErrorCode rc = SetRunFormat(block, run_i.font_id, first, last - first + 1, same);
    if (rc != kOk) {
      ReleaseFontRef(run_i.font_id);
      return err::kSplitRuns;
    }
    *first_run = *last_run = static_cast<uint16_t>(i + 1);
    return kOk;
  }
  if (run_i.start < first) {
    CharRun tail = run_i;
    tail.start = static_cast<uint16_t>(first);
    tail.length = static_cast<uint16_t>(RunLast(run_i) - first + 1);
    AddFontRef(tail.font_id);
    if (!block->runs.Insert(i, tail)) {
      ReleaseFontRef(tail.font_id);
      return err::kSplitRuns;
    }
    // The tail was inserted behind run i, so the head is shortened to match, and both numbers move
    // up by one because every run from the tail on has moved.
    block->Run(i).length = static_cast<uint16_t>(first - run_i.start);
    ++i;
    ++j;
  }
  const CharRun run_j = block->Run(j);
  if (RunLast(run_j) > last) {
    CharRun head = run_j;
    head.length = static_cast<uint16_t>(last - run_j.start + 1);
    AddFontRef(head.font_id);
    // The head goes in front of run j, which becomes the part behind the range: for a run 6-15 and
    // last 10, run j is 6-10 and the next 11-15. Number j therefore already names the right run.
    if (!block->runs.Insert(j - 1u, head)) {
      ReleaseFontRef(head.font_id);
      return err::kSplitRuns;
    }
    block->Run(j + 1).start = static_cast<uint16_t>(last + 1);
    block->Run(j + 1).length = static_cast<uint16_t>(RunLast(run_j) - last);
  }
  *first_run = i;
  *last_run = j;
  return kOk;
}

// Cuts the runs at the range's borders and then changes each run inside it. A run gets a new font
// only when its effects, width or listed font call for one. An error during the loop leaves the
// runs before it already changed.
ErrorCode SetRangeCharAttributes(int first, int last, CTextBlock* block, uint16_t* font_indexes, int index_count,
                                 const LOGFONTW* font_list, uint16_t device, int16_t baseline_shift,
                                 const uint32_t* colors, StyleNode* style, int16_t language, uint32_t effects_change,
                                 int16_t spacing, int16_t width_percent, bool merge) {
  uint16_t i = FindRunAtPos(block->runs.data(), first, block->run_count(), 1);
  uint16_t j = FindRunAtPos(block->runs.data(), last, block->run_count(), 0);
  if (SplitRunsAtRange(block, first, last, &i, &j) != kOk) return err::kRangeAttributes;
  int next_index = 0;
  for (uint16_t k = i; k <= j; ++k) {
    CharRun& run = block->Run(k);
    if (baseline_shift != kNotSet16) run.baseline_shift = baseline_shift;
    // The style comes before the colours, language, spacing, width and effects, so that values
    // given explicitly win over those of the style.
    if (style != nullptr) ApplyStyleToRun(block, &run, style, device);
    if (colors != nullptr && colors[0] != kNotSetColor) run.text_color = colors[0];
    if (colors != nullptr && colors[1] != kNotSetColor) run.background_color = colors[1];
    const LOGFONTW* entry = nullptr;
    // Each run uses up the next list entry. A 0 is not stepped over, so from there on, as after
    // the last entry, runs keep the font they have.
    if (font_indexes != nullptr && font_list != nullptr && next_index < index_count && font_indexes[next_index] != 0) {
      entry = &font_list[font_indexes[next_index++] - 1];
    }
    if (language != kNotSetSmall) run.language = static_cast<uint16_t>(language);
    if (spacing != kNotSet16) run.spacing = spacing;
    if (width_percent != kNotSetSmall) run.width_percent = static_cast<uint16_t>(width_percent);
    if (effects_change != 0) run.effects = ApplyGroupedFlagChange(effects_change, run.effects);
    // Colours, spacing and language do not enter into the font, so such a change is finished here.
    if (effects_change == 0 && width_percent == kNotSetSmall && entry == nullptr) continue;
    LOGFONTW description{};
    if (entry != nullptr) {
      description = *entry;
    } else if (GetFontDescription(run.font_id, &description, nullptr, nullptr) == 0) {
      return err::kRangeAttributes;
    }
    const int size = ComputeScriptMetrics(run.effects, device, run.width_percent, &description, &run.script_offset,
                                          &run.small_caps_percent);
    int16_t font = 0;
    CFontTable* fonts = ProcessFontTable();
    if (fonts == nullptr || fonts->TryInternFont(description, static_cast<uint16_t>(size), run.width_percent, &font) != kOk) {
      return err::kRangeAttributes;
    }
    // The old reference is released only after the new font is held; if both are the same font, it
    // stays referenced throughout.
    ReleaseFontRef(run.font_id);
    run.font_id = font;
  }
  // Cutting and formatting can leave equal neighbours, which a caller may want kept apart for now.
  if (merge) MergeEqualRuns(block);
  return kOk;
}

// Clears out empty runs that no longer serve a purpose, in every block of the list. The result
// comes from a removed run whose neighbour had another font, and stays 0 when there was none.
int32_t RemoveEmptyRuns(CEditorInstance* instance, bool force) {
  // Set again below only if the caret's empty run is kept, so afterwards the bit tells whether a
  // typing format is waiting.
  instance->behaviour_options &= ~kBehaviourTypingFormat;
  int32_t repaint_from = 0;
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (uint16_t k = 1; block->run_count() > 1 && k <= block->run_count();) {
      // Nearly every run holds text: step over those in a tight walk.
      const CharRun* runs = block->runs.data();
      const uint16_t n = block->run_count();
      while (k <= n && runs[k - 1].length != 0) ++k;
      if (k > n) break;
      const CharRun& run = block->Run(k);
      // The empty run right at the caret holds the format for the next typed character; only a
      // forced pass removes it.
      if (!force && block == instance->caret.block && run.start == instance->caret.offset + 1) {
        instance->behaviour_options |= kBehaviourTypingFormat;
        ++k;
        continue;
      }
      const CharRun* left = k > 1 ? &block->Run(k - 1) : nullptr;
      const CharRun* right = k < block->run_count() ? &block->Run(k + 1) : nullptr;
      const bool shares_field = (left != nullptr && left->field_id == run.field_id) ||
                                (right != nullptr && right->field_id == run.field_id);
      // The run may be all that keeps its field alive, so it stays unless a neighbour carries the
      // same field id. After a removal k is not advanced, since the next run has moved into its
      // place.
      if (run.field_id != 0 && !shares_field) {
        ++k;
        continue;
      }
      const bool other_font = (left != nullptr && left->font_id != run.font_id) ||
                              (right != nullptr && right->font_id != run.font_id);
      if (other_font) repaint_from = GetBlockStartPos(instance, block) + run.start - 1;
      (void)DeleteRuns(block, k, k);
      instance->behaviour_options |= kBehaviourRunsDeleted;
    }
  }
  return repaint_from;
}

ErrorCode DropEmptyFieldRun(CEditorInstance* instance, CTextBlock* block, int offset) {
  uint16_t field_id = 0;
  // A block has to keep at least one run, so its only run is stripped of its field instead of
  // being deleted.
  if (block->run_count() == 1) {
    CharRun& run = block->Run(1);
    field_id = run.field_id;
    run.field_id = 0;
    run.field_flags = run.field_extra = run.field_type = run.field_byte = 0;
    run.field_value = 0;
    run.field_word = 0;
  } else {
    const uint16_t k = FindRunAtPos(block->runs.data(), offset, block->run_count(), 0);
    // A run with text still shows the field, so there is nothing to drop.
    if (block->Run(k).length != 0) return kOk;
    field_id = block->Run(k).field_id;
    const ErrorCode rc = DeleteRuns(block, k, k);
    if (rc != kOk) return rc;
  }
  // Other runs may carry the same field id; the count and the field's data go only when none does.
  if (field_id == 0 || FieldExists(instance, field_id, nullptr)) return kOk;
  if (instance->field_count > 0) --instance->field_count;
  // QDN_FIELDDELETED goes through the notification queue, which its owner builds.
  if (instance->field_data != nullptr) return DeleteFieldData(instance, field_id, 0x107);
  return kOk;
}

// Merges a style into a run, or into a copy of one as ApplyCharFormatAtPos does; only its start is
// used to find the paragraph. The merge may exchange the font id, so the run must own a reference
// to it.
void ApplyStyleToRun(CTextBlock* block, CharRun* run, StyleNode* style, uint16_t device) {
  StyleNode* paragraph = ParagraphStyleAt(block, run->start, style);
  // A run without a style of its own counts as formatted by its paragraph's style.
  StyleNode* current = run->style ? run->style : paragraph;
  // With no style to compare against there is nothing to merge, so the run only records the new
  // style.
  if (paragraph == nullptr || current == nullptr) {
    run->style = style;
    return;
  }
  // A character style on the run stays; what it leaves open follows the new paragraph style.
  if (current->format.kind == style_kind::kCharacter && style->format.kind == style_kind::kParagraph) {
    (void)MergeStyleIntoRun(run, current->format, current->format, device, false, style->format);
    return;
  }
  (void)MergeStyleIntoRun(run, current->format, style->format, device, false, paragraph->format);
  // The character root removes a character style: the run is its paragraph's again.
  const bool character_root = style->format.kind == style_kind::kCharacter && style->parent == nullptr;
  run->style = character_root ? paragraph : style;
}

// Returns 0 and leaves the record untouched when the block has no runs. Otherwise the record
// carries every attribute of the run at the offset, with its length as the count.
int GetCharFormatAtPos(const CTextBlock* block, int offset, CharAttributes* attributes) {
  if (block->runs.empty()) return 0;
  const uint16_t k = FindRunAtPos(block->runs.data(), offset, block->run_count(), 0);
  InitCharAttributes(attributes, &block->runs[k - 1u]);
  return 1;
}

// A block without runs and a run whose language is 0 both report the "none" language, so callers
// need not handle 0.
uint16_t GetLanguageAtPos(const CTextBlock* block, int offset) {
  if (block->runs.empty()) return kLanguageNone;
  const uint16_t k = FindRunAtPos(block->runs.data(), offset, block->run_count(), 0);
  const uint16_t language = block->runs[k - 1u].language;
  return language == 0 ? kLanguageNone : language;
}

}  // namespace qd
