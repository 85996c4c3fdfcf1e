// The least selection services: the ordered selection and the walk over its pieces, one
// piece per text block, built on the instance's caret and anchor.
//
// What stays true: a piece never crosses a block; pieces come in document order; the first
// piece starts at the selection's start and the last ends at its end (an empty selection is
// one empty piece at the caret). Table cell selections are not walked yet.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "edit/selection_records.h"

namespace qd {

struct CTextBlock;

// The state of one walk; zero-filled before the first call.
struct SelectionIterator {
  bool started;
  bool first;  // the piece just given is the first of the walk
  bool last;   // the piece just given is the last of the walk
  CTextBlock* end_block;
  uint16_t end_offset;
};

// Walks the whole document instead of the selection.
constexpr uint32_t kSelectionWalkDocument = 0x1;

// Fills the range start first (block_a, offset_a) and end last; 1 when the caret lies
// before the anchor. With inclusive 0 the positions are the selection's own.
int GetOrderedSelection(const CEditorInstance* instance, SelectionRange* range, int inclusive);

// Nonzero while a further piece remains: its block (in *block) and its 0-based from and to
// offsets. Start with *block null and a zero-filled iterator.
int NextSelectionPiece(const CEditorInstance* instance, CTextBlock** block, uint16_t* from, uint16_t* to,
                       uint32_t flags, SelectionIterator* iterator);

}  // namespace qd
