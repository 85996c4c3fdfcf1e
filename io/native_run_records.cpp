// Applying the RunRecords of a piece (see native_run_records.h).
#include "io/native_run_records.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/flag_words.h"
#include "core/small_buffer.h"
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

// The three groups of the base array and the second field-data block.
struct FieldGroups {
  FieldGroup host_data, type_data, names, second;
};

// Splits the base array into host data (kind 0), type data and name entries (kind 16).
void SplitFieldGroups(const PieceRecordView& record, FieldGroups* groups) {
  FieldGroup* split[3] = {&groups->host_data, &groups->type_data, &groups->names};
  FieldGroup all{record.blocks.field_data, record.blocks.head.field_data};
  int group = 0;
  split[0]->at = all.at;
  while (all.left > 0) {
    const FieldData field = PeekField(record, all);
    const int kind_group = field.head.kind == 0 ? 0 : (field.head.kind == kFieldTextFormType ? 2 : 1);
    while (group < kind_group) {
      ++group;
      split[group]->at = all.at;
    }
    ++split[group]->left;
    (void)TakeField(record, &all);
  }
  for (int g = group + 1; g < 3; ++g) split[g]->at = all.at;
  const PieceBlocks& b = record.blocks;
  groups->second = {b.second_field_data,
                    (b.flags2 & piece_flag2::kSecondFieldData) ? b.second_field_data_count : uint16_t{0}};
}

const void* DataOf(const PieceRecordView& record, const FieldData& field) {
  return field.head.data_length > 0 ? record.data + field.data : nullptr;
}

// The id-th string of the piece, empty when the id names none.
std::u16string PoolText(const PieceRecordView& record, uint16_t id) {
  uint32_t length = 0;
  const uint8_t* text = GetPoolString(record.strings, id, &length);
  std::u16string s(text != nullptr ? length : 0, u'\0');
  if (!s.empty()) std::memcpy(s.data(), text, length * sizeof(char16_t));
  return s;
}

// The field's data was refused: its runs keep no field id.
constexpr ErrorCode kFieldRefused = 0xFFFF;

