// ReadPlainTextDocument: plain text, from a file or from memory, as the text of a document
// the caller has just cleared.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "io/plain_text_file.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// A text ready to insert: UTF-16 (format 8) or 8-bit in the ANSI code page (format 4), and
// its byte length without the terminator.
struct PlainTextSource {
  PlainTextBlock owned;           // a block read from a file, freed by FreePlainTextSource
  const uint8_t* memory = nullptr;  // or the caller's text
  size_t bytes = 0;
  uint16_t format = kFormatText;
};

// Reads the file (memory null) or measures the zero-terminated memory text, bounded by its
// global block when it lies in one. format: 3, 4, 8 or 9 (3 reads as 4, 9 as 8).
[[nodiscard]] ErrorCode PreparePlainText(HANDLE file, const void* memory, uint16_t format, PlainTextSource* source);
void FreePlainTextSource(PlainTextSource* source);

// Inserts the text at the caret (8-bit text converted with the ANSI code page).
[[nodiscard]] ErrorCode InsertPlainTextSource(HWND window, CEditorInstance* instance, const PlainTextSource& source);

// The whole read into the cleared document: *size gets the text's byte length (0 on an
// error), *format the format read; the caret ends at the document start.
[[nodiscard]] ErrorCode ReadPlainTextDocument(HWND window, CEditorInstance* instance, HANDLE file,
                                              const void* text, uint16_t* format, int32_t* size);

}  // namespace qd
