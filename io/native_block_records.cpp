// Applying a piece's record to a block (see native_block_records.h).
#include "io/native_block_records.h"

#include <cstring>
#include <vector>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/small_buffer.h"
#include "format/char_format_ops.h"
#include "format/default_font.h"
#include "format/list_numbering.h"
#include "format/paragraph_format.h"
#include "format/style_loading.h"
#include "io/native_checker.h"
#include "io/native_font_record.h"
#include "io/native_object_reader.h"
#include "io/native_range_records.h"
#include "io/native_run_records.h"
#include "io/native_table_reader.h"
#include "io/section_list.h"
#include "store/paragraph_format_pool.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/section_format_table.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Set in layout_request_bits once a section's format or links have changed.
constexpr uint32_t kRedrawSectionsChanged = 0x1000000;
constexpr uint32_t kFormatsChangedBit = 0x400;

// Keeps the first error.
void Keep(ErrorCode* first, ErrorCode rc) {
  if (*first == kOk && rc != kOk) *first = rc;
}

// One LOGFONTW per FontRecord, with the wide face name of the extension when present.
// The memo, when given, answers for records stored exactly as the last piece's were.
std::vector<LOGFONTW> ConvertFontRecords(const PieceRecordView& record, ValidatedFonts* memo) {
  // Records that match the memo byte for byte skip the unpacking. The memo holds one piece's fonts
  // only, so it pays when neighbouring pieces carry the same ones.
  const PieceBlocks& b = record.blocks;
  const bool extended = (b.head.flags & piece_flag::kFontExtensions) != 0;
  std::vector<uint8_t> stored;
  const size_t font_bytes = size_t{b.head.fonts} * sizeof(FontRecord);
  const size_t extensions = extended ? size_t{b.head.fonts} * sizeof(FontExtension) : 0;
  // The raw bytes are copied only if both ranges lie inside the record. Comparing with what is
  // left behind the offset avoids a sum that could wrap. If a range does not fit, the memo is
  // neither asked nor changed.
  if (memo != nullptr && (font_bytes == 0 || (b.fonts <= record.size && record.size - b.fonts >= font_bytes)) &&
      (extensions == 0 || (b.font_extensions <= record.size && record.size - b.font_extensions >= extensions))) {
    stored.reserve(1 + font_bytes + extensions);
    // The leading byte keeps plain and extended records from comparing equal, and makes the key
    // non-empty even for a piece without fonts.
    stored.push_back(extended ? 1 : 0);
    if (font_bytes > 0) stored.insert(stored.end(), record.data + b.fonts, record.data + b.fonts + font_bytes);
    if (extensions > 0) {
      stored.insert(stored.end(), record.data + b.font_extensions, record.data + b.font_extensions + extensions);
    }
    if (stored == memo->stored) return memo->unpacked;
  }
  std::vector<LOGFONTW> fonts(b.head.fonts);
  for (uint32_t i = 0; i < b.head.fonts; ++i) {
    const auto font = record.Get<FontRecord>(b.fonts, i);
    const auto extension = extended ? record.Get<FontExtension>(b.font_extensions, i) : FontExtension{};
    UnpackFontRecord(font, extended ? &extension : nullptr, &fonts[i]);
  }
  // A non-empty key also proves that memo is not null, since only the branch above fills it.
  if (!stored.empty()) {
    memo->stored = std::move(stored);
    memo->unpacked = fonts;
  }
  return fonts;
}

// The link of a kind that a section takes from a list entry: none for a kind that the
// entry's format continues from the previous section, unless the insertion point lies in
// the document's first section.
void LinksOf(const SectionListEntry& entry, bool keep_continued, uint16_t links[kHeaderFooterKinds]) {
  SectionFormat format{};
  const bool known = ProcessSectionFormatTable() != nullptr &&
                     ProcessSectionFormatTable()->GetSectionFormat(entry.format_held, &format) > 0;
  for (int kind = 0; kind < kHeaderFooterKinds; ++kind) {
    // Each kind has its own bit from 0x10000 up, so kind 2 is tested with 0x40000. When the format
    // cannot be looked up, nothing counts as continued and the entry's links are taken.
    const bool continued = known && (format.flags & (0x10000u << kind)) != 0;
    links[kind] = continued && !keep_continued ? uint16_t{0} : entry.slots[kind].link_held;
  }
}

