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
struct StyleNode;
struct UndoRecord;

uint32_t CaptureStyleUndo(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                          UndoRecord* record, ErrorCode* error);

size_t GetFlatStyleDescriptionSize(const StyleDescription* description);
// A new fixed block holding the flat copy; 6736 for a record whose size is not 206.
[[nodiscard]] ErrorCode FlattenStyleDescription(const StyleDescription* description, HGLOBAL* block);
// The flat copy written at out, which has GetFlatStyleDescriptionSize bytes.
[[nodiscard]] ErrorCode FlattenStyleDescriptionInto(const StyleDescription* description, uint8_t* out);
// An empty description (206 zero bytes, size 206) with the zeroed 166-byte paragraph block
// (size 166) attached.
void InitStyleDescription(StyleDescription* description, uint8_t* block);

// The style-change snapshot of the tree under node (depth first): an entry for each style
// the styles dialog created (1), deleted (2) or modified (4). With a cursor the entries are
// written there and the cursor advances; without one their sizes are added to *size. *count
// counts them either way. 14912 for a new style without parent or a modified one without
// its backup.
[[nodiscard]] ErrorCode SerializeStyleChanges(const StyleNode* node, uint8_t** cursor, size_t* size,
                                              uint32_t* count);
// The snapshot of the window's style sheet into the record: wParam value the entry count,
// lParam block the entries; nothing when no style changed.
[[nodiscard]] ErrorCode AttachStyleChanges(const CEditorInstance* instance, UndoRecord* record);
// Marks in old's u32 at 124 each attribute that new defines and old leaves undefined.
void MarkNewlyDefinedStyleAttributes(StyleDescription* old_description, const StyleDescription* new_description);
uint32_t InvertStyleLeaveBits(uint32_t word);

}  // namespace qd
