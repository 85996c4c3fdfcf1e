// Field edges: where a caret offset stands against the text fields of its block's runs, and
// the rule that settles whether the typing run at an edge joins the field, leaves it or goes.
//
// A caret at a field's edge is ambiguous; the typing run (the empty run at the caret) says
// on which side typed text lands. Only fields with flag 0x10 have edges here, unless the
// caller forces every field to count.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;
struct CTextBlock;

namespace field_edge {
constexpr uint8_t kStarts = 0x01;          // a field begins at the offset
constexpr uint8_t kAfterFirst = 0x02;      // right after the first character of a field
constexpr uint8_t kEnds = 0x04;            // a field ends at the offset
constexpr uint8_t kOneAfterEnd = 0x08;     // right after the first character behind a field
constexpr uint8_t kTypingInside = 0x10;    // the typing run is an empty run of the field that begins here
constexpr uint8_t kTypingOutside = 0x20;   // the typing run is an empty run without field behind a field
}  // namespace field_edge

// The edge flags at the 0-based offset. run_index (1-based) and field_id (the field that
// begins there, else the one that ends there) may be null.
uint8_t FindFieldEdgeAtPos(const CTextBlock* block, int offset, uint16_t* run_index, uint16_t* field_id, bool force);

// Applies the rule for the action code at the caret: 2 when the typing format changed (the
// caller's step is consumed), 1 otherwise.
int ApplyFieldEdgeRule(CEditorInstance* instance, int code, bool force);

}  // namespace qd
