/*
 * Answers questions about text fields by walking the character runs from the first block on, and
 * edits the field attributes those runs carry. FindField does the walk for a given id and fills a
 * locator; the functions that read or change the field's runs then revisit just the blocks from
 * its first to its last. Positions are computed anew on each call, so a locator must not be kept
 * across a change to the text or its runs. Clearing a field also updates what the instance holds
 * beside the runs: the field count, the data table and the current and caret field.
 */
#include "fields/field_lookup.h"

#include <cstring>

#include "core/editor_instance.h"
#include "fields/field_data_table.h"
#include "render/char_range_invalidation.h"
#include "store/char_run.h"
#include "store/char_runs.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

uint32_t FilterBit(uint8_t type) {
  switch (type) {
    case 0: return 0x4000;
    case 1: return 0x200;
    case 2: return 0x400;
    case 3: return 0x800;
    case 5: return 0x1000;
    case 6: return 0x2000;
    case 7: return 0x8000;
    case 8: return 0x10000;
    case 9: return 0x20000;
    case 14: return 0x40000;
    case 15: return 0x80000;
    case 16: return 0x100000;
    case 17: return 0x200000;
    default: return 0;  // type 4 never passes a selection
  }
}

constexpr uint32_t kFilterTypeBitsMask = 0x3FFF00;
constexpr uint32_t kFilterWithType = 0x100;

}  // namespace

// Several type bits let several types pass: filter 0x41000 admits types 5 and 14, whose bits are
// 0x1000 and 0x40000. A type that FilterBit maps to 0 passes only when no bit of the mask is set.
bool FieldTypePasses(uint8_t type, uint32_t filter) {
  return (filter & kFilterTypeBitsMask) == 0 || (FilterBit(type) & filter) != 0;
}

bool FindField(const CEditorInstance* instance, uint16_t field_id, FieldLocator* locator, int32_t* length) {
  if (field_id == 0) return false;
  FieldLocator found{};
  int32_t total = 0;
  bool begun = false;
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) {
      if (run.field_id != field_id) {
        // A field's runs lie side by side, so the first foreign run behind them ends the search.
        // The goto leaves both loops at once.
        if (begun) goto done;
        continue;
      }
      if (!begun) {
        begun = true;
        found.flags = run.field_flags;
        found.extra = run.field_extra;
        found.type = run.field_type;
        found.first_block = block;
        found.first_start = run.start;
        // The block start is 0-based and the run start 1-based, so the sum is 1-based: with the
        // block at 100, a run over characters 5 to 7 gives doc_start 105 and doc_end 107.
        found.doc_start = GetBlockStartPos(instance, block) + run.start;
      }
      total += run.length;
      found.last_block = block;
      found.last_index = RunLast(run);
      found.doc_end = GetBlockStartPos(instance, block) + RunLast(run);
    }
  }
done:
  if (!begun) return false;
  if (locator != nullptr) *locator = found;
  if (length != nullptr) *length = total;
  return true;
}

// 0 and -1 must be kept apart: a field whose runs are all zero characters long still exists and
// has length 0.
int32_t GetFieldLength(const CEditorInstance* instance, uint16_t field_id) {
  int32_t length = 0;
  return FindField(instance, field_id, nullptr, &length) ? length : -1;
}

uint16_t GetFieldAtPos(const CTextBlock* block, int offset, uint8_t* flags, uint8_t* extra, uint8_t* type) {
  if (flags != nullptr) *flags = 0;
  if (extra != nullptr) *extra = 0;
  if (type != nullptr) *type = 0;
  if (block == nullptr || block->run_count() == 0) return 0;
  const CharRun& run = block->Run(FindRunAtPos(block->runs.data(), offset, block->run_count(), 0));
  if (run.field_id == 0) return 0;
  if (flags != nullptr) *flags = run.field_flags;
  if (extra != nullptr) *extra = run.field_extra;
  if (type != nullptr) *type = run.field_type;
  return run.field_id;
}

