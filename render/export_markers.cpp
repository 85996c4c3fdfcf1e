// Structure markers: ExportMarker comment records in page metafiles, structure calls of the
// SVG module in SVG documents. A marker whose record cannot be made is left out.
#include "render/export_markers.h"

#include <cstring>
#include <vector>

#include "fields/field_data_text.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_list.h"
#include "format/paragraph_format.h"
#include "objects/object_list.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/export_records.h"
#include "store/paragraph_format_pool.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr int kLinkTextCapacity = 2048;
constexpr uint8_t kFieldLink = 1, kFieldLinkToTarget = 2;
constexpr int kFirstHeaderFooterId = 32778, kLastHeaderFooterId = 32783, kFootnoteEditorId = 32793;

bool IsLink(const CharRun& run) { return run.field_type == kFieldLink || run.field_type == kFieldLinkToTarget; }

void WriteRecord(HDC dc, const std::vector<BYTE>& record) {
  (void)GdiComment(dc, static_cast<UINT>(record.size()), record.data());
}

// The size counts the whole record, header included, and must be at least the header's 8 bytes.
// Bytes after the header stay zero until the caller fills them.
std::vector<BYTE> MarkerHeader(uint32_t type, size_t size) {
  std::vector<BYTE> record(size, 0);
  const ExportMarkerHeader header{kExportMarkerTag, type};
  std::memcpy(record.data(), &header, sizeof header);
  return record;
}

// Works by pointer distance, so the run must be a reference to an element of the block's own run
// array; a copy would give a meaningless index.
int RunIndexOf(const LinePaintContext& context, const CharRun& run) {
  const CharRun* first = context.block->runs.data();
  return static_cast<int>(&run - first);
}

// Whether an earlier (or later) run with a length carries the same field id.
bool FieldContinues(const LinePaintContext& context, const CharRun& run, int step) {
  const int count = static_cast<int>(context.block->runs.size());
  // Empty runs of the same field are stepped over, but a run of another field ends the search even
  // when it is empty. With lengths 3, 0, 4 in one field, the third run looking back passes the
  // second and finds the first, so it opens no new bracket.
  for (int i = RunIndexOf(context, run) + step; i >= 0 && i < count; i += step) {
    const CharRun& other = context.block->runs[static_cast<size_t>(i)];
    if (other.field_id != run.field_id) return false;
    if (other.length) return true;
  }
  return false;
}

// Whether the nearest run with a length before (step -1) or after (1) has the same language:
// a stretch of one language gets one bracket however many runs it spans.
bool LanguageContinues(const LinePaintContext& context, const CharRun& run, int step) {
  const int count = static_cast<int>(context.block->runs.size());
  for (int i = RunIndexOf(context, run) + step; i >= 0 && i < count; i += step) {
    const CharRun& other = context.block->runs[static_cast<size_t>(i)];
    // Unlike the field search, empty runs are skipped here whatever their language, and the first
    // run with a length decides.
    if (other.length) return other.language == run.language;
  }
  return false;
}

// Whose text a paragraph belongs to: 0 the main text, a text frame's object id, -1 a header
// or footer window, -2 the footnote editing window, -3 any other nested window.
int32_t ParagraphOwnerCode(HWND window) {
  const int id = window != nullptr ? GetDlgCtrlID(window) : 0;
  // The control ids are tested before the object id, so header, footer and footnote windows get
  // their fixed codes without the object lookup.
  if (id >= kFirstHeaderFooterId && id <= kLastHeaderFooterId) return -1;
  if (id == kFootnoteEditorId) return -2;
  const uint16_t object = GetObjectIdFromWindow(window);
  if (object != 0) return id == kTextFrameObjectId ? object : -3;
  return 0;
}

int32_t ParagraphNumber(const LinePaintContext& context) {
  return GetDocParagraphNumber(context.instance, context.block, context.line->paragraph);
}

}  // namespace

void WriteParagraphStartMarker(const LinePaintContext& context) {
  const ParagraphEntry& entry = context.block->Paragraph(context.line->paragraph);
  // Only the paragraph's first line passes: first_char is one less than the 1-based start, so a
  // paragraph starting at 101 opens at the line whose first_char is 100.
  if (context.line->first_char + 1 != entry.start) return;
  ParagraphFormat format{};
  if (!GetParagraphFormat(static_cast<uint16_t>(entry.format_id), &format)) return;
  // List type 1 is reported as level 0 whatever level the format holds.
  const BYTE level = format.list_type == 1 ? 0 : static_cast<BYTE>(format.list_level);
  (void)SVG_BeginParagraph(context.out.svg(), ParagraphOwnerCode(context.window), format.structure_level,
                           ParagraphNumber(context), level, 0);
}

void WriteParagraphEndMarker(const LinePaintContext& context) {
  const WCHAR* text = context.block->text.data();
  const int32_t end = context.line->line_end;
  // The block's last paragraph may lack a line feed, so reaching the block's length also ends it.
  // This test comes first and keeps the text from being read at or beyond its length.
  const bool ends_text = end >= context.block->length;
  if (!ends_text && text[end] != 10) return;
  (void)SVG_EndParagraph(context.out.svg(), ParagraphOwnerCode(context.window), ParagraphNumber(context));
}

