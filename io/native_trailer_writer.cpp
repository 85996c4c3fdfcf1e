// WriteDocumentSettings (see native_trailer_writer.h).
#include "io/native_trailer_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/editor_instance.h"
#include "core/save_string_pool.h"
#include "core/stored_protection.h"
#include "core/window_frame.h"
#include "fields/range_field_list.h"
#include "format/section_format.h"
#include "format/section_ops.h"
#include "format/style_record.h"
#include "format/style_sheet.h"
#include "io/filter_settings.h"
#include "io/native_block_writer.h"
#include "io/native_header_footer.h"
#include "io/native_image_builder.h"
#include "io/native_range_records.h"
#include "io/native_records.h"
#include "io/password_services.h"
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

// A SectionRecord as it will be written: its format and, per header/footer kind, the
// same-as index or the content image in the list entry's slot.
struct SectionPlan {
  SectionFormat format{};
  const SectionListEntry* entry = nullptr;  // null: no header or footer content (measuring)
  uint16_t content_flags = 0;
  uint32_t pieces = 0;  // the reserved word: pieces beyond the first, per kind
  uint32_t length = 0;
};

// Everything the trailer and section part will hold, measured before anything is written.
struct TrailerPlan {
  DocumentRecord record{};
  TrailerExtraRecord extra{};
  SaveStringPool pool{};
  uint32_t style_bytes = 0;
  uint32_t string_bytes = 0;
  uint64_t trailer_length = 0;  // L
  uint32_t stored_flags = 0;
  std::vector<uint8_t> password;  // the PasswordBlock's data: the stored form, never the password
  std::vector<uint8_t> marked_ranges;  // the kind-0 records, with document positions
  std::vector<SectionPlan> sections;
  uint64_t section_bytes = 0;

  TrailerPlan() = default;
  TrailerPlan(const TrailerPlan&) = delete;
  TrailerPlan& operator=(const TrailerPlan&) = delete;
  ~TrailerPlan() {
    FreeStringPool(&pool);
    std::fill(password.begin(), password.end(), uint8_t{0});
  }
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
    SetPageFields(plan.sections.front().format, r);
    return;
  }
  SectionValues common{};
  if (GetCommonSectionFormat(instance, kAllSections, &common, nullptr, nullptr, true) == kOk) {
    SetPageFields(common.format, r);
  }
}

ErrorCode PlanTrailer(CEditorInstance* instance, StyleSheet* sheet, uint32_t options, TrailerPlan* plan) {
  DocumentRecord& r = plan->record;
  r.size = sizeof(DocumentRecord);
  r.flags = document_flag::kTrailerExtra;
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
  // The marked ranges' strings share the string block with the styles' list texts.
  if ((options & save_option::kTrailerMarkedRanges) != 0) {
    const ErrorCode rc = PlanTrailerMarkedRanges(instance, &plan->pool, &plan->marked_ranges, &r.marked_range_count);
    if (rc != kOk) return rc;
  }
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
                         plan->string_bytes + plan->marked_ranges.size() + sizeof(TrailerExtraRecord);
  return kOk;
}

// The password block's data from the settings: a password already in stored form (stored
// flag 0x400 or 0x800) as it is, any other through the RTF module, which must be there: the
// password is never written as it was given.
ErrorCode PlanPassword(const DocumentSettings* settings, TrailerPlan* plan) {
  const auto* password = settings != nullptr ? static_cast<const WCHAR*>(settings->protection_password) : nullptr;
  if (password == nullptr || *password == 0) return kOk;
  uint32_t flags = settings->stored_protection_flags;
  const auto take = [plan](const WCHAR* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    if ((n + 1) * sizeof(WCHAR) > 0xFFFF) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    plan->password.assign(bytes, bytes + (n + 1) * sizeof(WCHAR));
    return true;
  };
  if ((flags & (kStoredFilterPassword | kStoredHostPassword)) != 0) {
    if (!take(password)) return trailer_error::kOther;
  } else {
    ErrorCode error = kOk;
    HGLOBAL stored = EncryptDocumentPassword(password, &error);
    if (stored == nullptr) return error;
    const auto* text = static_cast<const WCHAR*>(GlobalLock(stored));
    const bool taken = text != nullptr && take(text);
    if (text != nullptr) GlobalUnlock(stored);
    GlobalFree(stored);
    if (!taken) return trailer_error::kOther;
    flags |= kStoredFilterPassword;
  }
  plan->stored_flags = flags;
  plan->record.flags |= document_flag::kPassword;
  plan->trailer_length += sizeof(uint32_t) + sizeof(uint16_t) + plan->password.size();
  return kOk;
}