// True when one of the record's paragraph formats is a numbered list (list type above 2).
bool SameFonts(const std::vector<LOGFONTW>& a, const std::vector<LOGFONTW>& b) {
  // Whole entries are compared, including bytes behind the end of a face name. A difference there
  // costs only another validation.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(LOGFONTW)) == 0;
}

bool HasNumberedFormat(const PieceRecordView& record) {
  const PieceBlocks& b = record.blocks;
  // Without the list flag the record has no list records to read, so the answer is no.
  if ((b.head.flags & piece_flag::kListRecords) == 0) return false;
  for (uint32_t i = 0; i < b.head.paragraph_formats; ++i) {
    if (record.Get<ListRecord>(b.list_records, i).list_type > 2) return true;
  }
  return false;
}

}  // namespace

// The runs must cover the text and the position behind it without gap or overlap. For a length of
// 10, runs of 4 from 1 and of 6 from 5 pass: 1 + 4 meets the next start and 5 + 6 is 11, the
// length plus one. An empty run is allowed, but not two in a row.
ErrorCode CheckRunSpans(const PieceRecordView& record, const RunRecord* runs) {
  const PieceBlocks& b = record.blocks;
  const uint32_t length = record.text_length;
  if (b.head.runs == 0) return check_error::kRunEnd;
  for (uint32_t i = 0; i < b.head.runs; ++i) {
    const RunRecord& run = runs[i];
    const uint32_t start = StoredPosition(run.start, length);
    if (start < 1 || start > length + 1) return check_error::kRunStart;
    if (run.length > length) return check_error::kRunLength;
    if (i + 1 == b.head.runs) {
      if (start + run.length != length + 1) return check_error::kRunEnd;
      break;
    }
    const RunRecord& next = runs[i + 1];
    if (start + run.length != StoredPosition(next.start, length)) return check_error::kRunContiguity;
    if (run.length == 0 && next.length == 0) return check_error::kRunsBothEmpty;
  }
  return kOk;
}

// Sections have inclusive ends, unlike the start and length of runs. For a length of 10, sections
// 1 to 4 and 5 to 11 pass if the fourth character of the piece is the mark, code 10. The piece's
// text must already stand in the block at offset, because the mark is looked for there.
ErrorCode CheckSectionSpans(const PieceRecordView& record, const CTextBlock& block, uint16_t offset) {
  const PieceBlocks& b = record.blocks;
  const uint32_t length = record.text_length;
  for (uint32_t i = 0; i < b.section_count; ++i) {
    const auto piece = record.Get<PieceSectionRecord>(b.sections, i);
    const uint32_t start = StoredPosition(piece.start, length);
    const uint32_t end = StoredPosition(piece.end, length);
    if (start < 1 || start > length + 1) return check_error::kSectionStart;
    // An end one below the start is accepted and stands for an empty section.
    if (end < 1 || end > length + 1 || end + 1 < start) return check_error::kSectionEnd;
    if (i + 1 == b.section_count) {
      if (end != length + 1) return check_error::kSectionLastEnd;
      break;
    }
    if (block.chars()[offset + end - 1] != 10) return check_error::kSectionMark;
    if (StoredPosition(record.Get<PieceSectionRecord>(b.sections, i + 1).start, length) != end + 1) {
      return check_error::kSectionContinuity;
    }
  }
  return kOk;
}

