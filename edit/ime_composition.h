// The inline composition of an input method editor: the composition text lives in the
// document while it is composed, in the caret's font with the clause underline and the
// target clause white on blue, and is replaced on every update; the result string stays and
// an ended or cancelled composition takes away what is left.
//
// One composition for the whole process (CompositionState). Its states: no composition
// (active 0), composing (active 1, the instance's state bit kComposing set: keys are
// refused meanwhile), and back at WM_IME_ENDCOMPOSITION. The composition bits live in the
// instance's state word, apart from the style word, so a composition never touches the
// keep-selection or overwrite settings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "qdwin/gdi_text.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

namespace composition_bits {
constexpr uint16_t kComposing = 0x1;           // a composition is open (keys refused)
constexpr uint16_t kTargetHighlighted = 0x2;   // the target clause is shown white on blue
constexpr uint16_t kAll = 0x1 | 0x2 | 0x4;     // cleared when the composition ends
}  // namespace composition_bits

#pragma pack(push, 1)
struct CompositionState {
  int32_t active;           // 1 while a composition started here is open
  LOGFONTW font;            // the caret run's font at the start
  uint16_t length;          // composition characters now in the document
  uint32_t text_color;      // the caret run's colours at the start
  uint32_t background_color;
  int32_t start;            // document position of the composition text
  uint8_t reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(CompositionState) == 112);
static_assert(offsetof(CompositionState, length) == 96 && offsetof(CompositionState, start) == 106);

CompositionState& ImeComposition();

// The branches of the composition messages; (error << 16) | status.
uint32_t StartImeComposition(HWND window, CEditorInstance* instance);
uint32_t UpdateImeComposition(HWND window, CEditorInstance* instance, LPARAM flags);
uint32_t EndImeComposition(HWND window, CEditorInstance* instance);

// complete 1 completes, 0 cancels the open composition of the window's input context;
// nonzero when one was open.
int CompleteImeComposition(HWND window, int complete);

}  // namespace qd