uint32_t GetFieldByIndex(const CEditorInstance* instance, uint32_t n, uint32_t filter) {
  if (n == 0) return 0;
  uint32_t counted = 0;
  uint16_t last = 0;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) {
      if (run.field_id == 0 || !FieldTypePasses(run.field_type, filter)) continue;
      // A field split into several runs, even over several blocks, counts once. Runs with ids 5,
      // 5, 0, 9 make field 9 the second.
      if (run.field_id == last) continue;
      last = run.field_id;
      if (++counted == n) {
        return (filter & kFilterWithType) != 0 ? static_cast<uint32_t>(run.field_type) << 16 | run.field_id
                                               : run.field_id;
      }
    }
  }
  return 0;
}

bool ApplyFieldAttributeWord(CharRun* run, uint16_t low, uint16_t high) {
  // Each attribute has a set bit and a clear bit, and with neither in the word it stays as it is.
  // Clearing comes before setting, so set wins in pair when both are given. Form fields lose bit
  // 0x0800 here, so kFieldFlagEdges can be set on them but not cleared.
  if (IsFormFieldType(run->field_type)) low &= static_cast<uint16_t>(~0x0800);
  uint8_t& f = run->field_flags;
  uint8_t& x = run->field_extra;
  bool changed = false;
  const auto pair = [&](uint16_t set, uint16_t clear, uint8_t bit) {
    if (low & clear) f &= static_cast<uint8_t>(~bit);
    if (low & set) f |= bit;
  };
  pair(0x0001, 0x8000, kFieldFlagOwnDelete);
  pair(0x0002, 0x4000, kFieldFlagLocked);
  pair(0x0010, 0x0800, kFieldFlagEdges);
  pair(0x0020, 0x0400, 0x20);
  pair(0x0040, 0x0200, 0x40);
  // The two kinds of highlight exclude each other: setting one clears the other, and 0x1000 clears
  // both. The tests run in order, so a word with both 0x0008 and high 0x0002 ends with
  // always-highlight.
  if (low & 0x0008) {
    changed |= (f & kFieldFlagHighlight) == 0;
    x &= static_cast<uint8_t>(~kFieldExtraAlwaysHighlight);
    f |= kFieldFlagHighlight;
  }
  if (low & 0x1000) {
    changed |= (f & kFieldFlagHighlight) != 0 || (x & kFieldExtraAlwaysHighlight) != 0;
    f &= static_cast<uint8_t>(~kFieldFlagHighlight);
    x &= static_cast<uint8_t>(~kFieldExtraAlwaysHighlight);
  }
  if (high & 0x8000) x &= static_cast<uint8_t>(~kFieldExtraNoProofing);
  if (high & 0x0001) x |= kFieldExtraNoProofing;
  if (high & 0x0002) {
    changed |= (x & kFieldExtraAlwaysHighlight) == 0;
    f &= static_cast<uint8_t>(~kFieldFlagHighlight);
    x |= kFieldExtraAlwaysHighlight;
  }
  if (high & 0x2000) {
    changed |= (x & kFieldExtraFormLocked) != 0;
    x &= static_cast<uint8_t>(~kFieldExtraFormLocked);
  }
  if (high & 0x0004) {
    changed |= (x & kFieldExtraFormLocked) == 0;
    x |= kFieldExtraFormLocked;
  }
  return changed;
}

bool SetFieldAttributes(HWND window, CEditorInstance* instance, uint16_t field_id, uint16_t low, uint16_t high) {
  FieldLocator where{};
  if (!FindField(instance, field_id, &where, nullptr)) return false;
  bool changed = false;
  for (CTextBlock* block = where.first_block; block != nullptr; block = block->next) {
    for (CharRun& run : block->runs) {
      if (run.field_id == field_id) changed = ApplyFieldAttributeWord(&run, low, high);
    }
    if (block == where.last_block) break;
  }
  if (changed) InvalidateCharRange(window, instance, nullptr, where.doc_start - 1, where.doc_end);
  return true;
}