// The host data, type data, name and extra block of the field that the run starts. 0,
// kFieldRefused, or the error that ends the runs.
ErrorCode SetUpField(CEditorInstance* instance, const PieceRecordView& record, const RunRecord& run, uint16_t id,
                     bool first_or_last, uint32_t options, FieldGroups* groups) {
  ErrorCode last_set = kOk;
  const bool keep_host = first_or_last || (options & read_option::kKeepHostData) != 0;
  if ((run.field_flags & kFieldHostDataFlag) != 0 && groups->host_data.left > 0) {
    const FieldData h = TakeField(record, &groups->host_data);
    if (h.head.field_id == run.field_id) {
      last_set = SetFieldData(instance, id, 0, h.head.value, h.head.data_length, DataOf(record, h), keep_host);
    }
  }
  const uint8_t type = run.field_type;
  if (type != 0) {
    FieldData t{};
    FieldGroup& type_data = groups->type_data;
    if (type == kFieldPageNumberType) {
      if (type_data.left > 0 && PeekField(record, type_data).head.kind == kFieldPageNumberType) {
        t = TakeField(record, &type_data);
      } else {
        t.head = FieldDataHead{run.field_id, kFieldPageNumberType, 0, 0, kPageNumberDefault, 0};
      }
    } else if (type == kFieldTextFormType) {
      t.head = FieldDataHead{run.field_id, kFieldTextFormType, 0, 0, 0, 0};
    } else if (type_data.left > 0) {
      t = TakeField(record, &type_data);
    }
    if (t.head.field_id == run.field_id && t.head.kind == type) {
      last_set = SetFieldData(instance, id, type, t.head.value, t.head.data_length, DataOf(record, t), first_or_last);
      if (t.head.name_id != 0 && t.head.name_id <= record.strings.count && TypeHasName(type)) {
        (void)SetFieldName(instance, id, PoolText(record, t.head.name_id).c_str());
      }
    }
    // A text form field takes its name from its name entry only.
    FieldGroup& names = groups->names;
    if (type == kFieldTextFormType && names.left > 0 && PeekField(record, names).head.field_id == run.field_id) {
      const FieldData n = TakeField(record, &names);
      if (n.head.name_id != 0 && n.head.name_id <= record.strings.count) {
        (void)SetFieldName(instance, id, PoolText(record, n.head.name_id).c_str());
      }
    }
  }
  bool second_applied = false;
  FieldGroup& second = groups->second;
  if (second.left > 0 && PeekField(record, second).head.field_id == run.field_id) {
    const FieldData x = TakeField(record, &second);
    const ErrorCode rc = ReplaceFieldDataBlock(instance, id, x.head.kind, 0, x.head.data_length, DataOf(record, x),
                                               kFieldBlockExtra);
    if (rc != kOk) return rc;
    second_applied = true;
  }
  if (!second_applied && last_set != kOk) return kFieldRefused;
  // A typed field without its type data could not be written again (every such field needs
  // a record that is not empty): it is not kept as a field.
  if (type != 0 && type != kFieldTextFormType) {
    FieldDataEntry entry{};
    if (!GetFieldDataEntry(instance, id, &entry) || !HasTypeData(entry)) return kFieldRefused;
  }
  return kOk;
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
    (void)TakeField(record, host_data);  // the least form of a target keeps no value or name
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

// The fonts a piece's runs got so far: the runs of a piece use a few fonts over and over,
// and one more reference to an id is cheaper than looking a description up again.
struct InternedFont {
  uint16_t index, size_percent, width_percent;
  int16_t id;
};

// interned has room for an entry a run (a run adds one at most); count of them are in use.
ErrorCode InternRunFont(CFontTable* table, const LOGFONTW* fonts, uint16_t index, uint16_t size_percent,
                        uint16_t width_percent, InternedFont* interned, uint32_t* count, int16_t* id) {
  for (uint32_t i = 0; i < *count; ++i) {
    const InternedFont& f = interned[i];
    if (f.index != index || f.size_percent != size_percent || f.width_percent != width_percent) continue;
    *id = f.id;
    if (table->TryAddRef(id) == kOk && *id != 0) return kOk;
    break;  // gone meanwhile: look it up again
  }
  const ErrorCode rc = table->TryInternFont(fonts[index - 1], size_percent, width_percent, id);
  if (rc == kOk) interned[(*count)++] = {index, size_percent, width_percent, *id};
  return rc;
}

// The script metrics a run's font and effects gave.
struct RunMetrics {
  uint16_t font_index = 0;
  uint16_t effects = 0;
  uint16_t width_percent = 0;
  int size_percent = 0;  // 0: none yet
  int16_t script_offset = 0;
  int16_t small_caps = 0;
};

// Values that a run without an extension takes over from the run before it.
struct RunExtras {
  RunExtension extension{};
  StyleNode* style = nullptr;
};

// A block of one run over exactly the piece's text, and runs that carry no field and are
// none of them empty: the runs are built in one go rather than one SetRunFormat each.
bool TakesRunsInOneGo(const CTextBlock& block, const PieceRecordView& record, const RunRecord* runs, uint16_t offset,
                      const ExistingField& existing) {
  if (!FreshBlockRoadInUse() || offset != 0 || existing.id != 0 || block.run_count() != 1) return false;
  const CharRun& only = block.Run(1);
  if (only.start != 1 || only.length != block.length || block.length != record.text_length) return false;
  const PieceBlocks& b = record.blocks;
  for (uint32_t n = 0; n < b.head.runs; ++n) {
    if (runs[n].length == 0 || runs[n].field_id != 0) return false;
  }
  return true;
}

bool g_plain_run_loop = true;

// The runs of a piece in one go that has no run extensions: every run takes the default
// extension, so its script metrics are those of its font alone (worked out once a font) and
// the runs are built straight from the records. What the general loop gives, failures too.
ErrorCode ApplyPlainRuns(CEditorInstance* instance, CTextBlock* block, const PieceRecordView& record,
                         const RunRecord* runs, const LOGFONTW* fonts, CFontTable* table) {
  const PieceBlocks& b = record.blocks;
  struct FontMetrics {
    int size_percent;  // 0: not worked out yet
    int16_t script_offset, small_caps;
  };
  SmallBuffer<FontMetrics, 64> metrics(b.head.fonts + 1u, FontMetrics{0, 0, 0});
  SmallBuffer<InternedFont, 32> interned(b.head.runs);
  uint32_t interned_count = 0;
  SmallBuffer<PlainRunItem, 64> items(b.head.runs);
  uint32_t item_count = 0;
  constexpr uint16_t kWidthPercent = 100;
  ErrorCode rc = table != nullptr ? kOk : read_error::kFontIntern;
  for (uint32_t n = 0; n < b.head.runs && rc == kOk; ++n) {
    const RunRecord& run = runs[n];
    FontMetrics& m = metrics[run.font_index];
    if (m.size_percent == 0) {
      LOGFONTW font = fonts[run.font_index - 1];
      m.size_percent = ComputeScriptMetrics(0, instance->formatting_device, kWidthPercent, &font, &m.script_offset,
                                            &m.small_caps);
    }
    int16_t font_id = 0;
    rc = InternRunFont(table, fonts, run.font_index, static_cast<uint16_t>(m.size_percent), kWidthPercent,
                       interned.data(), &interned_count, &font_id);
    if (rc != kOk) break;
    PlainRunItem& item = items[item_count++];
    item.font_id = font_id;
    item.length = run.length;
    item.start = static_cast<int>(StoredPosition(run.start, record.text_length));
    item.baseline_shift = run.baseline;
    item.script_offset = m.script_offset;
    item.small_caps_percent = m.small_caps;
    item.text_color = run.text_color;
    item.background_color = run.background_color;
  }
  if (item_count == 0) return rc;
  CharAttributes shared;
  InitCharAttributes(&shared, nullptr);
  shared.count = 0;
  shared.flag = 0;
  shared.field_id = 0;
  shared.field_flags = 0;
  shared.field_extra = 0;
  shared.field_type = 0;
  shared.field_value = 0;
  shared.field_byte = 0;
  shared.field_word = 0;
  shared.language = 0;
  shared.effects_change = MakeGroupedFlagRequest(0);
  shared.spacing = 0;
  shared.width_percent = static_cast<int16_t>(kWidthPercent);
  // The runs read before a failure go in as they would have one at a time.
  const ErrorCode built = SetPlainRunsInOrder(block, items.data(), item_count, shared);
  if (built != kOk) {
    for (uint32_t i = 0; i < item_count; ++i) (void)table->TryRelease(items[i].font_id, false);
    return rc == kOk ? built : rc;
  }
  instance->behaviour_options |= kBehaviourCharFormatsChanged;
  return rc;
}

}  // namespace

