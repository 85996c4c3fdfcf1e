// PdfDocumentIndex: the 92-byte record that tells the PDF export module where the sections
// of the document lie, by document-wide paragraph numbers.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;

inline constexpr ErrorCode kErrorIndexNoMemory = 5826;  // QDERR_INDEXNOMEMORY
inline constexpr ErrorCode kErrorIndexSection = 14020;  // QDERR_INDEXSECTION
inline constexpr uint32_t kPdfDocumentIndexSize = 92;

// Fills the zero-filled 92-byte record; record on success, null after an error (*error).
uint8_t* BuildPdfDocumentIndex(const CEditorInstance* instance, uint8_t* record, ErrorCode* error);
// Frees the arrays of a built index.
void FreePdfDocumentIndex(uint8_t* record);

}  // namespace qd