// Completes the list entry's header and footer slots: a link that an earlier entry has for
// the same kind is named by that entry's index, any other gets its window's content.
ErrorCode CompleteEntry(SectionList* list, uint16_t i, uint16_t format, uint32_t options) {
  for (int k = 0; k < kHeaderFooterKinds; ++k) {
    HeaderFooterSlot& slot = list->entries[i].slots[k];
    slot.same_as = 0;
    if (slot.link_written == 0) continue;
    for (uint16_t j = 0; j < i && slot.same_as == 0; ++j) {
      if (list->entries[j].slots[k].link_written == slot.link_written) slot.same_as = static_cast<uint16_t>(j + 1);
    }
    if (slot.same_as != 0) continue;
    const ErrorCode rc = TakeHeaderFooterContent(slot.link_written, format, options, &slot);
    if (rc != kOk) return rc;
  }
  return kOk;
}

bool OwnContent(const HeaderFooterSlot& slot) { return slot.same_as == 0 && slot.content != nullptr; }
bool HasOwnObjects(const HeaderFooterSlot& slot) {
  return OwnContent(slot) && slot.objects != nullptr && slot.object_count != 0;
}
// The content flag that says a kind's window objects follow.
uint16_t ObjectsBit(int kind) {
  return kind < 4 ? static_cast<uint16_t>(0x100u << kind) : static_cast<uint16_t>(0x10u << (kind - 4));
}

// The content flags, piece counts and length of a section record; false when the record
// would be longer than its 32-bit length can say.
bool PlanSectionContent(SectionPlan* s) {
  s->content_flags = section_content::kPageFrame | (Unequal(s->format) ? section_content::kUnequalColumns : uint16_t{0});
  uint64_t length = SectionRecordLength(s->format);
  for (int k = 0; k < kHeaderFooterKinds && s->entry != nullptr; ++k) {
    const HeaderFooterSlot& slot = s->entry->slots[k];
    if (k >= 4 && (slot.same_as != 0 || slot.content != nullptr)) {
      s->content_flags |= k == 4 ? section_content::kEvenHeader : section_content::kEvenFooter;
      length += sizeof(uint16_t);
    }
    if (!OwnContent(slot)) continue;
    if (k < 4) s->content_flags |= static_cast<uint16_t>(1u << k);
    length += slot.content_bytes;
    s->pieces = section_pieces::WithPieces(s->pieces, k, slot.content_pieces);
    if (HasOwnObjects(slot)) {
      s->content_flags |= ObjectsBit(k);
      length += sizeof(uint16_t) + uint64_t{slot.objects_bytes};
    }
  }
  if (length > UINT32_MAX) return false;
  s->length = static_cast<uint32_t>(length);
  return true;
}

ErrorCode PlanSections(CEditorInstance* instance, uint16_t format, uint32_t options, bool with_content,
                       TrailerPlan* plan) {
  SectionList* list = GetSectionList(instance);
  if (list == nullptr || list->count == 0) return kOk;
  if (list->entries == nullptr) return kErrorSectionListNoStorage;
  CSectionFormatTable* table = ProcessSectionFormatTable();
  for (uint16_t i = 0; i < list->count; ++i) {
    SectionPlan s;
    if (table == nullptr || table->GetSectionFormat(list->entries[i].format_written, &s.format) == 0) {
      return trailer_error::kOther;
    }
    if (with_content) {
      const ErrorCode rc = CompleteEntry(list, i, format, options);
      if (rc != kOk) return rc;
      s.entry = &list->entries[i];
    }
    if (!PlanSectionContent(&s)) return trailer_error::kOther;
    plan->section_bytes += s.length;
    plan->sections.push_back(s);
  }
  return kOk;
}

// The bare pieces of a slot's content image.
void PutContent(const HeaderFooterSlot& slot, RecordWriter* w) {
  ImageLock lock(slot.content);
  if (lock.data() == nullptr) return;  // the record then comes out short, and the write fails
  w->PutBytes(lock.data() + sizeof(NativeHeader), slot.content_bytes);
}

// A slot's object records behind their count.
void PutObjects(const HeaderFooterSlot& slot, RecordWriter* w) {
  w->Put(slot.object_count);
  ImageLock lock(slot.objects);
  if (lock.data() == nullptr) return;  // short record: the write fails
  w->PutBytes(lock.data(), slot.objects_bytes);
}