namespace read_testing {
void UsePlainRunLoop(bool use) { g_plain_run_loop = use; }
}  // namespace read_testing

ErrorCode ApplyRunRecords(const NativeReadContext& context, CTextBlock* block, const PieceRecordView& record,
                          const LOGFONTW* fonts, uint16_t offset, uint32_t options) {
  const PieceBlocks& b = record.blocks;
  CEditorInstance* instance = context.instance;
  if (block->run_count() == 0) return read_error::kNoRuns;
  // The runs are read from the record once; the loops below walk them several times.
  SmallBuffer<RunRecord, 64> runs(b.head.runs);
  for (uint32_t i = 0; i < b.head.runs; ++i) runs[i] = record.Get<RunRecord>(b.runs, i);
  SmallBuffer<bool, 64> used(b.head.fonts + 1u, false);
  for (uint32_t i = 0; i < b.head.runs; ++i) {
    const uint16_t index = runs[i].font_index;
    if (index == 0 || index > b.head.fonts) return read_error::kFontIndexes;
    used[index] = true;
  }
  for (uint32_t i = 1; i <= b.head.fonts; ++i) {
    if (!used[i]) return read_error::kFontIndexes;
  }
  // The runs must partition the piece's text, and the text must be in the block, before any
  // run is written.
  if (const ErrorCode rc = CheckRunSpans(record, runs.data()); rc != kOk) return rc;
  if (uint32_t{offset} + record.text_length > block->length) return kErrorRunRange;
  FieldGroups groups;
  SplitFieldGroups(record, &groups);
  const ExistingField existing = FieldAtInsertion(*block, offset);
  const bool extended = (b.head.flags & piece_flag::kRunExtensions) != 0;
  RunExtras extras;
  extras.extension.width_percent = 100;
  extras.extension.field_byte = kFieldByteDefault;
  uint16_t previous_stored = 0;
  uint16_t previous_id = 0;
  uint8_t host_flag = ~uint8_t{0};  // the host-data flag goes with a field that got no host data
  SmallBuffer<InternedFont, 32> interned(b.head.runs);
  uint32_t interned_count = 0;
  const bool in_one_go = TakesRunsInOneGo(*block, record, runs.data(), offset, existing);
  CFontTable* table = ProcessFontTable();
  if (in_one_go && !extended && g_plain_run_loop) {
    // No run carries a field here: the field count stays.
    const ErrorCode rc = ApplyPlainRuns(instance, block, record, runs.data(), fonts, table);
    MergeEqualRuns(block);
    return rc;
  }
  // Left unset: each item is written whole where it is taken.
  SmallBuffer<RunFormatItem, 32> items(in_one_go ? b.head.runs : 0u);
  uint32_t item_count = 0;
  RunMetrics metrics;
  ErrorCode rc = kOk;
  for (uint32_t n = 0; n < b.head.runs && rc == kOk; ++n) {
    const RunRecord& run = runs[n];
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
    // a. The font, with the script metrics of the run's effects (in one go, those of the
    // run before when the font and what the metrics depend on are the same).
    const uint16_t width_percent = e.width_percent == 0 ? uint16_t{100} : e.width_percent;
    int16_t script_offset = 0;
    int16_t small_caps = 0;
    int size_percent = 0;
    if (in_one_go && metrics.size_percent != 0 && metrics.font_index == run.font_index &&
        metrics.effects == e.effects && metrics.width_percent == width_percent) {
      size_percent = metrics.size_percent;
      script_offset = metrics.script_offset;
      small_caps = metrics.small_caps;
    } else {
      LOGFONTW font = fonts[run.font_index - 1];
      size_percent = ComputeScriptMetrics(e.effects, instance->formatting_device, width_percent, &font, &script_offset,
                                          &small_caps);
      metrics = {run.font_index, e.effects, width_percent, size_percent, script_offset, small_caps};
    }
    int16_t font_id = 0;
    rc = table != nullptr ? InternRunFont(table, fonts, run.font_index, static_cast<uint16_t>(size_percent),
                                          width_percent, interned.data(), &interned_count, &font_id)
                          : read_error::kFontIntern;
    if (rc != kOk) break;
    // b. The field id.
    uint16_t id = run.field_id;
    if (options & read_option::kNewFieldIds) {
      if (existing.id != 0 && existing.type != kFieldTargetType && existing.type != 14) id = existing.id;
      else if (run.field_id != 0) id = n > 0 && run.field_id == previous_stored ? previous_id : FindFreeFieldId(instance);
    }
    // c. Setting the field up at the run that starts it; the runs that continue a field take
    // what its first run got (no id once it became a target or its data was refused).
    const bool starts = n == 0 || run.field_id != previous_stored;
    if (!starts) id = previous_id;
    if (starts) host_flag = ~uint8_t{0};
    if (id != 0 && id != existing.id && starts) {
      if (run.field_type == kFieldTargetType) {
        rc = ConvertTargetFieldRun(context, block, offset, run, record, &groups.type_data, &groups.host_data);
        id = 0;
        if (rc != kOk) {
          (void)table->TryRelease(font_id, false);
          break;
        }
      } else {
        rc = SetUpField(instance, record, run, id, first_or_last, options, &groups);
        if (rc == kFieldRefused) {
          id = 0;
          rc = kOk;
        }
        if (rc != kOk) {
          (void)table->TryRelease(font_id, false);
          break;
        }
      }
      if (id != 0 && (run.field_flags & kFieldHostDataFlag) != 0) {
        FieldDataEntry entry{};
        if (!GetFieldDataEntry(instance, id, &entry) || !HasHostData(entry)) host_flag = uint8_t(~kFieldHostDataFlag);
      }
    }
    previous_stored = run.field_id;
    previous_id = id;
    // d. and e. The extension's field values and the form-field defaults.
    uint8_t field_flags = run.field_flags & host_flag;
    uint8_t field_byte = e.field_byte == 0 && (run.field_flags & 0x8) != 0 ? kFieldByteDefault : e.field_byte;
    int16_t field_number = e.field_number;
    if (run.field_type >= 15 && run.field_type <= 17) {
      if (field_number == 0) field_number = kFormFieldNumberDefault;
    } else {
      field_number = 0;
    }
    if (run.field_type >= 14 && run.field_type <= 17) field_flags |= 0x10;
    // f. The change record. An item's is written where it is kept (a copy of a record just
    // written field by field stalls on reading it back), and sets what InitCharAttributes
    // would set that the lines below do not; its font is not read.
    CharAttributes own_change;
    CharAttributes& change = in_one_go ? items[item_count].change : own_change;
    if (in_one_go) {
      change.count = 0;
      change.flag = 0;
    } else {
      InitCharAttributes(&change, nullptr);
    }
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
    const int start = static_cast<int>(StoredPosition(run.start, record.text_length) + offset);
    if (in_one_go) {
      RunFormatItem& item = items[item_count++];
      item.font_id = font_id;
      item.start = start;
      item.length = run.length;
      continue;
    }
    rc = SetRunFormat(block, font_id, start, run.length, change);
    if (rc != kOk) {
      (void)table->TryRelease(font_id, false);
      break;
    }
    instance->behaviour_options |= kBehaviourCharFormatsChanged;
    if (run.length == 0) instance->behaviour_options |= kBehaviourEmptyRunsCreated;
  }
  if (item_count > 0) {
    // The runs read before a failure go in as they would have one at a time.
    const ErrorCode built = SetRunFormatsInOrder(block, items.data(), item_count);
    if (built != kOk) {
      for (uint32_t i = 0; i < item_count; ++i) (void)table->TryRelease(items[i].font_id, false);
      if (rc == kOk) rc = built;
    } else {
      instance->behaviour_options |= kBehaviourCharFormatsChanged;
    }
  }
  MergeEqualRuns(block);
  // The count changes only when a run carried a field; recounting costs a walk of the whole
  // document, which a piece of plain runs need not pay.
  bool fields = existing.id != 0;
  for (uint32_t n = 0; n < b.head.runs && !fields; ++n) fields = runs[n].field_id != 0;
  if (fields) instance->field_count = CountFields(instance);
  return rc;
}

}  // namespace qd
