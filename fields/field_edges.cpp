/*
 * Classifies a caret offset against the fields around it and adjusts the typing run to match.
 * FindFieldEdgeAtPos compares the run at the offset with its two neighbours and gives edge flags.
 * ApplyFieldEdgeRule hands these with the action code to Decide, which picks an outcome without
 * touching the text, and then carries that outcome out on the caret's block. A successful change
 * raises kEmptyRunCleanup in the instance's behaviour_options.
 */
#include "fields/field_edges.h"

#include <initializer_list>

#include "core/editor_instance.h"
#include "edit/edit_bits.h"
#include "store/char_runs.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

using namespace field_edge;

constexpr uint8_t kFieldHasEdges = 0x10;

// What becomes of the typing run. kDrop deletes it, kPrepareLeft changes the format one character
// before the caret, and the others but kNone change it at the caret, where kJoin keeps the field
// and the rest carry none.
enum class Outcome { kNone, kDrop, kJoin, kFollow, kBeforeField, kAfterField, kStyle, kPrepareLeft };

bool Counts(const CharRun& run, bool force) { return force || (run.field_flags & kFieldHasEdges) != 0; }
bool IsField(const CharRun* run, bool force) { return run != nullptr && run->field_id != 0 && Counts(*run, force); }
bool In(int code, std::initializer_list<int> codes) {
  for (int c : codes) {
    if (c == code) return true;
  }
  return false;
}

// The outcome of the rule for edge flags e at a caret offset.
Outcome Decide(uint8_t e, int code, int offset, bool single_run, bool typing_last_or_before_field) {
  // Two fields can meet at the offset, so the case with both flags is settled apart. There the
  // side of the typing run matters: code 5 drops an outside run but gives kAfterField for an
  // inside one.
  const bool starts = e & kStarts;
  const bool ends = e & kEnds;
  if (starts && ends) {
    if (e & kTypingOutside) {
      if (In(code, {1, 5, 8})) return Outcome::kDrop;
      if (In(code, {3, 4, 6, 7})) return Outcome::kJoin;
      return Outcome::kNone;
    }
    if (e & kTypingInside) {
      if (In(code, {1, 8})) return Outcome::kDrop;
      if (In(code, {2, 5})) return Outcome::kAfterField;
      return Outcome::kNone;
    }
    if (In(code, {2, 4})) return Outcome::kBeforeField;
    if (In(code, {3, 6, 7})) return Outcome::kJoin;
    if (code == 5 && (e & kAfterFirst)) return Outcome::kPrepareLeft;
    return Outcome::kNone;
  }
  if (starts) {
    if (offset != 0) {
      if (e & kTypingInside) return In(code, {2, 5, 8}) ? Outcome::kDrop : Outcome::kNone;
      return In(code, {1, 4, 6, 7}) ? Outcome::kJoin : Outcome::kNone;
    }
    if (e & kTypingInside) return In(code, {1, 4, 7}) ? Outcome::kDrop : Outcome::kNone;
    if (!In(code, {2, 5, 8})) return Outcome::kNone;
    return single_run ? Outcome::kStyle : Outcome::kAfterField;
  }
  // A caret after the first character of a longer field has kAfterFirst without kEnds, so this
  // test stands outside the branch for ends.
  if (code == 5 && (e & kAfterFirst)) return Outcome::kPrepareLeft;
  if (ends) {
    if (e & kTypingOutside) return In(code, {1, 5, 8}) ? Outcome::kDrop : Outcome::kNone;
    if (!In(code, {2, 4, 6, 7})) return Outcome::kNone;
    if (single_run) return Outcome::kStyle;
    return typing_last_or_before_field ? Outcome::kBeforeField : Outcome::kFollow;
  }
  return code == 5 && (e & kOneAfterEnd) ? Outcome::kPrepareLeft : Outcome::kNone;
}

// A typing-format change at the offset; the join keeps the base run's field, the others
// carry none.
bool ChangeTypingFormat(CEditorInstance* instance, CTextBlock* block, int offset, int mode, bool keep_field) {
  CharAttributes change;
  InitCharAttributes(&change, nullptr);
  if (!keep_field) change.field_id = 0;
  if (ApplyCharFormatAtPos(block, offset, nullptr, nullptr, instance->formatting_device, &change, mode) != kOk) {
    return false;
  }
  instance->behaviour_options |= behaviour_bits::kEmptyRunCleanup;
  return true;
}

}  // namespace