void WriteSection(const SectionPlan& s, RecordWriter* w) {
  const SectionFormat& f = s.format;
  SectionRecordHead head{};
  head.record_length = s.length;
  head.fixed_length = sizeof(SectionRecordHead);
  head.content_flags = s.content_flags;
  head.reserved = s.pieces;
  head.header_distance = Word(f.header_distance);
  head.first_header_distance = Word(f.first_header_distance);
  head.footer_distance = Word(f.footer_distance);
  head.first_footer_distance = Word(f.first_footer_distance);
  head.page_width = PageWidth(f);
  head.page_height = PageHeight(f);
  for (int i = 0; i < 4; ++i) head.margins[i] = Word(f.margins[i]);
  head.section_flags = f.flags;
  if (s.entry != nullptr) {
    for (int k = 0; k < 4; ++k) head.same_as[k] = s.entry->slots[k].same_as;
  }
  w->Put(head);
  for (int k = 0; k < 4 && s.entry != nullptr; ++k) {
    if (OwnContent(s.entry->slots[k])) PutContent(s.entry->slots[k], w);
  }
  for (int k = 0; k < 4 && s.entry != nullptr; ++k) {
    if (s.content_flags & ObjectsBit(k)) PutObjects(s.entry->slots[k], w);
  }
  ColumnRecord columns{};
  columns.column_count = f.columns;
  columns.setting_word = f.separator_width;
  columns.setting_value = f.separator_color;
  columns.column_gap = f.column_gap;
  w->Put(columns);
  if (Unequal(f)) {
    const int n = ColumnArrayLength(f.columns);
    for (int i = 0; i < n; ++i) {
      // Without stored values the columns share the text width equally. Read files can hold
      // any gap, so the sum is taken wide and the share kept within the stored word.
      const int64_t share = (static_cast<int64_t>(f.text_width) - static_cast<int64_t>(f.columns - 1) * f.column_gap) /
                            f.columns;
      const int32_t equal = static_cast<int32_t>(std::clamp<int64_t>(share, INT32_MIN, INT32_MAX));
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
  for (int k = 4; k < kHeaderFooterKinds; ++k) {
    const uint16_t bit = k == 4 ? section_content::kEvenHeader : section_content::kEvenFooter;
    if ((s.content_flags & bit) == 0) continue;
    const HeaderFooterSlot& slot = s.entry->slots[k];
    w->Put(slot.same_as);
    if (OwnContent(slot)) PutContent(slot, w);
  }
  for (int k = 4; k < kHeaderFooterKinds; ++k) {
    if (s.content_flags & ObjectsBit(k)) PutObjects(s.entry->slots[k], w);
  }
}

// What a plan is for: a measure leaves out the header and footer contents and the
// password, which are made only when they are written.
struct PlanRequest {
  uint32_t options;
  const DocumentSettings* settings;
  bool with_content;
};

ErrorCode Plan(CEditorInstance* instance, StyleSheet* sheet, const PlanRequest& request, TrailerPlan* plan,
               uint64_t* bytes) {
  const uint32_t options = request.options;
  const uint16_t format = (options & save_option::kOlderNative) ? kFormatOlderNative : kFormatNative;
  ErrorCode rc = kOk;
  if (options & save_option::kSections) rc = PlanSections(instance, format, options, request.with_content, plan);
  if (rc == kOk && (options & save_option::kDocumentSettings) != 0) rc = PlanTrailer(instance, sheet, options, plan);
  if (rc == kOk && (options & save_option::kDocumentSettings) && (options & save_option::kPassword) &&
      request.with_content) {
    rc = PlanPassword(request.settings, plan);
  }
  if (rc != kOk) return rc;
  if (plan->trailer_length > UINT32_MAX || plan->sections.size() > 0xFFFF) return trailer_error::kOther;
  *bytes = 8 + plan->trailer_length + 2 + plan->section_bytes;
  return kOk;
}

ErrorCode Write(CEditorInstance* instance, StyleSheet* sheet, NativeImage* image, uint32_t options,
                const DocumentSettings* settings) {
  TrailerPlan plan;
  uint64_t bytes = 0;
  ErrorCode rc = Plan(instance, sheet, PlanRequest{options, settings, true}, &plan, &bytes);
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
    // Only the write needs the page fields: they do not change the measure, and the merge
    // of every section's format behind them is the costly part of the plan.
    PreparePageFields(instance, plan, &plan.record);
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
    w.PutBytes(plan.marked_ranges.data(), plan.marked_ranges.size());
    if (plan.record.flags & document_flag::kPassword) {
      w.Put(plan.stored_flags);
      w.Put(static_cast<uint16_t>(plan.password.size()));
      w.PutBytes(plan.password.data(), plan.password.size());
    }
    w.Put(plan.extra);
  }
  w.Put(static_cast<uint16_t>(plan.sections.size()));
  for (const SectionPlan& s : plan.sections) WriteSection(s, &w);
  return w.overflow() || w.left() != 0 ? trailer_error::kOther : kOk;
}

}  // namespace

ErrorCode MeasureDocumentSettings(CEditorInstance* instance, uint32_t options, uint64_t* bytes) {
  *bytes = 0;
  SheetLock lock(instance->style_sheet);
  TrailerPlan plan;
  return Plan(instance, lock.get(), PlanRequest{options, nullptr, false}, &plan, bytes);
}

ErrorCode WriteDocumentSettings(CEditorInstance* instance, NativeImage* image, uint32_t options,
                                const DocumentSettings* settings) {
  ErrorCode rc = kOk;
  {
    SheetLock lock(instance->style_sheet);
    rc = Write(instance, lock.get(), image, options, settings);
  }
  const ErrorCode freed = FreeSectionList(instance);
  if (rc == kOk) rc = freed;
  if (rc != kOk) FreeNativeImage(image);
  return rc;
}

}  // namespace qd