// The view points into data and copies nothing, so data must outlive it. The string block is set
// only when the record's flag announces one.
ErrorCode LocatePieceRecord(const uint8_t* data, size_t size, PieceRecordView* view) {
  *view = PieceRecordView{data, size, {}, {}, 0};
  if (!LocatePieceBlocks(data, size, &view->blocks)) return kErrorReadMemory;
  const PieceBlocks& b = view->blocks;
  if (b.head.flags & piece_flag::kStrings) {
    view->strings = StringBlockView{data + b.strings, b.string_bytes, b.string_count};
  }
  return kOk;
}

// Works in three stages: check the record, take the references of the new formats, then exchange
// the entries and give back the old references. Up to the third stage a failure can still be
// undone. The caller must see to it that the record has at least one paragraph, as
// ReadBlockRecords does, because the count is lowered by one below.
ErrorCode ApplyParagraphRecords(const NativeReadContext& context, CTextBlock* block, const PieceRecordView& record,
                                uint16_t offset, uint32_t options) {
  const PieceBlocks& b = record.blocks;
  const uint16_t count = block->paragraph_count();
  if (count == 0) return read_error::kNoParagraphs;
  const uint16_t formats = b.head.paragraph_formats;
  // Scratch tables of one entry a format: most pieces have a few formats, kept off the heap.
  SmallBuffer<bool, 64> used(formats + 1u, false);
  // Format indexes count from 1, so slot 0 of the scratch tables stays unused. The check runs both
  // ways: an index outside the formats is refused, and so is a format that no paragraph names.
  for (uint32_t i = 0; i < b.head.paragraphs; ++i) {
    const uint16_t index = record.Get<ParagraphRecord>(b.paragraphs, i).format_index;
    if (index == 0 || index > formats) return read_error::kParagraphFormats;
    used[index] = true;
  }
  for (uint32_t i = 1; i <= formats; ++i) {
    if (!used[i]) return read_error::kParagraphFormats;
  }
  const uint16_t first = FindParagraphAtPos(block->paragraphs.data(), offset, count);
  // Paragraph numbers count from 1 too, and 0 means none was found. With first at 3 and four
  // paragraphs, the block must have at least 6.
  if (first == 0 || uint32_t{first} + b.head.paragraphs - 1 > count) return read_error::kParagraphCount;
  const bool lists = (b.head.flags & piece_flag::kListRecords) != 0;
  const bool extensions = (b.flags2 & piece_flag2::kParagraphFormatExtensions) != 0;
  const bool styled = (b.head.flags & piece_flag::kParagraphExtensions) != 0;
  // Without the option the last paragraph of the piece keeps the format that the block already had
  // there.
  const uint32_t applied = (options & read_option::kLastParagraphFormat) ? b.head.paragraphs : b.head.paragraphs - 1u;
  // Each distinct format is unpacked and interned once and takes the references of all its
  // paragraphs at once; the formats the paragraphs had go the same way, a stretch of equal
  // ones at a time. A failure before anything changed leaves every paragraph as it was.
  SmallBuffer<uint32_t, 64> uses(formats + 1u, 0);
  // Counts only the paragraphs that will change. A format named by the skipped last one alone
  // stays at 0 and is never interned.
  for (uint32_t i = 0; i < applied; ++i) ++uses[record.Get<ParagraphRecord>(b.paragraphs, i).format_index];
  SmallBuffer<int16_t, 64> ids(formats + 1u, 0);
  SmallBuffer<bool, 64> numbered(formats + 1u, false);
  // When every paragraph changed had one format and a new format is that same one, the
  // references its paragraphs take and those the old format gives back are one release.
  const ParagraphEntry* changed = block->paragraphs.data() + (first - 1u);  // inside, checked above
  const int16_t old_id = applied > 0 ? changed[0].format_id : int16_t{0};
  bool one_old = applied > 0;
  for (uint32_t i = 1; i < applied && one_old; ++i) one_old = changed[i].format_id == old_id;
  uint32_t netted = 0;  // the format whose references were netted, 0 for none
  ErrorCode rc = kOk;
  for (uint32_t index = 1; index <= formats && rc == kOk; ++index) {
    if (uses[index] == 0) continue;
    const auto stored = record.Get<ParagraphFormatRecord>(b.paragraph_formats, index - 1u);
    const auto list = lists ? record.Get<ListRecord>(b.list_records, index - 1u) : ListRecord{};
    const auto extension =
        extensions ? record.Get<ParagraphFormatExtension>(b.paragraph_format_extensions, index - 1u)
                   : ParagraphFormatExtension{};
    ParagraphFormat format{};
    UnpackParagraphFormat(stored, lists ? &list : nullptr, extensions ? &extension : nullptr, record.strings, &format);
    // The low word is the format's id and the high word the error; an id of 0 means failure. A
    // successful call has already taken one reference, which is why only uses less one are added
    // further down.
    const uint32_t interned = InternParagraphFormat(&format, 0);
    if ((interned & 0xFFFF) == 0) {
      rc = static_cast<ErrorCode>(interned >> 16);
      break;
    }
    ids[index] = static_cast<int16_t>(interned & 0xFFFF);
    numbered[index] = format.list_type > 2;
    // The netted format keeps just the reference from interning. The rest of its share is settled
    // by releasing fewer old references at the end.
    if (one_old && netted == 0 && ids[index] == old_id) {
      netted = index;
      continue;
    }
    if (!AddParagraphFormatReferences(static_cast<uint16_t>(ids[index]), static_cast<int>(uses[index] - 1))) {
      (void)ReleaseParagraphFormat(static_cast<uint16_t>(ids[index]));
      // The reference from interning has just been given back, so the id is cleared to keep the
      // clean-up below from releasing it a second time.
      ids[index] = 0;
      rc = read_error::kNoMemory;
    }
  }
  if (rc != kOk) {
    // No paragraph entry has changed yet, so giving back the references taken so far undoes
    // everything. The netted format holds one, whatever its use count.
    for (uint32_t index = 1; index <= formats; ++index) {
      if (ids[index] == 0) continue;
      const uint32_t held = index == netted ? 1u : uses[index];
      (void)ReleaseParagraphFormatReferences(static_cast<uint16_t>(ids[index]), static_cast<int>(held));
    }
    return rc;
  }
  // Old references go only after the new ones are held, so a format that is both old and new
  // cannot lose its last reference in between.
  int16_t released = 0;  // the old format of the stretch not yet released, and its length
  int stretch = 0;
  for (uint32_t i = 0; i < applied; ++i) {
    const uint16_t index = record.Get<ParagraphRecord>(b.paragraphs, i).format_index;
    ParagraphEntry& entry = block->Paragraph(first + i);
    // The stretch is released when a different old id turns up; the last stretch is left for after
    // the loop.
    if (stretch > 0 && entry.format_id != released) {
      rc = ReleaseParagraphFormatReferences(static_cast<uint16_t>(released), stretch);
      stretch = 0;
    }
    released = entry.format_id;
    ++stretch;
    entry.format_id = ids[index];
    // This uses the same test as HasNumberedFormat, so ReadBlockRecords is sure to call
    // RenumberLists when a record brings numbered formats.
    entry.list_number = numbered[index] ? -1 : 0;
    StyleNode* style = nullptr;
    const uint16_t number = styled ? record.Get<ParagraphExtension>(b.paragraph_extensions, i).style_number : 0;
    // A style number beyond the loaded styles is treated like none and not reported.
    if (number != 0 && context.styles != nullptr && number <= context.styles->count) {
      style = ResolveStyleRecord(context.root_style, context.styles, number);
    }
    // Without a style number the paragraph keeps no style, as the paragraphs of a cleared
    // document do, so that a saved document reads back as it was.
    entry.style = style;
  }
  // One stretch only when netted: the new paragraphs' references are already in its count.
  if (netted != 0) stretch -= static_cast<int>(uses[netted] - 1);
  // If five paragraphs had the format and three get it again, the stretch is 5 - 2 = 3. The five
  // old references and the one from interning make six, and releasing three leaves the three that
  // are needed.
  if (stretch > 0) rc = ReleaseParagraphFormatReferences(static_cast<uint16_t>(released), stretch);
  return rc;
}

