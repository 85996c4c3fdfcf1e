// The bits of the instance's words that the selection code reads and sets, by the meaning
// they have there. Several values mean other things in other words (0x800000 is also a
// layout request), so each name says its word.
#pragma once

#include <cstdint>

namespace qd::selection_bits {

// Style bits (CEditorInstance::style_options).
constexpr uint32_t kStyleAlwaysShowSelection = 0x20;
constexpr uint32_t kStyleTextInOneCell = 0x400;       // equal cell marks are text inside that cell
constexpr uint32_t kStyleColumnSelectMode = 0x1000;   // after a press in a table's column zone
constexpr uint32_t kStyleLineSelectMode = 0x2000;     // after a click in the selection band
constexpr uint32_t kStyleParagraphSelectMode = 0x4000;  // after a third click
constexpr uint32_t kStyleWordSelectMode = 0x8000;     // after a double click
constexpr uint32_t kStyleMouseSelectModes = 0xF000;   // cleared by the button-up
constexpr uint32_t kStyleBeyondMainText = 0x40000000;  // text follows the end of the main text

// Behaviour bits (CEditorInstance::behaviour_options).
constexpr uint32_t kBehaviourReadOnlyControl = 0x1;
constexpr uint32_t kBehaviourObjectIsSelected = 0x8000;
constexpr uint32_t kBehaviourTranslucentSelection = 0x10000;
constexpr uint32_t kBehaviourBeepOff = 0x40000;
constexpr uint32_t kBehaviourRightToLeftControl = 0x100000;
constexpr uint32_t kBehaviourRedrawOnCollapse = 0x800000;  // an unfocused selection that collapses

// View bits (CEditorInstance::view_mode).
constexpr uint16_t kViewScrollsVertically = 0x4000;
constexpr uint16_t kViewScrollsHorizontally = 0x8000;

}  // namespace qd::selection_bits
