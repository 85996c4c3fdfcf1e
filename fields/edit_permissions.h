// What protection and editable regions allow at the selection: the region checks, the
// form-field exception, copying, and the public permission word.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// Region checks: 1 text, 2 paragraphs, 4 the table of the cell.
constexpr int kRegionCheckText = 1;
constexpr int kRegionCheckParagraphs = 2;
constexpr int kRegionCheckCell = 4;

// The checks among `checks` that pass for the positions a and b (either order).
int CheckEditableRegions(const CEditorInstance* instance, int32_t a, int32_t b, int checks);
// 1 when the text from start to end may be edited; (-1, -1) asks about the document as a
// whole without regard to regions.
int IsRangeEditable(const CEditorInstance* instance, int32_t start, int32_t end);
// IsRangeEditable over two block positions.
int IsNodeRangeEditable(const CEditorInstance* instance, const CTextBlock* block_a, int offset_a,
                        const CTextBlock* block_b, int offset_b);
// 1 when the document as a whole is editable, else the text check at the position on both
// sides (an embedded object's anchor).
int IsPositionEditable(const CEditorInstance* instance, int32_t position);
// Whether the formatting of the table cell at the block offset may change: not read-only,
// formatting allowed, and under regions one of the user's regions spans the whole table.
int IsTableCellEditable(const CEditorInstance* instance, const CTextBlock* block, int offset);
// 0 when read-only, or protected without the copy permission.
int CanCopySelection(const CEditorInstance* instance);
// The public permission word of the selection (QDM_GETEDITPERMISSIONS 1).
uint16_t GetSelectionPermissions(const CEditorInstance* instance);

// Bits of the permission word that the menus and pop-ups read.
constexpr uint32_t kPermissionStyles = 0x0002;
constexpr uint32_t kPermissionCopy = 0x0004;
constexpr uint32_t kPermissionNotEditable = 0x0010;
constexpr uint32_t kPermissionCharacter = 0x0100;
constexpr uint32_t kPermissionParagraph = 0x0200;
constexpr uint32_t kPermissionTables = 0x0400;
constexpr uint32_t kPermissionFormFilling = 0x0800;

}  // namespace qd