uint8_t FindFieldEdgeAtPos(const CTextBlock* block, int offset, uint16_t* run_index, uint16_t* field_id, bool force) {
  const uint16_t n = block->run_count();
  const uint16_t k = FindRunAtPos(block->runs.data(), offset, n, 0);
  if (run_index != nullptr) *run_index = k;
  if (field_id != nullptr) *field_id = 0;
  const CharRun& r = block->Run(k);
  const CharRun* p = k > 1 ? &block->Run(k - 1) : nullptr;
  const CharRun* q = k < n ? &block->Run(k + 1) : nullptr;
  const bool p_has = p != nullptr && p->field_id != 0;
  const bool q_has = q != nullptr && q->field_id != 0;
  uint16_t starting = 0;
  uint16_t ending = 0;
  uint8_t e = 0;
  // For an empty run the neighbours decide. Between fields 3 and 4 that both count, an empty run
  // without field gives kEnds, kTypingOutside and kStarts, 0x25; an empty run of field 4 itself
  // gives 0x15.
  if (r.length == 0) {
    if (r.field_id != 0 && !p_has && !q_has) return 0;
    if (r.field_id == 0) {
      if (k == 1) {
        if (IsField(q, force)) e = kStarts | kTypingInside;
      } else if (IsField(p, force)) {
        e = kEnds | kTypingOutside;
        ending = p->field_id;
      }
      if (IsField(q, force)) {
        e |= kStarts;
        starting = q->field_id;
      }
    } else if ((k == 1 || p->field_id != r.field_id) && q != nullptr && q->field_id == r.field_id && Counts(r, force)) {
      e = kStarts | kTypingInside;
      starting = r.field_id;
    }
    if ((e & (kStarts | kTypingInside)) && IsField(p, force)) {
      e |= kEnds;
      ending = p->field_id;
    }
  } else if (r.field_id == 0) {
    if (p != nullptr && IsField(p, force) && p->length != 0 && offset == r.start) e |= kOneAfterEnd;
    if (IsField(q, force) && offset == RunLast(r)) {
      e |= kStarts;
      starting = q->field_id;
    }
  } else if (Counts(r, force)) {
    // Run starts are 1-based and offsets 0-based: for a run with start 5, offset 4 is before its
    // first character and offset 5 right after it.
    if (offset == r.start - 1) {
      e |= kStarts;
      starting = r.field_id;
    }
    if (offset == r.start && (k == 1 || p->field_id != r.field_id) && !(p != nullptr && p->length == 0 && p_has)) {
      e |= kAfterFirst;
    }
    if (offset == RunLast(r) && (k == n || q->field_id != r.field_id)) {
      e |= kEnds;
      ending = r.field_id;
    }
    // Where two fields touch, the offset ends one and starts the other. Between fields 3 and 4
    // both flags are set and field_id receives 4, as a start wins over an end.
    if (q_has && offset == RunLast(r) && q->field_id != r.field_id) {
      e |= kStarts;
      starting = q->field_id;
    }
  }
  if (field_id != nullptr) *field_id = starting != 0 ? starting : ending;
  return e;
}

int ApplyFieldEdgeRule(CEditorInstance* instance, int code, bool force) {
  CTextBlock* block = instance->caret.block;
  if (instance->field_count == 0 || block == nullptr) return 1;
  const int offset = instance->caret.offset;
  uint16_t k = 0;
  const uint8_t e = FindFieldEdgeAtPos(block, offset, &k, nullptr, force);
  if (e == 0) return 1;
  const uint16_t n = block->run_count();
  // k == n is tested first, so Run(k + 1) is read just when a next run exists.
  const bool typing_last_or_before_field = k == n || block->Run(k + 1).field_id != 0;
  switch (Decide(e, code, offset, n == 1, typing_last_or_before_field)) {
    // The run goes only if it is empty and not the block's sole run; otherwise the answer is 1 and
    // nothing changes.
    case Outcome::kDrop:
      // Typing then takes the format of the character before the caret.
      if (block->Run(k).length != 0 || n == 1 || DeleteRuns(block, k, k) != kOk) return 1;
      instance->behaviour_options |= behaviour_bits::kEmptyRunCleanup;
      return 2;
    case Outcome::kJoin:
      return ChangeTypingFormat(instance, block, offset, kTypingOneChar, true) ? 2 : 1;
    case Outcome::kFollow:
      return ChangeTypingFormat(instance, block, offset, kTypingOneChar, false) ? 2 : 1;
    case Outcome::kBeforeField:
      return ChangeTypingFormat(instance, block, offset, kTypingFieldBack, false) ? 2 : 1;
    case Outcome::kAfterField:
      return ChangeTypingFormat(instance, block, offset, kTypingFieldForward, false) ? 2 : 1;
    case Outcome::kStyle:
      return ChangeTypingFormat(instance, block, offset, kTypingStyle, false) ? 2 : 1;
    case Outcome::kPrepareLeft:
      // The format is prepared one character to the left, but the answer stays 1, so the caller
      // still performs its own step.
      if (offset > 0) (void)ChangeTypingFormat(instance, block, offset - 1, kTypingOneChar, true);
      return 1;
    case Outcome::kNone:
      return 1;
  }
  return 1;
}

}  // namespace qd