void WriteFieldStartMarker(const LinePaintContext& context, const CharRun& run) {
  // A field can span several runs, for example where the formatting changes; only its first run
  // with a length opens the link.
  if (!run.length || !IsLink(run) || FieldContinues(context, run, -1)) return;
  std::vector<WCHAR> target(kLinkTextCapacity, 0);
  const int length = GetFieldDataText(context.instance, run.field_id, target.data(), kLinkTextCapacity);
  // A link without data text gets no bracket. WriteFieldEndMarker asks for the same text, so that
  // it does not close a link that was not opened here.
  if (length <= 0) return;
  if (IsSvgTarget(context.target)) {
    (void)SVG_BeginLinkEx(context.out.svg(), run.field_type, target.data(), length, nullptr, 0, 0);
    return;
  }
  // Layout: 8 header bytes, 2 for the field type, the text, and 2 for its terminator. A target of
  // 5 characters makes 22 bytes, with the type at 8 and the text from 10.
  std::vector<BYTE> record = MarkerHeader(kMarkerLinkStart, 12 + 2 * static_cast<size_t>(length));
  const uint16_t type = run.field_type;
  std::memcpy(record.data() + 8, &type, 2);
  // The length excludes the terminator, so the extra 2 bytes copy it too.
  std::memcpy(record.data() + 10, target.data(), 2 * static_cast<size_t>(length) + 2);
  WriteRecord(context.out.dc(), record);
}

void WriteFieldEndMarker(const LinePaintContext& context, const CharRun& run) {
  if (!run.length || !IsLink(run) || FieldContinues(context, run, 1)) return;
  // Only whether there is any text matters here, so a tiny buffer is enough.
  WCHAR probe[2];
  if (GetFieldDataText(context.instance, run.field_id, probe, 2) <= 0) return;
  if (IsSvgTarget(context.target)) {
    (void)SVG_EndLink(context.out.svg());
    return;
  }
  WriteRecord(context.out.dc(), MarkerHeader(kMarkerLinkEnd, 8));
}

void WriteLanguageStartMarker(const LinePaintContext& context, const CharRun& run, int32_t segment_first) {
  // A run broken over lines is painted in several segments. For a run at 11 to 30 painted as 11 to
  // 20 and 21 to 30, only the first segment can open the language and only the second can close
  // it.
  if (!run.length || segment_first != run.start || LanguageContinues(context, run, -1)) return;
  (void)SVG_BeginLanguage(context.out.svg(), run.language);
}

void WriteLanguageEndMarker(const LinePaintContext& context, const CharRun& run, int32_t segment_last) {
  if (!run.length || segment_last != RunLast(run) || LanguageContinues(context, run, 1)) return;
  (void)SVG_EndLanguage(context.out.svg());
}

void WriteTargetMarker(const LinePaintContext& /*context*/, const RangeFieldEntry& /*target*/, POINT /*at*/) {}

void WriteFootnoteReferenceStart(const LinePaintContext& context, int32_t position) {
  RangeFieldList* list = context.instance->range_fields[kFootnoteRangeKind];
  if (list == nullptr) return;
  for (uint16_t i = 0; i < list->count; ++i) {
    // Ranges that are empty or reversed are passed over, as in WriteFootnoteReferenceEnd, so the
    // two agree on which references get a bracket.
    if (list->entries[i].start != position || list->entries[i].end <= position) continue;
    size_t bytes = 0;
    // The list index is 0-based, the footnote number passed here 1-based. The memory returned
    // belongs to this function, which frees it below.
    HGLOBAL data = GetFootnoteTextData(list, i + 1, &bytes);
    const auto* text = data != nullptr ? static_cast<const WCHAR*>(GlobalLock(data)) : nullptr;
    // Counts up to the terminator or the end of the data, whichever comes first: 6 bytes without a
    // terminator give 3. Without text the bracket is still opened, with a null pointer and length
    // 0, so the closing call has its partner.
    INT length = 0;
    while (text != nullptr && static_cast<size_t>(length + 1) * sizeof(WCHAR) <= bytes && text[length] != 0) ++length;
    (void)SVG_BeginFootnoteReference(context.out.svg(), length > 0 ? text : nullptr, length);
    // The text points into the locked block, so it is unlocked and freed only after the SVG call
    // has used it.
    if (text != nullptr) GlobalUnlock(data);
    if (data != nullptr) GlobalFree(data);
    return;
  }
}

void WriteFootnoteReferenceEnd(const LinePaintContext& context, int32_t end) {
  const RangeFieldList* list = context.instance->range_fields[kFootnoteRangeKind];
  if (list == nullptr) return;
  for (uint16_t i = 0; i < list->count; ++i) {
    if (list->entries[i].end == end && list->entries[i].start < end) {
      (void)SVG_EndFootnoteReference(context.out.svg());
      return;
    }
  }
}

}  // namespace qd
