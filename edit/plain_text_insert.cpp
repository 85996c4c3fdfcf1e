#include "edit/plain_text_insert.h"

#include <vector>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "format/style_application.h"
#include "store/block_split.h"
#include "store/insert_delete.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr int kPieceLength = 0x3000;
constexpr int kHardCharacterLimit = 39999;
constexpr int32_t kHardLineLimit = 19999;
constexpr uint32_t kLayoutBlocksSplit = 0x800;
// An insert at least this long is a bulk load (a file, a paste): its blocks are trimmed.
constexpr int kBulkLength = 4096;

bool KeptCharacter(WCHAR c) {
  return c >= 32 || c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 31;
}

int TextLength(const WCHAR* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Caret and anchor are packed records: written whole, never through a field pointer.
void PlaceSelection(CEditorInstance* instance, CTextBlock* block, uint16_t offset) {
  CaretPosition caret = instance->caret;
  caret.block = block;
  caret.offset = offset;
  instance->caret = caret;
  AnchorPosition anchor = instance->anchor;
  anchor.block = block;
  anchor.offset = offset;
  instance->anchor = anchor;
}

// Splits the caret block while it is over the policy; a failed split of a block that is not
// over the hard limit ends the loop silently.
ErrorCode SplitWhileOvergrown(CEditorInstance* instance) {
  for (;;) {
    CTextBlock* block = instance->caret.block;
    if (!NeedsSplit(block)) return kOk;
    const ErrorCode rc = SplitTextBlock(instance, block);
    if (rc == kOk) {
      instance->layout_request_bits |= kLayoutBlocksSplit;
      continue;
    }
    if (block->length > kHardCharacterLimit || block->line_count > kHardLineLimit) return rc;
    return kOk;
  }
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

ErrorCode InsertPieces(HWND window, CEditorInstance* instance, const WCHAR* text, int length) {
  std::vector<WCHAR> piece;
  piece.reserve(static_cast<size_t>(length < kPieceLength ? length : kPieceLength));
  int at = 0;
  while (at < length) {
    piece.clear();
    const int end = length - at > kPieceLength ? at + kPieceLength : length;
    for (; at < end; ++at) {
      if (KeptCharacter(text[at])) piece.push_back(text[at]);
    }
    if (piece.empty()) continue;
    CTextBlock* block = instance->caret.block;
    const uint16_t offset = instance->caret.offset;
    const int count = static_cast<int>(piece.size());
    ErrorCode rc = InsertDeleteText(instance, block, offset, count, piece.data(), true, 0);
    if (rc != kOk) return rc;
    PlaceSelection(instance, block, static_cast<uint16_t>(offset + count));
    // A new paragraph may have taken a following style: its runs follow it. A failure there
    // leaves runs in their old style, not the text wrong, so the text stays and it is told.
    rc = ReapplyStyles(instance, block);
    if (rc != kOk) ReportErrorDeferred(window, rc);
    rc = SplitWhileOvergrown(instance);
    if (rc != kOk) {
      // The block cannot hold the piece: take it out again and report the split's error.
      CTextBlock* caret_block = instance->caret.block;
      const uint16_t caret_offset = instance->caret.offset;
      if (InsertDeleteText(instance, caret_block, caret_offset, -count, nullptr, true, 0) == kOk) {
        PlaceSelection(instance, caret_block, static_cast<uint16_t>(caret_offset - count));
      }
      ReportErrorDeferred(window, rc);
      return rc;
    }
  }
  return kOk;
}

}  // namespace

ErrorCode InsertPlainText(HWND window, CEditorInstance* instance, const WCHAR* text, int length) {
  if (text == nullptr) return kOk;
  if (length < 0) length = TextLength(text);
  CTextBlock* first = instance->caret.block;
  const ErrorCode rc = InsertPieces(window, instance, text, length);
  if (length >= kBulkLength) TrimFilledBlocks(first, instance->caret.block);
  return rc;
}

}  // namespace qd
