// What a document's store and layout hold in memory, counted exactly: each block record and
// the storage of every array of every block, by capacity (spare room is memory held too).
//
// Interned formats, fonts and the word width cache are shared by every document and of a
// fixed size, so they are not part of a document's count.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;

struct DocumentMemory {
  uint64_t characters = 0;  // document length
  uint64_t blocks = 0;      // the block records
  uint64_t text = 0;
  uint64_t runs = 0;
  uint64_t paragraphs = 0;
  uint64_t lines = 0;
  uint64_t other = 0;       // anchors, cells, elements, sections, proofing marks

  uint64_t Total() const { return blocks + text + runs + paragraphs + lines + other; }
};

DocumentMemory MeasureDocumentMemory(const CEditorInstance* instance);

}  // namespace qd
