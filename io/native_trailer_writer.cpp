// WriteDocumentSettings (see native_trailer_writer.h).
#include "io/native_trailer_writer.h"

#include <vector>

#include "core/editor_instance.h"
#include "core/save_string_pool.h"
#include "core/window_frame.h"
#include "fields/range_field_list.h"
#include "format/section_format.h"
#include "format/section_ops.h"
#include "format/style_record.h"
#include "format/style_sheet.h"
#include "io/native_block_writer.h"
#include "io/native_records.h"
#include "io/section_list.h"
#include "qdwin/kernel.h"
#include "store/section_format_table.h"

namespace qd {
namespace {

constexpr uint32_t kBackgroundNone = 0x60000000;
constexpr uint32_t kBackgroundUndefined = 0x80000000;
constexpr uint16_t kViewWithoutPages = 0x400 | 0x800;
constexpr uint16_t kFrameSingle = 32;
constexpr uint16_t kFrameDouble = 64;
constexpr int kFootnoteList = 6;

// Everything the trailer and section part will hold, measured before anything is written.
struct TrailerPlan {
  DocumentRecord record{};
  TrailerExtraRecord extra{};
  SaveStringPool pool{};
  uint32_t style_bytes = 0;
  uint32_t string_bytes = 0;
  uint64_t trailer_length = 0;  // L
  std::vector<SectionFormat> sections;
  uint64_t section_bytes = 0;

