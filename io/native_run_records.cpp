// Applying the RunRecords of a piece (see native_run_records.h).
#include "io/native_run_records.h"

#include <vector>

#include "core/editor_instance.h"
#include "core/flag_words.h"
#include "fields/field_data_table.h"
#include "fields/range_field_lists.h"
#include "format/char_format_ops.h"
#include "format/style_loading.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourEmptyRunsCreated = 0x2000;
constexpr uint8_t kFieldHostDataFlag = 0x80;
constexpr uint8_t kFieldTargetType = 4;
constexpr uint8_t kFieldPageNumberType = 3;
constexpr uint8_t kFieldTextFormType = 16;
constexpr int32_t kPageNumberDefault = 0x30001;
constexpr uint8_t kFieldByteDefault = 60;
constexpr int16_t kFormFieldNumberDefault = 2000;
constexpr ErrorCode kErrorRunRange = 51210;  // a run outside the piece's text
constexpr int kTargetKind = 3;

// One consecutive group of FieldDataRecords, consumed from its start.
struct FieldGroup {
  uint32_t at = 0;  // offset in the record of the next one
  uint16_t left = 0;
};

struct FieldData {
  FieldDataHead head{};
  uint32_t data = 0;  // offset of the data in the record
};

// The record at the group's cursor; the walk of the record bounded every one of them.
FieldData PeekField(const PieceRecordView& record, const FieldGroup& group) {
  FieldData field;
  field.head = record.Get<FieldDataHead>(group.at, 0);
  field.data = group.at + sizeof(FieldDataHead);
  return field;
}

FieldData TakeField(const PieceRecordView& record, FieldGroup* group) {
  const FieldData field = PeekField(record, *group);
  group->at = field.data + field.head.data_length;
  --group->left;
  return field;
}

// Splits the base array into host data (kind 0), type data and name entries (kind 16).
void SplitFieldGroups(const PieceRecordView& record, FieldGroup groups[3]) {
  FieldGroup all{record.blocks.field_data, record.blocks.head.field_data};
  int group = 0;
  groups[0].at = all.at;
  while (all.left > 0) {
    const FieldData field = PeekField(record, all);
    const int kind_group = field.head.kind == 0 ? 0 : (field.head.kind == kFieldTextFormType ? 2 : 1);
    while (group < kind_group) {
      ++group;
      groups[group].at = all.at;
    }
    ++groups[group].left;
    (void)TakeField(record, &all);
  }
  for (int g = group + 1; g < 3; ++g) groups[g].at = all.at;
}

// The data of a field record as a zero-terminated UTF-16 text: nonzero, even, last unit 0.
bool IsWideText(const PieceRecordView& record, const FieldData& field) {
  const uint32_t n = field.head.data_length;
  if (n == 0 || (n % 2) != 0) return false;
  uint16_t last = 0xFFFF;
  return ReadAt(record.data, record.size, size_t{field.data} + n - 2, &last) && last == 0;
}

// A type-4 field becomes a position-only target at the field's first character.
ErrorCode ConvertTargetFieldRun(const NativeReadContext& context, CTextBlock* block, uint16_t offset,
                                const RunRecord& run, const PieceRecordView& record, FieldGroup* type_data,
                                FieldGroup* host_data) {
  if (type_data->left == 0) return kOk;
  const FieldData peek = PeekField(record, *type_data);
  if (peek.head.field_id != run.field_id || peek.head.kind != kFieldTargetType) return kOk;
  const FieldData text = TakeField(record, type_data);
  if (!IsWideText(record, text)) return kOk;
  const int32_t start = GetBlockStartPos(context.instance, block) + offset + run.start - 1;
  const uint32_t flags = (run.field_flags & 0x1) != 0 ? 64u : 128u;
  if (host_data->left > 0 && PeekField(record, *host_data).head.field_id == run.field_id) {
    (void)TakeField(record, host_data);  // its value and name are not kept by the least form
  }
  return AddRangeField(context.instance, kTargetKind, start, start, flags);
}

// The field at the insertion point, as the run there carries it.
struct ExistingField {
  uint16_t id = 0;
  uint8_t type = 0, flags = 0, extra = 0, byte = 0;
  uint32_t value = 0;
  int16_t number = 0;
};

