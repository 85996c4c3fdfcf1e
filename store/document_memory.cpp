// Exact accounting of a document's store and layout memory, and the test entry point that
// reads it from outside the component.
#include "store/document_memory.h"

#include "core/instance_access.h"
#include "qd34.h"
#include "store/text_block.h"

namespace qd {
namespace {

template <typename Array>
uint64_t StorageOf(const Array& array) {
  return static_cast<uint64_t>(array.capacity) * sizeof(*array.items);
}

void AddBlock(const CTextBlock& block, DocumentMemory* memory) {
  memory->characters += block.length;
  memory->blocks += sizeof(CTextBlock);
  memory->text += StorageOf(block.text);
  memory->runs += StorageOf(block.runs);
  memory->paragraphs += StorageOf(block.paragraphs);
  memory->lines += StorageOf(block.lines);
  memory->other += StorageOf(block.anchors) + StorageOf(block.cells) + StorageOf(block.elements) +
                   StorageOf(block.sections) + StorageOf(block.proofing_marks);
}

}  // namespace

DocumentMemory MeasureDocumentMemory(const CEditorInstance* instance) {
  DocumentMemory memory;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) AddBlock(*block, &memory);
  return memory;
}

}  // namespace qd

// Fills up to `count` of: characters, block records, text, runs, paragraphs, lines, other
// arrays (bytes); answers how many it filled, 0 for a window that is not an editor window.
QD_EXPORT int QDTestDocumentMemory(HWND window, int64_t* parts, int count) {
  qd::LockedInstance instance(window);
  if (!instance || parts == nullptr || count <= 0) return 0;
  const qd::DocumentMemory memory = qd::MeasureDocumentMemory(instance.get());
  const uint64_t values[] = {memory.characters, memory.blocks, memory.text,  memory.runs,
                             memory.paragraphs, memory.lines,  memory.other};
  const int filled = count < 7 ? count : 7;
  for (int i = 0; i < filled; ++i) parts[i] = static_cast<int64_t>(values[i]);
  return filled;
}
