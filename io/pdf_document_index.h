// PdfDocumentIndex: the 92-byte record that tells the PDF export module where the sections,
// table parts, cells and objects of the document lie, by document-wide paragraph numbers,
// and which language the whole text is in.
//
// Every array is a zero-filled movable global memory block; table entries point to new[]
// copies of the table names; object entries to global blocks with the objects' descriptive
// texts and, for text frames, to a global 92-byte block holding the frame's own index. All
// of it belongs to the record and goes with FreePdfDocumentIndex.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;

inline constexpr ErrorCode kErrorIndexNoMemory = 5826;  // QDERR_INDEXNOMEMORY
inline constexpr ErrorCode kErrorIndexSection = 14020;  // QDERR_INDEXSECTION
inline constexpr uint32_t kPdfDocumentIndexSize = 92;
inline constexpr uint32_t kPdfSectionEntrySize = 16;
inline constexpr uint32_t kPdfTableEntrySize = 28;
inline constexpr uint32_t kPdfCellEntrySize = 18;
inline constexpr uint32_t kPdfObjectEntrySize = 38;

// Fills the 92-byte record in one walk over the text blocks; the record on success, null
// after an error (*error), with nothing left allocated.
uint8_t* BuildPdfDocumentIndex(const CEditorInstance* instance, uint8_t* record, ErrorCode* error);
// Frees the arrays of a built index, the name copies, the texts and the nested indexes.
void FreePdfDocumentIndex(uint8_t* record);

}  // namespace qd