// The first section of the piece changes the entry in which the insertion point lies; each later
// one is inserted as a new entry. The text must already be in the block, because CheckSectionSpans
// reads its marks.
ErrorCode ApplySectionRecords(const NativeReadContext& context, CTextBlock* block, const PieceRecordView& record,
                              uint16_t offset, uint32_t options) {
  const PieceBlocks& b = record.blocks;
  const bool from_list = (options & read_option::kSectionsFromList) != 0;
  // A piece that lies within one section changes nothing unless the list is to be applied.
  if (b.section_count == 0 || (b.section_count == 1 && !from_list)) return kOk;
  SectionList* list = GetSectionList(context.instance);
  if (list == nullptr || list->count == 0) return read_error::kSectionsWithoutList;
  if (list->entries == nullptr || block->sections.items == nullptr) return read_error::kSectionArray;
  if (const ErrorCode rc = CheckSectionSpans(record, *block, offset); rc != kOk) return rc;
  // Every index is checked before anything changes: 0 would name the entry before the list.
  for (uint32_t i = 0; i < b.section_count; ++i) {
    const uint16_t index = record.Get<PieceSectionRecord>(b.sections, i).section_index;
    if (index == 0 || index > list->count) return read_error::kSectionIndex;
  }
  // The count is raised while entries of the list are being read. The loop has no return, so the
  // matching decrement is reached after an error too.
  ++list->in_use;
  const uint16_t at = FindSectionAtPos(block->sections.items, offset, block->sections.count);
  const bool first_section = at == 1 && IsInFirstSection(block) != 0;
  ErrorCode rc = kOk;
  bool changed = false;
  // Runs from last to first, so that an insertion leaves the index found for the first section
  // valid until that section is set at the end.
  for (uint32_t n = b.section_count; n-- > 0 && rc == kOk;) {
    const auto piece = record.Get<PieceSectionRecord>(b.sections, n);
    const SectionListEntry& entry = list->entries[piece.section_index - 1];
    uint16_t links[kHeaderFooterKinds];
    LinksOf(entry, n == 0 && first_section, links);
    if (n == 0) {
      int section_changed = 0;
      rc = SetSectionEntry(block, at, entry.format_held, links, &section_changed);
      changed = changed || section_changed != 0;
      continue;
    }
    // A section starting at 5 in a piece at offset 20 gives 25, and 24 is passed on as the offset
    // in front of its first character.
    const uint32_t start = StoredPosition(piece.start, record.text_length) + offset;
    // Without the list option the piece's last section takes no format or links from the list, and
    // inserting it does not count as a change.
    const bool continues = n + 1 == b.section_count && !from_list;
    rc = InsertSectionEntry(block, static_cast<uint16_t>(start - 1), continues ? int16_t{0} : entry.format_held,
                            continues ? nullptr : links, 0, context.instance);
    if (rc != kOk) rc = read_error::kApplySections;
    changed = changed || !continues;
  }
  --list->in_use;
  // Done after a failure as well, since sections handled before the error stay changed.
  if (changed) context.instance->layout_request_bits |= kRedrawSectionsChanged;
  return rc;
}

