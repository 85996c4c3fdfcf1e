#include "edit/plain_text_insert.h"

#include <cstring>
#include <string>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "edit/edit_bits.h"
#include "edit/edit_positions.h"
#include "format/style_application.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "store/block_split.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "xml/xml_mode.h"

namespace qd {
namespace {

// An insert at least this long is a bulk load (a file, a paste): its blocks are trimmed.
constexpr int kBulkLength = 4096;

bool KeptCharacter(WCHAR c) {
  return c >= 32 || c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 31;
}

// A bulk insert leaves every block it filled with the spare room of its growth steps (and a
// split block with the room of the text it gave away); the text is all there now, so the
// room goes back. Later typing grows the arrays again by their usual steps.
void TrimFilledBlocks(CTextBlock* first, const CTextBlock* last) {
  for (CTextBlock* block = first; block != nullptr; block = block->next) {
    block->text.ShrinkToFit();
    block->runs.ShrinkToFit();
    block->paragraphs.ShrinkToFit();
    block->lines.ShrinkToFit();
    if (block == last) return;
  }
}

// One piece at the caret. A block that cannot take the piece (its split failed past the
// hard limits) gives it back.
ErrorCode InsertPiece(HWND window, CEditorInstance* instance, const WCHAR* piece, int count, uint32_t flags) {
  CTextBlock* block = instance->caret.block;
  const uint16_t offset = instance->caret.offset;
  ErrorCode rc = InsertDeleteText(instance, block, offset, count, piece, true, flags);
  if (rc != kOk) return rc;
  PlaceCaretAndAnchor(instance, block, static_cast<uint16_t>(offset + count));
  instance->pending_insertion_length += count;
  // A new paragraph may have taken a following style: its runs follow it. A failure there
  // leaves runs in their old style, not the text wrong, so the text stays and it is told.
  rc = ReapplyStyles(instance, block);
  if (rc != kOk) ReportErrorDeferred(window, rc);
  rc = SplitWhileOvergrown(instance);
  if (rc == kOk) return kOk;
  CTextBlock* caret_block = instance->caret.block;
  const uint16_t caret_offset = instance->caret.offset;
  if (InsertDeleteText(instance, caret_block, caret_offset, -count, nullptr, true, 0) == kOk) {
    PlaceCaretAndAnchor(instance, caret_block, static_cast<uint16_t>(caret_offset - count));
    instance->pending_insertion_length -= count;
  }
  return rc;
}

uint32_t InsertPieces(HWND window, CEditorInstance* instance, const WCHAR* text, uint32_t flags) {
  bool inserted = false;
  int at = 0;
  while (text[at] != 0) {
    int consumed = 0;
    HGLOBAL piece = FilterControlChars(kPlainTextPiece + 1, text + at, 0, &consumed);
    if (piece == nullptr) return EditResult(QDERR_PLAINTEXT_NOMEM, inserted ? kStatusChanged : kStatusRefused);
    const auto* chars = static_cast<const WCHAR*>(GlobalLock(piece));
    int count = 0;
    while (chars[count] != 0) ++count;
    const ErrorCode rc = count > 0 ? InsertPiece(window, instance, chars, count, flags) : kOk;
    GlobalUnlock(piece);
    GlobalFree(piece);
    if (rc != kOk) return EditResult(rc, inserted ? kStatusChanged : kStatusRefused);
    inserted = inserted || count > 0;
    at += consumed;
  }
  return inserted ? kStatusChanged : kStatusUnchanged;
}

uint32_t InsertWide(HWND window, CEditorInstance* instance, const WCHAR* text, uint32_t flags, int32_t* count,
                    bool check_maximum) {
  const int32_t kept = CountInsertableChars(text);
  if (count != nullptr) *count = kept;
  if (check_maximum && instance->max_length != 0 && instance->document_length + kept > instance->max_length) {
    BeepForRefusal(instance);
    return kStatusRefused;
  }
  CTextBlock* first = instance->caret.block;
  const uint32_t result = InsertPieces(window, instance, text, flags);
  if (kept >= kBulkLength) TrimFilledBlocks(first, instance->caret.block);
  return result;
}

}  // namespace

int32_t CountInsertableChars(const WCHAR* text) {
  int32_t n = 0;
  for (; *text != 0; ++text) n += KeptCharacter(*text) ? 1 : 0;
  return n;
}

HGLOBAL FilterControlChars(int count, const WCHAR* text, int header_bytes, int* consumed) {
  *consumed = 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(WCHAR) * static_cast<size_t>(count) + static_cast<size_t>(header_bytes));
  if (block == nullptr) return nullptr;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  if (bytes == nullptr) {
    GlobalFree(block);
    // Still tell how far the text was read, as a caller that skips the piece needs it.
    while (text[*consumed] != 0) ++*consumed;
    return nullptr;
  }
  auto* out = reinterpret_cast<WCHAR*>(bytes + header_bytes);
  int kept = 0;
  int read = 0;
  while (text[read] != 0 && kept < count - 1) {
    const WCHAR c = text[read++];
    if (KeptCharacter(c)) out[kept++] = c;
  }
  out[kept] = 0;
  *consumed = read;
  GlobalUnlock(block);
  return block;
}

uint32_t InsertPlainText(HWND window, CEditorInstance* instance, const void* data, int kind, UINT code_page,
                         uint32_t flags, int32_t* count) {
  if (count != nullptr) *count = 0;
  if (data == nullptr) return kStatusUnchanged;
  if (kind != kPlainTextAnsi && IsXmlDocumentBound(instance)) {
    const std::u16string flat = FlattenForXmlElement(static_cast<const WCHAR*>(data));
    return InsertWide(window, instance, flat.c_str(), flags, count, true);
  }
  if (kind != kPlainTextAnsi) return InsertWide(window, instance, static_cast<const WCHAR*>(data), flags, count, true);
  const auto* ansi = static_cast<const char*>(data);
  const int bytes = static_cast<int>(std::strlen(ansi)) + 1;
  const int length = MultiByteToWideChar(code_page, 0, ansi, bytes, nullptr, 0);
  if (length <= 0) return EditResult(QDERR_PLAINTEXT_NOMEM, kStatusRefused);
  std::u16string wide(static_cast<size_t>(length), u'\0');
  if (MultiByteToWideChar(code_page, 0, ansi, bytes, wide.data(), length) != length) {
    return EditResult(QDERR_PLAINTEXT_NOMEM, kStatusRefused);
  }
  if (IsXmlDocumentBound(instance)) wide = FlattenForXmlElement(wide.c_str());
  return InsertWide(window, instance, wide.c_str(), flags, count, true);
}

ErrorCode InsertPlainText(HWND window, CEditorInstance* instance, const WCHAR* text, int length) {
  if (text == nullptr) return kOk;
  // Loads and set-text messages fill the document whatever its maximum length.
  if (length < 0) return ErrorOf(InsertWide(window, instance, text, 0, nullptr, false));
  const std::u16string copy(text, static_cast<size_t>(length));
  return ErrorOf(InsertWide(window, instance, copy.c_str(), 0, nullptr, false));
}

}  // namespace qd
