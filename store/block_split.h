// Keeping blocks near their preferred length: splitting an oversized block at a paragraph
// mark (never inside a table row) and merging a small block into its neighbour.
//
// A split position S is the 1-based position of the first character of the new block; the
// old block keeps S - 1 characters, ending with a paragraph mark. A split or merge either
// completes or leaves both blocks whole: the new block is filled completely before the old
// one is cut, and a merge makes all its room before it moves anything.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

constexpr uint32_t kSplitAboveLength = 20000;  // twice the preferred length
constexpr int32_t kSplitAboveLines = 10000;
constexpr uint32_t kMergeBelowLength = 1000;   // a tenth of the preferred length
constexpr int32_t kMergeBelowLines = 2500;
constexpr uint32_t kRefuseAboveLength = 39999;
constexpr int32_t kRefuseAboveLines = 19999;
constexpr int kSplitMargin = 10;

// Whether the block-size policy splits this block.
bool NeedsSplit(const CTextBlock* block);
bool NeedsMerge(const CTextBlock* block);
// Splits the caret's block while it is over the policy. A failed split of a block that is
// not over the hard limits ends the loop without an error.
[[nodiscard]] ErrorCode SplitWhileOvergrown(CEditorInstance* instance);

[[nodiscard]] ErrorCode SplitTextBlock(CEditorInstance* instance, CTextBlock* block);
uint16_t FindSplitCandidate(const CTextBlock* block);
// Low word S (0 when none); high word 0 found, 1 no paragraph mark met, 2 none acceptable.
uint32_t FindParagraphSplitPos(const CTextBlock* block, int candidate);
uint16_t AdjustSplitPosForTables(const CTextBlock* block, int p);
[[nodiscard]] ErrorCode MergeTextBlocks(CEditorInstance* instance, CTextBlock* block, CTextBlock* next);
// These two change section entry counts with no instance at hand: their callers
// (InsertTextBlock, MergeTextBlocks) bump the section layout epoch.
[[nodiscard]] ErrorCode SplitTextBlockContents(CTextBlock* old_block, CTextBlock* new_block, uint16_t split);
[[nodiscard]] ErrorCode AppendTextBlock(CTextBlock* block, CTextBlock* next);

}  // namespace qd
