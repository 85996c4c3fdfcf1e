/*
 * Brings text from a file or from memory into one PlainTextSource, inserts it and frees what was
 * read. PreparePlainText settles format and byte length, InsertPlainTextSource locks the text and
 * converts 8-bit text, and ReadPlainTextDocument runs both and then places the selection.
 */
#include "io/plain_text_document.h"

#include <climits>
#include <string>

#include "core/editor_instance.h"
#include "edit/plain_text_insert.h"
#include "edit/selection_positions.h"
#include "io/code_page_text.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

constexpr size_t kMaxText = INT_MAX / 2;

// The length of a zero-terminated text of unit bytes, never beyond limit bytes.
size_t TerminatedLength(const uint8_t* text, size_t unit, size_t limit) {
  // A two-byte unit ends the text only when both bytes are 0: the bytes 65 0 66 0 0 0 give length
  // 4. The limit is tested first, so no byte beyond it is read.
  size_t n = 0;
  while (n + unit <= limit && (text[n] != 0 || (unit == 2 && text[n + 1] != 0))) n += unit;
  return n;
}

class LockedText {
 public:
  explicit LockedText(const PlainTextSource& source)
      : handle_(source.owned.handle),
        data_(handle_ != nullptr ? static_cast<const uint8_t*>(GlobalLock(handle_)) : source.memory) {}
  ~LockedText() {
    if (handle_ != nullptr && data_ != nullptr) GlobalUnlock(handle_);
  }
  LockedText(const LockedText&) = delete;
  LockedText& operator=(const LockedText&) = delete;
  const uint8_t* data() const { return data_; }

 private:
  // Must stay declared before data_, whose initializer reads it.
  HGLOBAL handle_;
  const uint8_t* data_;
};

}  // namespace

ErrorCode PreparePlainText(HANDLE file, const void* memory, uint16_t format, PlainTextSource* source) {
  *source = PlainTextSource{};
  source->format = format == kFormatTextAsStored || format == kFormatText ? kFormatText : kFormatUnicodeText;
  if (memory == nullptr) {
    // The reader may change the format, so source->format is final only after this call.
    const ErrorCode rc = ReadPlainTextFile(file, &source->format, &source->owned);
    source->bytes = source->owned.bytes;
    return rc;
  }
  const auto* text = static_cast<const uint8_t*>(memory);
  HGLOBAL block = GlobalHandle(memory);
  // Memory outside a global block has no known size, so there the terminator alone ends the text.
  const size_t limit = block != nullptr ? GlobalSize(block) : SIZE_MAX;
  source->memory = text;
  source->bytes = TerminatedLength(text, source->format == kFormatText ? 1 : 2, limit);
  return kOk;
}

void FreePlainTextSource(PlainTextSource* source) {
  if (source->owned.handle != nullptr) GlobalFree(source->owned.handle);
  *source = PlainTextSource{};
}

ErrorCode InsertPlainTextSource(HWND window, CEditorInstance* instance, const PlainTextSource& source) {
  // An empty file leaves no block at all. Returning here means that null data below can only come
  // from a failed lock or missing memory.
  if (source.bytes == 0) return kOk;
  LockedText text(source);
  if (text.data() == nullptr) return plain_error::kTextNoMemory;
  if (source.format == kFormatUnicodeText) {
    // Checked before the length is narrowed to int for InsertPlainText.
    if (source.bytes / 2 > kMaxText) return plain_error::kTextNoMemory;
    return InsertPlainText(window, instance, reinterpret_cast<const WCHAR*>(text.data()),
                           static_cast<int>(source.bytes / 2));
  }
  if (source.bytes > kMaxText) return plain_error::kTextNoMemory;
  std::u16string wide;
  if (!ConvertToWide(CP_ACP, text.data(), static_cast<uint32_t>(source.bytes), &wide)) return plain_error::kCodePage;
  return InsertPlainText(window, instance, wide.data(), static_cast<int>(wide.size()));
}

ErrorCode ReadPlainTextDocument(HWND window, CEditorInstance* instance, HANDLE file, const void* text,
                                uint16_t* format, int32_t* size) {
  *size = 0;
  PlainTextSource source;
  ErrorCode rc = PreparePlainText(file, text, *format, &source);
  *format = source.format;
  if (rc == kOk) rc = InsertPlainTextSource(window, instance, source);
  // This is the length of the prepared text, not of the file: 3 ASCII bytes that were widened to
  // UTF-16 report 6.
  if (rc == kOk) *size = source.bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(source.bytes);
  FreePlainTextSource(&source);
  // Runs after a failure too, so the selection is placed whatever the result.
  PlaceSelectionAtDocumentStart(instance);
  return rc;
}

}  // namespace qd
