// InsertDeleteText: the only operation that changes the characters of a text block.
//
// It inserts or deletes characters in one block and brings every position-bearing array of
// the block and the instance up to date in a fixed order: paragraph entries, runs, section
// entries, proofing marks, the seven range-field lists, anchors, cells, element entries,
// then the lengths. An edit whose range does not fit the block is refused with
// kTextRange before anything changes. The first failure of a step is the one returned.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// Edit flags (the last argument), passed on to every step.
namespace edit_flags {
constexpr uint32_t kKeepFirstFormat = 0x1;
constexpr uint32_t kMovingObjects = 0x4;
constexpr uint32_t kDropDeletedRanges = 0x10;
constexpr uint32_t kCellBoundsLater = 0x40;
constexpr uint32_t kRangeStartMoves = 0x800;
constexpr uint32_t kRangeEndStays = 0x1000;
constexpr uint32_t kEmptyRunOfOtherField = 0x4000;
constexpr uint32_t kRemoveParagraphAnchor = 0x400000;
constexpr uint32_t kNoProofingRecheck = 0x1000000;
constexpr uint32_t kOwnRunAtEnd = 0x2000000;
constexpr uint32_t kKeepCells = 0x4000000;
constexpr uint32_t kTrackedUserEdit = 0x8000000;
}  // namespace edit_flags

// count > 0: insert count characters at the 0-based offset (overwrite in place without
// reallocate); count < 0: delete -count characters that end at the offset; 0: nothing.
[[nodiscard]] ErrorCode InsertDeleteText(CEditorInstance* instance, CTextBlock* block, int position, int count,
                                         const WCHAR* characters, bool reallocate, uint32_t flags);

// Marks for deletion the field data whose field id no run carries any more; 1 when all
// could be marked.
int PurgeOrphanFieldData(CEditorInstance* instance);

// Moves the block's anchors, cells and element entries after an edit.
bool ShiftAnchorsForEdit(CEditorInstance* instance, CTextBlock* block, int count, int position,
                         int paragraphs_removed, uint32_t flags);
int ShiftCellsForEdit(CTextBlock* block, int count, int position, uint32_t flags);
void ShiftXmlElementsForEdit(CTextBlock* block, int count, int position);
[[nodiscard]] ErrorCode ShiftProofingMarksForEdit(CTextBlock* block, int count, int position);

}  // namespace qd
