// The SectionPart and the DocumentTrailer (see native_document_part.h).
#include "io/native_document_part.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/notifications.h"
#include "core/process_tables.h"
#include "core/window_dc.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_list.h"
#include "format/section_format.h"
#include "io/filter_settings.h"
#include "io/native_header_footer.h"
#include "io/native_paragraph_record.h"
#include "io/native_range_records.h"
#include "io/native_reader.h"
#include "io/native_records.h"
#include "io/native_size_walkers.h"
#include "io/section_list.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "render/header_footer_registry.h"
#include "render/header_footer_windows.h"
#include "qdwin/kernel.h"
#include "store/section_format_table.h"

namespace qd {
namespace {

// The shortest fixed part a section record may have. ReadSectionRecord refuses less, which also
// keeps its fixed - 8 from wrapping: 22 leaves 14 bytes to copy behind the two length fields.
constexpr uint32_t kOldFixedLength = 22;
// Below this version the page size and margins come from the trailer's DocumentRecord, not from
// the section record.
constexpr uint16_t kGeometryVersion = 1400;
// Below this version the section record holds no ColumnRecord, so nothing may be read for one.
constexpr uint16_t kColumnVersion = 1500;
constexpr uint32_t kOldSectionFlags = 0x803F0A20;
constexpr int32_t kDefaultMargin = 1134;
// The size of the text, not of the page: with the default margin on both sides the page is 9638 +
// 2 * 1134 = 11906 wide and 14570 + 2 * 1134 = 16838 high.
constexpr int32_t kDefaultTextWidth = 9638;
constexpr int32_t kDefaultTextHeight = 14570;
constexpr int32_t kDefaultColumnGap = 283;
constexpr int16_t kDefaultBorderDistance = 454;
constexpr uint32_t kAutomaticColor = 0x40000000;

template <typename T>
ErrorCode Read(NativeCursor* source, T* value) {
  // The bytes go into the value as they stand, so T must be trivially copyable and laid out
  // exactly as in the image.
  return ReadNativeMemory(source, value, sizeof(T));
}

ErrorCode Skip(NativeCursor* source, uint64_t n) { return SkipNativeBytes(INVALID_HANDLE_VALUE, source, n); }

// A new header or footer window of the kind with the pieces at the cursor as its content.
ErrorCode ReadOwnContent(HWND window, CEditorInstance* instance, int kind, NativeCursor* body, uint16_t version,
                         uint32_t pieces, HeaderFooterSlot* slot) {
  // The link goes into the slot before the content is read. When the reading fails, the list
  // already names the new window, and the FreeSectionList call in ReadDocumentSettings gets a list
  // that includes it.
  uint16_t link = 0;
  ErrorCode rc = CreateHeaderFooter(window, instance, kind, 0, &link);
  if (rc != kOk) return rc;
  slot->link_written = link;
  slot->link_held = link;  // the registry's first reference is the list's
  return ReadHeaderFooterPieces(link, body, version, pieces);
}

// The link of the same kind of an earlier entry (1-based), with one more reference.
void ShareLink(SectionList* list, uint16_t index, uint16_t same_as, int kind, HeaderFooterSlot* slot) {
  // index is the 0-based number of the entry being read, so same_as may reach back to the entry
  // just before it but not to itself: for index 2, the values 1 and 2 are followed and 3 is not. A
  // value that is not followed leaves the slot's links as they are.
  slot->same_as = same_as;
  if (same_as == 0 || same_as > index) return;
  // A link that cannot be shared is no error: the slot gets 0 and the reading goes on. The slot is
  // filled only after AddRef, so it does not name a link without a reference of its own.
  uint16_t link = list->entries[same_as - 1].slots[kind].link_held;
  HeaderFooterRegistry* registry = GetProcessTables().header_footers;
  if (link == 0 || registry == nullptr || registry->AddRef(&link) != kOk) link = 0;
  slot->link_written = link;
  slot->link_held = link;
}

// The trailer's DocumentRecord, zero when the image has none.
ErrorCode ReadOldPageRecord(const NativeCursor& pieces, uint32_t piece_count, uint32_t object_count,
                            const WalkedPieces* walked, DocumentRecord* record) {
  *record = DocumentRecord{};
  // Works on a copy, so the caller's cursor stays at the first piece. A length of 0 leaves the
  // record zero, which PageFromOldRecord turns into the default page.
  NativeCursor cursor = pieces;
  uint64_t at = 0;
  ErrorCode rc = GetPiecesAndObjectsSize(INVALID_HANDLE_VALUE, &cursor, piece_count, object_count, &at, walked);
  if (rc == kOk) rc = Skip(&cursor, at);
  uint32_t length = 0;
  if (rc == kOk) rc = Read(&cursor, &length);
  if (rc == kOk && length != 0) rc = Read(&cursor, record);
  return rc;
}

// The text area from the page size and the format's margins; false when it is not a positive
// area (a page narrower than its margins, or sizes that do not fit 32 bits).
bool SetTextArea(int32_t page_width, int32_t page_height, SectionFormat* format) {
  // Widening the page size first makes the subtraction run in 64 bits. A page 11906 wide with side
  // margins of 1134 gives 9638; one 2000 wide gives -268 and is refused.
  const int64_t width = int64_t{page_width} - format->margins[kMarginLeft] - format->margins[kMarginRight];
  const int64_t height = int64_t{page_height} - format->margins[kMarginTop] - format->margins[kMarginBottom];
  if (width <= 0 || height <= 0) return false;
  format->text_width = static_cast<int32_t>(width);
  format->text_height = static_cast<int32_t>(height);
  return true;
}

// The page of images before 1400; a size of 0 takes the default text area.
bool PageFromOldRecord(const DocumentRecord& page, SectionFormat* format) {
  // A stored margin of 0 counts as not given, so these images cannot ask for a page without
  // margins. The margins must be set before the sizes below, which add them.
  for (int i = 0; i < 4; ++i) format->margins[i] = page.margins[i] != 0 ? page.margins[i] : kDefaultMargin;
  format->flags = kOldSectionFlags;
  // The default is built up from the text width because SetTextArea takes the same margins off
  // again: 9638 + 1134 + 1134 = 11906 goes in and 9638 comes out.
  const int32_t width =
      page.page_width != 0 ? page.page_width
                           : kDefaultTextWidth + format->margins[kMarginLeft] + format->margins[kMarginRight];
  const int32_t height =
      page.page_height != 0 ? page.page_height
                            : kDefaultTextHeight + format->margins[kMarginTop] + format->margins[kMarginBottom];
  return SetTextArea(width, height, format);
}

// One SectionRecord at the cursor into a new list entry.
ErrorCode ReadSectionRecord(HWND window, NativeCursor* source, uint16_t version, const DocumentRecord& old_page,
                            CEditorInstance* instance) {
  // Both lengths of the record count from here, its first length field included. The parts behind
  // the head have no offsets of their own: each read moves the body cursor on to the next part, so
  // the order of the steps below is the order in the image.
  const size_t record_start = source->position;
  SectionRecordHead head{};
  ErrorCode rc = Read(source, &head.record_length);
  if (rc == kOk) rc = Read(source, &head.fixed_length);
  if (rc != kOk) return rc;
  // These limits carry the memory access below: the fixed part lies inside the record and the
  // record inside the source, so the copy of the head and the body cursor stay within the image.
  if (head.fixed_length < kOldFixedLength || head.fixed_length > head.record_length ||
      head.record_length > source->size - record_start) {
    return kErrorReadMemory;
  }
  // A head longer than the one known here loses only its extra bytes, since the body starts at
  // fixed_length whatever was copied.
  const size_t fixed = std::min<size_t>(head.fixed_length, sizeof(head));
  std::memcpy(reinterpret_cast<uint8_t*>(&head) + 8, source->at(), fixed - 8);
  // A shorter head may end in the middle of same_as. Clearing the whole array keeps a half-read
  // number from being taken for an entry.
  if (fixed < sizeof(head)) std::memset(head.same_as, 0, sizeof(head.same_as));
  // Everything of the record is read from a cursor that ends with it.
  NativeCursor body{source->base, record_start + head.record_length, record_start + head.fixed_length};
  SectionFormat format{};
  format.header_distance = head.header_distance;
  format.first_header_distance = head.first_header_distance;
  format.footer_distance = head.footer_distance;
  format.first_footer_distance = head.first_footer_distance;
  if (version >= kGeometryVersion) {
    for (int i = 0; i < 4; ++i) format.margins[i] = head.margins[i];
    format.flags = head.section_flags;
    if (!SetTextArea(head.page_width, head.page_height, &format)) return read_error::kSectionPart;
  } else if (!PageFromOldRecord(old_page, &format)) {
    return read_error::kSectionPart;
  }
  // The list grows only after the page has been accepted, so a record with an impossible page adds
  // no entry.
  rc = GrowSectionList(instance, 1);
  if (rc != kOk) return rc;
  SectionList* list = GetSectionList(instance);
  if (list == nullptr || list->entries == nullptr) return read_error::kSectionArray;
  // Raised until the end of the function. From here on a failure is kept in rc and the later steps
  // are passed over; an early return would leave the count raised.
  ++list->in_use;
  const uint16_t index = static_cast<uint16_t>(list->count - 1);
  // Bit number kind says whether the record brings this content itself. With flags of 3, kinds 0
  // and 1 are read from the body, while kinds 2 and 3 take the link of the entry named in same_as.
  for (int kind = 0; kind < 4 && rc == kOk; ++kind) {
    HeaderFooterSlot* slot = &list->entries[index].slots[kind];
    if (head.content_flags & (1u << kind)) {
      rc = ReadOwnContent(window, instance, kind, &body, version, section_pieces::PiecesOf(head.reserved, kind), slot);
    } else {
      ShareLink(list, index, head.same_as[kind], kind, slot);
    }
  }
  // The positioned objects of the windows just read follow all four contents.
  for (int kind = 0; kind < 4 && rc == kOk; ++kind) {
    // Objects are read only for content this record brought itself: kind 2 needs both 0x4 and
    // 0x400. A shared window had its objects read with the entry that owns them.
    if ((head.content_flags & (1u << kind)) == 0 || (head.content_flags & (0x100u << kind)) == 0) continue;
    rc = ReadHeaderFooterObjects(list->entries[index].slots[kind].link_held, &body, version);
  }
  // Declared outside the branches because format.column_array points into it and it must live
  // until TryIntern has been called.
  std::vector<int32_t> columns;
  if (rc == kOk && version < kColumnVersion) {
    format.columns = 1;
    format.column_gap = kDefaultColumnGap;
    format.flags |= kSectionEqualColumns;
  } else if (rc == kOk) {
    ColumnRecord column{};
    rc = Read(&body, &column);
    format.columns = std::max<uint16_t>(column.column_count, 1);
    format.separator_width = column.setting_word;
    format.separator_color = column.setting_value;
    format.column_gap = column.column_gap;
    // A single column gets the same gap and flags whatever the record says, as in images before
    // 1500.
    if (format.columns == 1) {
      format.column_gap = kDefaultColumnGap;
      format.flags = (format.flags & ~kSectionExplicitColumns) | kSectionEqualColumns;
    }
    // Several columns not marked as equal are marked explicit, so at least one of the two bits is
    // set from here on.
    if ((format.flags & kSectionEqualColumns) == 0) format.flags |= kSectionExplicitColumns;
    if (rc == kOk && format.columns > 1 && (format.flags & kSectionEqualColumns) == 0 &&
        (head.content_flags & section_content::kUnequalColumns) == section_content::kUnequalColumns) {
      // The array is in the body only when all bits of the kUnequalColumns mask are set, not just
      // one of them.
      columns.resize(static_cast<size_t>(ColumnArrayLength(format.columns)));
      rc = ReadNativeMemory(&body, columns.data(), columns.size() * sizeof(int32_t));
      format.column_array = columns.data();
    }
  }
  if (rc == kOk && (head.content_flags & section_content::kPageFrame)) {
    PageFrameRecord frame{};
    rc = Read(&body, &frame);
    std::memcpy(format.border_widths, frame.border_widths, sizeof(format.border_widths));
    std::memcpy(format.border_distances, frame.border_distances, sizeof(format.border_distances));
    std::memcpy(format.border_colors, frame.border_colors, sizeof(format.border_colors));
    format.border_flags = frame.frame_word;
  } else if (rc == kOk) {
    // Without a page frame the widths and border flags stay 0 from the initialization; only
    // distances and colors need a value other than 0.
    std::fill(std::begin(format.border_distances), std::end(format.border_distances), kDefaultBorderDistance);
    std::fill(std::begin(format.border_colors), std::end(format.border_colors), kAutomaticColor);
  }
  int16_t id = 0;
  // The format is interned only once every part of it has been read, so a broken record leaves
  // nothing in the table.
  if (rc == kOk) {
    CSectionFormatTable* table = ProcessSectionFormatTable();
    rc = table != nullptr ? table->TryIntern(format, &id) : read_error::kSectionPart;
  }
  if (rc == kOk) {
    list->entries[index].format_written = id;
    list->entries[index].format_held = id;
  }
  // Kinds 4 and 5 stand behind the columns and the frame, and their same_as is in the body instead
  // of the head. A 0 there does not mean "none" as in ShareLink, but that the content's pieces
  // follow.
  const uint16_t even_bits[2] = {0x80, 0x8000};
  for (int k = 0; k < 2 && rc == kOk; ++k) {
    if ((head.content_flags & even_bits[k]) == 0) continue;
    const int kind = 4 + k;
    HeaderFooterSlot* slot = &list->entries[index].slots[kind];
    uint16_t same_as = 0;
    rc = Read(&body, &same_as);
    if (rc == kOk && same_as == 0) {
      rc = ReadOwnContent(window, instance, kind, &body, version, section_pieces::PiecesOf(head.reserved, kind), slot);
    }
    else if (rc == kOk) ShareLink(list, index, same_as, kind, slot);
  }
  // The objects of both kinds follow both contents, hence a second loop.
  const uint16_t even_object_bits[2] = {0x10, 0x20};
  for (int k = 0; k < 2 && rc == kOk; ++k) {
    if ((head.content_flags & even_object_bits[k]) == 0) continue;
    rc = ReadHeaderFooterObjects(list->entries[index].slots[4 + k].link_held, &body, version);
  }
  --list->in_use;
  // The next record begins where the stored length says, however much of the body was used: a
  // record of 300 bytes at 1000 leaves the cursor at 1300. Bytes not understood at its end are
  // passed over.
  source->position = record_start + head.record_length;
  return rc;
}


// These bits of settings_flags say which trailer parts the caller wants to have. A part not asked
// for is skipped in the image and its field left alone.
constexpr uint32_t kSettingsTrailerString = 0x80;
constexpr uint32_t kSettingsPropertyStrings = 0x2000000;
constexpr uint32_t kSettingsPropertyList = 0x8000000;
constexpr uint32_t kSettingsPassword = 0x10000000;
// Byte offsets into DocumentSettings, used by ApplyTrailerExtra. They must follow any change to
// the layout of that structure.
constexpr size_t kSettingsBorderColor = 390;
constexpr size_t kSettingsBorderStyle = 394;
constexpr uint32_t kUndefinedColor = 0x80000000;
constexpr uint16_t kSingleBorder = 32;
constexpr int kFootnoteKind = 6;

// n bytes of the cursor in a new block, with a zero code unit behind them so that a text in
// it always ends; nothing is allocated when the bytes are not there.
ErrorCode TakeBlock(NativeCursor* source, size_t n, UINT flags, HGLOBAL* block) {
  *block = nullptr;
  if (source->remaining() < n) return kErrorReadMemory;
  // n is at most the bytes remaining, so the addition does not wrap. A length of 0 still gives a
  // block, holding just the zero code unit.
  HGLOBAL made = GlobalAlloc(flags | GMEM_ZEROINIT, n + sizeof(WCHAR));
  if (made == nullptr) return read_error::kNoMemory;
  if (void* bytes = GlobalLock(made)) {
    if (n > 0) std::memcpy(bytes, source->at(), n);
    GlobalUnlock(made);
  } else {
    GlobalFree(made);
    return read_error::kNoMemory;
  }
  // The cursor moves only on success; after a failure it stands where it was and the block is
  // null.
  source->position += n;
  *block = made;
  return kOk;
}

// Reads into a settings field, freeing what the field held. The fields of the packed record
// are not aligned: they are reached byte-wise.
ErrorCode TakeInto(NativeCursor* source, size_t n, UINT flags, void* field) {
  // The old block is freed first, so the field must be overwritten in every case. When TakeBlock
  // fails, null is stored and no freed handle stays behind.
  HGLOBAL held = nullptr;
  std::memcpy(&held, field, sizeof(held));
  if (held != nullptr) GlobalFree(held);
  HGLOBAL made = nullptr;
  const ErrorCode rc = TakeBlock(source, n, flags, &made);
  std::memcpy(field, &made, sizeof(made));
  return rc;
}

// The kept string of a full-size DocumentRecord goes to the window, which saves it again.
ErrorCode ReadKeptString(NativeCursor* body, const DocumentRecord& record, CEditorInstance* instance) {
  // A record of another size does not get its string kept, but the bytes still have to be skipped
  // to reach the style records.
  const uint16_t n = record.kept_string_bytes;
  if (record.size != sizeof(DocumentRecord) || n == 0) return Skip(body, n);
  HGLOBAL kept = nullptr;
  const ErrorCode rc = TakeBlock(body, n, GMEM_FIXED, &kept);
  if (rc != kOk) return rc;
  // The old string goes only once the new one is complete, so a failed read leaves the window with
  // what it had.
  if (instance->kept_trailer_string != nullptr) GlobalFree(instance->kept_trailer_string);
  instance->kept_trailer_string = kept;
  instance->kept_trailer_string_bytes = n;
  return kOk;
}

// Walks the parts in image order, each found only by reading or skipping the one before it. With s
// null nothing is stored in settings, yet the kept string and the marked ranges still go to the
// window.
ErrorCode ReadTrailerBody(NativeCursor* body, CEditorInstance* instance, DocumentSettings* s,
                          TrailerExtraRecord* extra, bool* has_extra) {
  DocumentRecord record{};
  ErrorCode rc = Read(body, &record);
  if (rc != kOk) return rc;
  const uint32_t flags = s != nullptr ? s->settings_flags : 0;
  if (s != nullptr) {
    s->page_width = record.page_width;
    s->page_height = record.page_height;
    std::memcpy(s->page_margins, record.margins, sizeof(s->page_margins));
    s->page_color = record.background_color;
    s->trailer_value = record.reserved;
    s->trailer_value_2 = static_cast<uint16_t>(record.frame_border_width);
  }
  // An empty string leaves the caller's field as it was, since only TakeInto would free and
  // replace it.
  if (s != nullptr && (flags & kSettingsTrailerString) && record.trailer_string_bytes != 0) {
    rc = TakeInto(body, record.trailer_string_bytes, GMEM_FIXED, &s->trailer_string);
  } else {
    rc = Skip(body, record.trailer_string_bytes);
  }
  // The style records were read before the pieces, and the trailer's marked ranges wait for
  // the range-field readers.
  if (rc == kOk) rc = ReadKeptString(body, record, instance);
  if (rc == kOk) {
    ErrorCode walk = kOk;
    // The walker measures the style records from their count; a fault it finds is returned before
    // anything is skipped.
    const uint64_t styles = GetStyleRecordsSize(INVALID_HANDLE_VALUE, body, record.style_count, &walk);
    rc = walk != kOk ? walk : Skip(body, styles);
  }
  // A view into the image, not a copy. It is taken before the strings are skipped because the
  // marked ranges behind them need it, and cut to what the body still holds.
  const StringBlockView strings{body->at(), std::min<size_t>(record.string_bytes, body->remaining()), record.string_count};
  if (rc == kOk) rc = Skip(body, record.string_bytes);
  if (rc == kOk && record.marked_range_count != 0) {
    // Multiplied in 64 bits so that a large count cannot wrap to a small size. The reader works
    // from the address and leaves the cursor alone, hence the skip after it.
    const uint64_t bytes = uint64_t{record.marked_range_count} * native_size::kMarkedRange;
    rc = ReadTrailerMarkedRanges(instance, body->at(), std::min<uint64_t>(bytes, body->remaining()),
                                 record.marked_range_count, strings);
    if (rc == kOk) rc = Skip(body, bytes);
  }
  if (rc == kOk && record.property_string_bytes != 0) {
    if (s != nullptr && (flags & kSettingsPropertyStrings)) {
      rc = TakeInto(body, record.property_string_bytes, GMEM_MOVEABLE, &s->property_strings);
    } else {
      rc = Skip(body, record.property_string_bytes);
    }
  }
  if (rc == kOk && (record.flags & document_flag::kPropertyList)) {
    uint32_t n = 0;
    rc = Read(body, &n);
    // Unlike the strings above, a length of 0 still replaces the field here: the old block is
    // freed and an empty one put in its place.
    if (rc == kOk && s != nullptr && (flags & kSettingsPropertyList)) {
      rc = TakeInto(body, n, GMEM_MOVEABLE, &s->property_list);
    } else if (rc == kOk) {
      rc = Skip(body, n);
    }
  }
  if (rc == kOk && (record.flags & document_flag::kPassword)) {
    uint32_t stored_flags = 0;
    uint16_t n = 0;
    rc = Read(body, &stored_flags);
    if (rc == kOk) rc = Read(body, &n);
    if (rc == kOk && s != nullptr && (flags & kSettingsPassword)) {
      rc = TakeInto(body, n, GMEM_MOVEABLE, &s->stored_password_data);
      // The flags are stored only after the data has been taken, so the two change together.
      if (rc == kOk) s->stored_protection_flags = stored_flags;
    } else if (rc == kOk) {
      rc = Skip(body, n);
    }
  }
  if (rc == kOk && (record.flags & document_flag::kTrailerExtra)) {
    // When the record is absent or cannot be read, has_extra stays false.
    rc = Read(body, extra);
    *has_extra = rc == kOk;
  }
  return rc;
}

// The frame border of the settings and the footnote numbering of the window.
void ApplyTrailerExtra(CEditorInstance* instance, DocumentSettings* s, const TrailerExtraRecord* extra) {
  if (s != nullptr) {
    // Without the extra record the defaults are written over the fields, so that no border of an
    // earlier document remains.
    const uint32_t color = extra != nullptr ? extra->frame_border_color : kUndefinedColor;
    const uint16_t style = extra != nullptr ? extra->frame_border_style : kSingleBorder;
    auto* bytes = reinterpret_cast<uint8_t*>(s);
    // Offset 390 is not a multiple of 4, so the color is copied as bytes and not stored through a
    // pointer.
    std::memcpy(bytes + kSettingsBorderColor, &color, sizeof(color));
    std::memcpy(bytes + kSettingsBorderStyle, &style, sizeof(style));
  }
  if (RangeFieldList* footnotes = instance->range_fields[kFootnoteKind]) {
    // A stored 0 means the default, for each value on its own: a start of 5 with a format of 0
    // gives start 5 and format 3. Without a footnote list nothing is set.
    footnotes->start_number = extra != nullptr && extra->footnote_start != 0 ? static_cast<int16_t>(extra->footnote_start) : 1;
    footnotes->number_format = extra != nullptr && extra->footnote_format != 0 ? extra->footnote_format : 3;
    // The footnote windows number their own references the same way.
    if (footnotes->start_number != 1 || footnotes->number_format != 3) {
      (void)SendToFootnoteWindows(footnotes, QDM_SETFOOTNOTENUMBERING, 0,
                                  (static_cast<LPARAM>(footnotes->number_format) << 16) |
                                      static_cast<uint16_t>(footnotes->start_number));
    }
  }
}

}  // namespace

ErrorCode ReadDocumentSettings(HWND window, const NativeCursor& pieces, uint32_t piece_count,
                               uint32_t object_count, uint16_t version, CEditorInstance* instance, uint64_t* size,
                               const WalkedPieces* walked) {
  *size = 0;
  // The window's old sections go first, because each record read below is appended to the list.
  ErrorCode rc = FreeSectionList(instance);
  if (rc != kOk) return rc;
  DocumentRecord old_page{};
  if (version < kGeometryVersion) rc = ReadOldPageRecord(pieces, piece_count, object_count, walked, &old_page);
  NativeCursor cursor = pieces;
  uint64_t offset = 0;
  // The offset counts from the first piece, so the cursor must still stand there; that is why it
  // is a fresh copy of pieces.
  if (rc == kOk) rc = GetDocumentPartOffset(INVALID_HANDLE_VALUE, &cursor, piece_count, object_count, &offset, walked);
  if (rc == kOk) rc = Skip(&cursor, offset);
  const size_t part_start = cursor.position;
  uint16_t count = 0;
  if (rc == kOk) rc = Read(&cursor, &count);
  // Records are read in order, since ShareLink can only refer to entries already in the list.
  for (uint32_t i = 0; rc == kOk && i < count; ++i) rc = ReadSectionRecord(window, &cursor, version, old_page, instance);
  // A failure in any record drops the whole list, entries already complete included, and returns
  // the first error. On success the size includes the 2 bytes of the count, so a part without
  // sections has size 2.
  if (rc != kOk) {
    (void)FreeSectionList(instance);
    return rc;
  }
  *size = cursor.position - part_start;
  return kOk;
}

ErrorCode ReadDocumentTrailer(HWND /*window*/, CEditorInstance* instance, NativeCursor* source, uint8_t* settings) {
  uint32_t reserved = 0;
  uint32_t length = 0;
  ErrorCode rc = Read(source, &reserved);
  if (rc == kOk && reserved != 0) rc = read_error::kTrailerStart;
  if (rc == kOk) rc = Read(source, &length);
  if (rc != kOk) return rc;
  if (source->remaining() < length) return kErrorReadMemory;
  // Everything of the trailer is read from a cursor that ends with it.
  NativeCursor body{source->base, source->position + length, source->position};
  // The source moves behind the trailer before the body is read, so it ends there even when a part
  // fails or bytes are left over.
  source->position += length;
  auto* s = reinterpret_cast<DocumentSettings*>(settings);
  TrailerExtraRecord extra{};
  bool has_extra = false;
  // A length of 0 is valid and has no parts to read; ApplyTrailerExtra still runs and sets the
  // defaults.
  if (length != 0) rc = ReadTrailerBody(&body, instance, s, &extra, &has_extra);
  if (rc == kOk) ApplyTrailerExtra(instance, s, has_extra ? &extra : nullptr);
  return rc;
}

}  // namespace qd
