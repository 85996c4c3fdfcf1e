// Putting an object in its place in the text: as a character (the object character 1 with a
// kind-1 anchor) or anchored to a paragraph (a kind-2 anchor at the paragraph's first
// character, positioned from its first line), and the paragraph position rule.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "objects/object_record.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// Placements of AnchorObjectToParagraph.
constexpr int kPlaceAtParagraph = 1;
constexpr int kPlaceLater = 2;
constexpr int kPlaceFromPaste = 3;
constexpr int kPlaceKeepPosition = 4;

// Inserts the object character at the 0-based document position (-1: at the caret,
// replacing the selection) and anchors the object there; QDERR_OBJECT_NOT_FOUND, the text
// error, or QDERR_ANCHOR_ALLOC (the character removed again).
[[nodiscard]] ErrorCode AnchorObjectAsCharacter(HWND owner, CEditorInstance* instance, uint16_t id, int32_t position,
                                                uint32_t flags);
[[nodiscard]] ErrorCode AnchorObjectToParagraph(HWND owner, CEditorInstance* instance, uint16_t id, int32_t position,
                                                int16_t mode, int32_t x_offset, int32_t y_offset, uint32_t flags,
                                                int placement);
// Sets x, y and x offset of a paragraph-anchored record from its paragraph's format, the
// column's left edge c, its right edge and the top of the anchor line.
void ComputeParagraphObjectPosition(const CTextBlock* block, uint16_t paragraph, int32_t column_left,
                                    int32_t column_right, int32_t line_top, ObjectRecord* record);
// Caret right after the object character of a character object, or at the anchor of a
// paragraph-anchored one; 1 when placed.
int PlaceCaretAtObject(HWND owner, CEditorInstance* instance, uint16_t id);

}  // namespace qd