uint32_t GetFieldAttributes(const CEditorInstance* instance, uint16_t field_id) {
  FieldLocator where{};
  if (!FindField(instance, field_id, &where, nullptr)) return 0;
  const uint8_t f = where.flags;
  const uint8_t x = where.extra;
  // Apart from highlighting, each attribute tested reports either its set or its clear bit, so the
  // word of an existing field is never 0. A field with just the locked flag gives 0xA0009E02.
  // Under always-highlight alone both low highlight bits stay clear and high bit 0x0002 tells it.
  uint32_t low = 0;
  low |= (f & kFieldFlagOwnDelete) ? 0x0001 : 0x8000;
  low |= (f & kFieldFlagLocked) ? 0x0002 : 0x4000;
  low |= (f & kFieldFlagEdges) ? 0x0010 : 0x0800;
  low |= (f & 0x20) ? 0x0020 : 0x0400;
  low |= (f & 0x40) ? 0x0040 : 0x0200;
  if (f & kFieldFlagHighlight) {
    low |= 0x0008;
  } else if ((x & kFieldExtraAlwaysHighlight) == 0) {
    low |= 0x1000;
  }
  uint32_t high = 0;
  high |= (x & kFieldExtraNoProofing) ? 0x0001 : 0x8000;
  high |= (x & kFieldExtraFormLocked) ? 0x0004 : 0x2000;
  high |= x & kFieldExtraAlwaysHighlight;
  return high << 16 | low;
}

bool GetFieldText(const CEditorInstance* instance, uint16_t field_id, WCHAR* buffer) {
  FieldLocator where{};
  if (!FindField(instance, field_id, &where, nullptr)) return false;
  int n = 0;
  for (const CTextBlock* block = where.first_block; block != nullptr; block = block->next) {
    // Each block's part is copied as one span from its first run to its last: a run with start 3
    // and length 4 gives from 2 and to 6, four characters. Parts of different blocks follow each
    // other with nothing between them.
    int from = 0, to = 0;  // 0-based, to exclusive
    bool any = false;
    for (const CharRun& run : block->runs) {
      if (run.field_id != field_id || run.length == 0) continue;
      if (!any) from = run.start - 1;
      any = true;
      to = RunLast(run);
    }
    if (any && block->chars()[from] != kFieldPlaceholder) {
      std::memcpy(buffer + n, block->chars() + from, static_cast<size_t>(to - from) * sizeof(WCHAR));
      n += to - from;
    }
    if (block == where.last_block) break;
  }
  buffer[n] = 0;
  return true;
}

bool ClearFieldRuns(CEditorInstance* instance, uint16_t field_id, uint16_t* error) {
  if (error != nullptr) *error = 0;
  FieldLocator where{};
  if (!FindField(instance, field_id, &where, nullptr)) return false;
  bool had_data = false;
  for (CTextBlock* block = where.first_block; block != nullptr; block = block->next) {
    for (CharRun& run : block->runs) {
      if (run.field_id != field_id) continue;
      // Noted before the run is wiped, since its flags and type tell whether a data entry has to
      // be looked for.
      had_data |= (run.field_flags & kFieldFlagHostData) != 0 || run.field_type != 0;
      run.field_id = 0;
      run.field_flags = 0;
      run.field_type = 0;
      run.field_extra = 0;
      run.field_value = 0;
      run.field_byte = 0;
      run.field_word = 0;
    }
    // Without field attributes a run can equal its neighbours. They are joined only after the loop
    // over this block's runs has ended.
    MergeEqualRuns(block);
    if (block == where.last_block) break;
  }
  if (instance->field_count > 0) --instance->field_count;
  FieldDataEntry entry{};
  if (had_data && GetFieldDataEntry(instance, field_id, &entry)) {
    const ErrorCode rc = DeleteFieldData(instance, field_id, kFieldDataMarkOnly | 0x7);
    if (error != nullptr) *error = static_cast<uint16_t>(rc);
  }
  // The remembered ids are reset as well, or the instance would go on naming a field that no run
  // carries.
  if (instance->current_field_id == field_id) instance->current_field_id = 0;
  if (instance->caret_field_id == field_id) {
    instance->caret_field_id = 0;
    instance->caret_field_flags = 0;
    instance->caret_field_extra = 0;
    instance->caret_field_type = 0;
  }
  return true;
}

}  // namespace qd