ExistingField FieldAtInsertion(const CTextBlock& block, uint16_t offset) {
  ExistingField f;
  const uint16_t index = FindRunAtPos(block.runs.data(), offset + 1, block.run_count(), 1);
  if (index == 0 || index > block.run_count()) return f;
  const CharRun& r = block.Run(index);
  f = {r.field_id, r.field_type, r.field_flags, r.field_extra, r.field_byte, r.field_value, r.field_word};
  return f;
}

// Values that a run without an extension takes over from the run before it.
struct RunExtras {
  RunExtension extension{};
  StyleNode* style = nullptr;
};

}  // namespace

ErrorCode ApplyRunRecords(const NativeReadContext& context, CTextBlock* block, const PieceRecordView& record,
                          const LOGFONTW* fonts, uint16_t offset, uint32_t options) {
  const PieceBlocks& b = record.blocks;
  CEditorInstance* instance = context.instance;
  if (block->run_count() == 0) return read_error::kNoRuns;
  std::vector<bool> used(b.head.fonts + 1u, false);
  for (uint32_t i = 0; i < b.head.runs; ++i) {
    const uint16_t index = record.Get<RunRecord>(b.runs, i).font_index;
    if (index == 0 || index > b.head.fonts) return read_error::kFontIndexes;
    used[index] = true;
  }
  for (uint32_t i = 1; i <= b.head.fonts; ++i) {
    if (!used[i]) return read_error::kFontIndexes;
  }
  // Every run must lie inside the text before any is written.
  for (uint32_t i = 0; i < b.head.runs; ++i) {
    const auto run = record.Get<RunRecord>(b.runs, i);
    if (run.start == 0 || uint32_t{run.start} - 1 + run.length + offset > block->length) return kErrorRunRange;
  }
  FieldGroup groups[3];
  SplitFieldGroups(record, groups);
  FieldGroup& host_data = groups[0];
  FieldGroup& type_data = groups[1];
  FieldGroup& names = groups[2];
  FieldGroup second{b.second_field_data, (b.flags2 & piece_flag2::kSecondFieldData) ? b.second_field_data_count
                                                                                     : uint16_t{0}};
  const ExistingField existing = FieldAtInsertion(*block, offset);
  const bool extended = (b.head.flags & piece_flag::kRunExtensions) != 0;
  RunExtras extras;
  extras.extension.width_percent = 100;
  extras.extension.field_byte = kFieldByteDefault;
  uint16_t previous_stored = 0;
  uint16_t previous_id = 0;
  ErrorCode rc = kOk;
  for (uint32_t n = 0; n < b.head.runs && rc == kOk; ++n) {
    const auto run = record.Get<RunRecord>(b.runs, n);
    const bool first_or_last = n == 0 || n + 1 == b.head.runs;
    if (extended) {
      extras.extension = record.Get<RunExtension>(b.run_extensions, n);
      extras.style = nullptr;
      const uint16_t number = extras.extension.style_number;
      if (number != 0 && context.styles != nullptr && number <= context.styles->count) {
        extras.style = ResolveStyleRecord(context.root_style, context.styles, number);
      }
    }
    const RunExtension& e = extras.extension;
    // a. The font, with the script metrics of the run's effects.
    LOGFONTW font = fonts[run.font_index - 1];
    const uint16_t width_percent = e.width_percent == 0 ? uint16_t{100} : e.width_percent;
    int16_t script_offset = 0;
    int16_t small_caps = 0;
    const int size_percent =
        ComputeScriptMetrics(e.effects, instance->formatting_device, width_percent, &font, &script_offset, &small_caps);
    int16_t font_id = 0;
    CFontTable* table = ProcessFontTable();
    rc = table != nullptr ? table->TryInternFont(fonts[run.font_index - 1], static_cast<uint16_t>(size_percent),
                                                 width_percent, &font_id)
                          : read_error::kFontIntern;
    if (rc != kOk) break;
    // b. The field id.
    uint16_t id = run.field_id;
    if (options & read_option::kNewFieldIds) {
      if (existing.id != 0 && existing.type != kFieldTargetType && existing.type != 14) id = existing.id;
      else if (run.field_id != 0) id = n > 0 && run.field_id == previous_stored ? previous_id : FindFreeFieldId(instance);
    }
    // c. Setting the field up at the run that starts it.
    const bool starts = n == 0 || run.field_id != previous_stored;
    if (id != 0 && id != existing.id && starts) {
      if (run.field_type == kFieldTargetType) {
        rc = ConvertTargetFieldRun(context, block, offset, run, record, &type_data, &host_data);
        id = 0;
        if (rc != kOk) {
          (void)table->TryRelease(font_id, false);
          break;
        }
      } else {
        ErrorCode last_set = kOk;
        const bool keep_host = first_or_last || (options & read_option::kKeepHostData) != 0;
        if ((run.field_flags & kFieldHostDataFlag) != 0 && host_data.left > 0) {
          const FieldData h = TakeField(record, &host_data);
          if (h.head.field_id == run.field_id) last_set = SetFieldData(instance, id, 0, h.head.value, keep_host);
        }
        if (run.field_type != 0) {
          FieldDataHead t{};
          if (run.field_type == kFieldPageNumberType) {
            if (type_data.left > 0 && PeekField(record, type_data).head.kind == kFieldPageNumberType) {
              t = TakeField(record, &type_data).head;
            } else {
              t = FieldDataHead{run.field_id, kFieldPageNumberType, 0, 0, kPageNumberDefault, 0};
            }
          } else if (run.field_type == kFieldTextFormType) {
            t = FieldDataHead{run.field_id, kFieldTextFormType, 0, 0, 0, 0};
          } else if (type_data.left > 0) {
            t = TakeField(record, &type_data).head;
          }
          if (t.field_id == run.field_id && t.kind == run.field_type) {
            last_set = SetFieldData(instance, id, run.field_type, t.value, first_or_last);
          }
          // Field names are not kept by the least form of the field table; the entry is used up.
          if (run.field_type == kFieldTextFormType && names.left > 0 &&
              PeekField(record, names).head.field_id == run.field_id) {
            (void)TakeField(record, &names);
          }
        }
        bool second_applied = false;
        if (second.left > 0 && PeekField(record, second).head.field_id == run.field_id) {
          (void)TakeField(record, &second);  // the second data block is not kept by the least form
          second_applied = true;
        }
        if (!second_applied && last_set != kOk) id = 0;
      }
    }
    previous_stored = run.field_id;
    previous_id = id;
    // d. and e. The extension's field values and the form-field defaults.
    uint8_t field_flags = run.field_flags;
    uint8_t field_byte = e.field_byte == 0 && (run.field_flags & 0x8) != 0 ? kFieldByteDefault : e.field_byte;
    int16_t field_number = e.field_number;
    if (run.field_type >= 15 && run.field_type <= 17) {
      if (field_number == 0) field_number = kFormFieldNumberDefault;
    } else {
      field_number = 0;
    }
    if (run.field_type >= 14 && run.field_type <= 17) field_flags |= 0x10;
    // f. The change record.
    CharAttributes change;
    InitCharAttributes(&change, nullptr);
    change.baseline_shift = run.baseline;
    change.text_color = run.text_color;
    change.background_color = run.background_color;
    change.field_id = id;
    const bool inside_existing = id != 0 && id == existing.id;
    change.field_flags = inside_existing ? existing.flags : field_flags;
    change.field_extra = inside_existing ? existing.extra : e.field_extra;
    change.field_type = inside_existing ? existing.type : run.field_type;
    change.field_value = inside_existing ? existing.value : e.field_word;
    change.field_byte = inside_existing ? existing.byte : field_byte;
    change.field_word = inside_existing ? existing.number : field_number;
    if (id == 0) {
      change.field_flags = 0;
      change.field_extra = 0;
      change.field_type = 0;
    }
    change.style = extras.style;
    change.language = static_cast<int16_t>(e.language);
    change.effects_change = MakeGroupedFlagRequest(e.effects);
    change.spacing = e.spacing;
    change.script_offset = script_offset;
    change.small_caps_percent = small_caps;
    change.width_percent = static_cast<int16_t>(width_percent);
    // g. Into the block.
    rc = SetRunFormat(block, font_id, run.start + offset, run.length, change);
    if (rc != kOk) {
      (void)table->TryRelease(font_id, false);
      break;
    }
    instance->behaviour_options |= kBehaviourCharFormatsChanged;
    if (run.length == 0) instance->behaviour_options |= kBehaviourEmptyRunsCreated;
  }
  MergeEqualRuns(block);
  // The count changes only when a run carried a field; recounting costs a walk of the whole
  // document, which a piece of plain runs need not pay.
  bool fields = existing.id != 0;
  for (uint32_t n = 0; n < b.head.runs && !fields; ++n) fields = record.Get<RunRecord>(b.runs, n).field_id != 0;
  if (fields) instance->field_count = CountFields(instance);
  return rc;
}

}  // namespace qd
