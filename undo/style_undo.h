// The recording of the style messages: flat copies of a StyleDescription (the record, then
// its name, face name and following style's name, then its 166-byte paragraph block, each
// pointer aimed at its copy), and the inverse description that puts a modified style back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct StyleDescription;
struct UndoRecord;

uint32_t CaptureStyleUndo(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                          UndoRecord* record, ErrorCode* error);

size_t GetFlatStyleDescriptionSize(const StyleDescription* description);
// A new fixed block holding the flat copy; 6736 for a record whose size is not 206.
[[nodiscard]] ErrorCode FlattenStyleDescription(const StyleDescription* description, HGLOBAL* block);
// Marks in old's u32 at 124 each attribute that new defines and old leaves undefined.
void MarkNewlyDefinedStyleAttributes(StyleDescription* old_description, const StyleDescription* new_description);
uint32_t InvertStyleLeaveBits(uint32_t word);

}  // namespace qd