// Serves a piece without section records when the list has exactly one entry. The block must then
// have a single section. Links of continued kinds are kept, as there is no earlier section in the
// list to take them from.
ErrorCode ApplySingleSection(const NativeReadContext& context, CTextBlock* block) {
  if (block->sections.count != 1) return read_error::kSingleSection;
  SectionList* list = GetSectionList(context.instance);
  if (list == nullptr || list->entries == nullptr || list->count == 0) return read_error::kSectionArray;
  uint16_t links[kHeaderFooterKinds];
  LinksOf(list->entries[0], true, links);
  int changed = 0;
  const ErrorCode rc = SetSectionEntry(block, 1, list->entries[0].format_held, links, &changed);
  if (rc != kOk) return read_error::kApplySingleSection;
  if (changed) context.instance->layout_request_bits |= kRedrawSectionsChanged;
  return kOk;
}

// Applies tables first, then runs, paragraphs, sections, range fields and objects. An error in one
// of the steps before the objects is remembered while the others still run, and the first one is
// answered. The low word holds that error, and bit 16 tells that fonts were replaced.
uint32_t ReadBlockRecords(const NativeReadContext& context, CTextBlock* block, const PieceRecordView& record,
                          uint16_t offset, uint32_t options) {
  const PieceBlocks& b = record.blocks;
  ErrorCode tables = kOk;
  if (b.head.tables != 0 || ((b.head.flags & piece_flag::kTables) != 0 && b.table_count != 0)) {
    tables = ApplyTableRecords(context, block, offset, record, options);
  }
  std::vector<LOGFONTW> fonts = ConvertFontRecords(record, context.fonts);
  uint32_t replaced = 0;
  if ((options & read_option::kValidateFonts) && !fonts.empty()) {
    ValidatedFonts* memo = context.fonts;
    bool changed = false;
    // This is the memo's second use: given holds the fonts as they were before validation, so an
    // equal set takes over the earlier result, including whether anything was replaced.
    if (memo != nullptr && SameFonts(memo->given, fonts)) {
      fonts = memo->validated;
      changed = memo->replaced;
    } else {
      ErrorCode rc = kOk;
      // ValidateLogFonts changes the fonts in place, so the originals are copied first to serve as
      // the memo's key.
      const std::vector<LOGFONTW> given = fonts;
      changed = ValidateLogFonts(context.instance, static_cast<int>(fonts.size()), fonts.data(), &rc);
      // Unlike the later errors this one ends the call at once, before any run refers to the
      // fonts.
      if (rc != kOk) return rc;
      if (memo != nullptr) {
        memo->given = given;
        memo->validated = fonts;
        memo->replaced = changed;
      }
    }
    if (changed) replaced = 0x10000;
  }
  ErrorCode first = tables;
  Keep(&first, ApplyRunRecords(context, block, record, fonts.data(), offset, options));
  if (b.head.paragraphs != 0) {
    Keep(&first, ApplyParagraphRecords(context, block, record, offset, options));
    // Numbers change only from a numbered paragraph on, or behind text inserted before the
    // last block; a plain piece at the end leaves every number as it was.
    if (block->next != nullptr || HasNumberedFormat(record)) Keep(&first, RenumberLists(context.instance));
  }
  if (b.head.flags & piece_flag::kSections) {
    Keep(&first, ApplySectionRecords(context, block, record, offset, options));
  } else if ((options & read_option::kSectionsFromList) != 0) {
    // With no section records the list is used only if its single entry leaves no doubt about
    // which one applies.
    const SectionList* list = GetSectionList(context.instance);
    if (list != nullptr && list->count == 1) Keep(&first, ApplySingleSection(context, block));
  }
  Keep(&first, ReadPieceRangeFields(context, block, record, offset, options));
  // Objects are read only while no error is pending, and positioned ones only after those in the
  // text.
  if (first == kOk) first = ReadInTextObjectRecords(context, block, offset, record);
  if (first == kOk && b.anchored_object_count != 0) first = ReadPositionedObjectRecords(context, block, offset, record);
  if (context.extent != nullptr) {
    auto* extent = reinterpret_cast<ExtentsRecord*>(context.extent);
    // A true answer means that the text does not fit. The call then ends with that status and
    // without setting the formats-changed bit.
    if (CheckTextFitsPage(context.window, context.instance, context.dc, nullptr, extent)) {
      return replaced | kStatusDoesNotFit;
    }
  }
  context.instance->behaviour_options |= kFormatsChangedBit;
  return replaced | first;
}

}  // namespace qd