  TrailerPlan() = default;
  TrailerPlan(const TrailerPlan&) = delete;
  TrailerPlan& operator=(const TrailerPlan&) = delete;
  ~TrailerPlan() { FreeStringPool(&pool); }
};

uint16_t Word(int32_t value) { return static_cast<uint16_t>(value); }

bool Unequal(const SectionFormat& f) { return f.columns > 1 && (f.flags & kSectionEqualColumns) == 0; }

uint32_t SectionRecordLength(const SectionFormat& f) {
  uint32_t n = native_size::kSectionRecordBase;
  if (Unequal(f)) n += 8u * f.columns - 4u;
  return n;
}

// The styles StyleToRecord writes: every one not deleted or still loading, of any kind.
uint32_t StylesWritten(StyleNode* tree) {
  uint32_t n = 0;
  for (StyleNode* s = tree; s != nullptr; s = NextInPreOrder(tree, s)) {
    n += (s->flags & (style_flag::kDeleted | style_flag::kLoaded)) == 0 ? 1 : 0;
  }
  return n;
}

void SetPageFields(const SectionFormat& f, DocumentRecord* r) {
  r->page_width = PageWidth(f);
  r->page_height = PageHeight(f);
  for (int i = 0; i < 4; ++i) r->margins[i] = Word(f.margins[i]);
}

void PreparePageFields(const CEditorInstance* instance, const TrailerPlan& plan, DocumentRecord* r) {
  if ((instance->view_mode & kViewWithoutPages) != 0) {
    for (int i = 0; i < 4; ++i) r->margins[i] = static_cast<uint16_t>(instance->frame_margins[i]);
    return;
  }
  if (!plan.sections.empty()) {
    SetPageFields(plan.sections.front(), r);
    return;
  }
  SectionValues common{};
  if (GetCommonSectionFormat(instance, kAllSections, &common, nullptr, nullptr, true) == kOk) {
    SetPageFields(common.format, r);
  }
}

ErrorCode PlanTrailer(CEditorInstance* instance, StyleSheet* sheet, TrailerPlan* plan) {
  DocumentRecord& r = plan->record;
  r.size = sizeof(DocumentRecord);
  r.flags = document_flag::kTrailerExtra;
  PreparePageFields(instance, *plan, &r);
  r.background_color = instance->background_color == kBackgroundNone ? kBackgroundUndefined : instance->background_color;
  r.frame_border_width = static_cast<int16_t>(instance->border_width);
  uint32_t styles = 0;
  if (sheet != nullptr && sheet->paragraph_root != nullptr) {
    if (!CountStyles(sheet->paragraph_root, &styles, &plan->style_bytes, &plan->pool,
                     count_kind::kCharacter | count_kind::kParagraph | count_kind::kThird)) {
      return trailer_error::kOther;
    }
    // A style the count does not know would be written past the measured bytes.
    if (styles != StylesWritten(sheet->paragraph_root)) return trailer_error::kOther;
  }
  if (styles > 0xFFFF) return trailer_error::kOther;
  r.style_count = static_cast<uint16_t>(styles);
  for (uint16_t i = 0; i < plan->pool.count; ++i) {
    uint32_t n = 0;
    while (plan->pool.entries[i].text[n] != 0) ++n;
    plan->string_bytes += (n + 1) * 2;
  }
  r.string_count = plan->pool.count;
  r.string_bytes = plan->string_bytes;
  // The kept string of the loaded trailer goes back as it came.
  if (instance->kept_trailer_string != nullptr) r.kept_string_bytes = instance->kept_trailer_string_bytes;
  TrailerExtraRecord& x = plan->extra;
  x.frame_border_color = instance->border_color;
  x.frame_border_style = (instance->behaviour_options2 & kBehaviour2ThickBorder) != 0 ? kFrameDouble : kFrameSingle;
  if (const RangeFieldList* footnotes = instance->range_fields[kFootnoteList]) {
    x.footnote_start = static_cast<uint16_t>(footnotes->start_number);
    x.footnote_format = static_cast<uint8_t>(footnotes->number_format);
  }
  plan->trailer_length = sizeof(DocumentRecord) + uint64_t{r.kept_string_bytes} + plan->style_bytes +
                         plan->string_bytes + sizeof(TrailerExtraRecord);
  return kOk;
}

ErrorCode PlanSections(const CEditorInstance* instance, TrailerPlan* plan) {
  const SectionList* list = GetSectionList(instance);
  if (list == nullptr || list->count == 0) return kOk;
  if (list->entries == nullptr) return kErrorSectionListNoStorage;
  CSectionFormatTable* table = ProcessSectionFormatTable();
  for (uint16_t i = 0; i < list->count; ++i) {
    SectionFormat f{};
    if (table == nullptr || table->GetSectionFormat(list->entries[i].format_written, &f) == 0) {
      return trailer_error::kOther;
    }
    plan->section_bytes += SectionRecordLength(f);
    plan->sections.push_back(f);
  }
  return kOk;
}

void WriteSection(const SectionFormat& f, RecordWriter* w) {
  SectionRecordHead head{};
  head.record_length = SectionRecordLength(f);
  head.fixed_length = sizeof(SectionRecordHead);
  head.content_flags = section_content::kPageFrame | (Unequal(f) ? section_content::kUnequalColumns : uint16_t{0});
  head.header_distance = Word(f.header_distance);
  head.first_header_distance = Word(f.first_header_distance);
  head.footer_distance = Word(f.footer_distance);
  head.first_footer_distance = Word(f.first_footer_distance);
  head.page_width = PageWidth(f);
  head.page_height = PageHeight(f);
  for (int i = 0; i < 4; ++i) head.margins[i] = Word(f.margins[i]);
  head.section_flags = f.flags;
  w->Put(head);
  ColumnRecord columns{};
  columns.column_count = f.columns;
  columns.setting_word = f.separator_width;
  columns.setting_value = f.separator_color;
  columns.column_gap = f.column_gap;
  w->Put(columns);
  if (Unequal(f)) {
    const int n = ColumnArrayLength(f.columns);
    for (int i = 0; i < n; ++i) {
      // Without stored values the columns share the text width equally.
      const int32_t equal = (f.text_width - (f.columns - 1) * f.column_gap) / f.columns;
      const int32_t value = f.column_array != nullptr ? f.column_array[i] : (i % 2 == 0 ? equal : f.column_gap);
      w->Put(value);
    }
  }
  PageFrameRecord frame{};
  frame.size = sizeof(PageFrameRecord);
  for (int i = 0; i < 4; ++i) {
    frame.border_widths[i] = f.border_widths[i];
    frame.border_distances[i] = f.border_distances[i];
    frame.border_colors[i] = f.border_colors[i];
  }
  frame.frame_word = f.border_flags & 0xFFFF;
  w->Put(frame);
}

ErrorCode Plan(CEditorInstance* instance, StyleSheet* sheet, uint32_t options, TrailerPlan* plan, uint64_t* bytes) {
  ErrorCode rc = kOk;
  if (options & save_option::kSections) rc = PlanSections(instance, plan);
  if (rc == kOk && (options & save_option::kDocumentSettings) != 0) rc = PlanTrailer(instance, sheet, plan);
  if (rc != kOk) return rc;
  if (plan->trailer_length > UINT32_MAX || plan->sections.size() > 0xFFFF) return trailer_error::kOther;
  *bytes = 8 + plan->trailer_length + 2 + plan->section_bytes;
  return kOk;
}

ErrorCode Write(CEditorInstance* instance, StyleSheet* sheet, NativeImage* image, uint32_t options) {
  TrailerPlan plan;
  uint64_t bytes = 0;
  ErrorCode rc = Plan(instance, sheet, options, &plan, &bytes);
  if (rc != kOk) return rc;
  size_t at = 0;
  rc = GrowNativeImage(image, static_cast<size_t>(bytes), trailer_error::kImageMemory, &at);
  if (rc != kOk) return rc;
  ImageLock lock(image->handle);
  if (lock.data() == nullptr) return trailer_error::kOther;
  RecordWriter w(lock.data() + at, static_cast<size_t>(bytes));
  w.Put(uint32_t{0});
  w.Put(static_cast<uint32_t>(plan.trailer_length));
  if (plan.trailer_length > 0) {
    w.Put(plan.record);
    if (plan.record.kept_string_bytes > 0) {
      const void* kept = GlobalLock(instance->kept_trailer_string);
      if (kept == nullptr) return trailer_error::kOther;
      w.PutBytes(kept, plan.record.kept_string_bytes);
      GlobalUnlock(instance->kept_trailer_string);
    }
    if (plan.style_bytes > 0) {
      std::vector<uint8_t> styles(plan.style_bytes);
      const uint8_t* end = StyleToRecord(sheet->paragraph_root, styles.data(), &plan.pool);
      if (end != styles.data() + styles.size()) return trailer_error::kOther;
      w.PutBytes(styles.data(), styles.size());
    }
    uint32_t left = plan.string_bytes;
    for (uint16_t i = 0; i < plan.pool.count; ++i) {
      const WCHAR* text = plan.pool.entries[i].text;
      uint32_t n = 0;
      while (text[n] != 0) ++n;
      if ((n + 1) * 2 > left) return save_error::kStringBlockOverflow;
      w.PutBytes(text, (n + 1) * 2);
      left -= (n + 1) * 2;
    }
    w.Put(plan.extra);
  }
  w.Put(static_cast<uint16_t>(plan.sections.size()));
  for (const SectionFormat& f : plan.sections) WriteSection(f, &w);
  return w.overflow() || w.left() != 0 ? trailer_error::kOther : kOk;
}

}  // namespace

ErrorCode MeasureDocumentSettings(CEditorInstance* instance, uint32_t options, uint64_t* bytes) {
  *bytes = 0;
  SheetLock lock(instance->style_sheet);
  TrailerPlan plan;
  return Plan(instance, lock.get(), options, &plan, bytes);
}

ErrorCode WriteDocumentSettings(CEditorInstance* instance, NativeImage* image, uint32_t options) {
  ErrorCode rc = kOk;
  {
    SheetLock lock(instance->style_sheet);
    rc = Write(instance, lock.get(), image, options);
  }
  const ErrorCode freed = FreeSectionList(instance);
  if (rc == kOk) rc = freed;
  if (rc != kOk) FreeNativeImage(image);
  return rc;
}

}  // namespace qd
