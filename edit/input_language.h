// The typing format and the keyboard: the caret run's font (GetCaretFont), a font and
// language applied as the typing format (ApplyTypingFont), and the input language of the
// keyboard applied to it (ApplyInputLanguage).
//
// While the instance's suspend bit (style bit 0x2000000) is set, a change of input language
// changes nothing and the keyboard layout does not follow the caret; ApplyTypingFont sets it
// around its own pass, so that the layout it causes does not switch the keyboard back.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/gdi_text.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

namespace input_language_flags {
constexpr uint32_t kFromKeyboard = 1;       // take the character set and language from the keyboard layout
constexpr uint32_t kCharsetOnly = 2;        // a differing language alone is no reason to change
}  // namespace input_language_flags

constexpr int32_t kLanguageUnchanged = -1;

// The language of the caret run (-1 for none); the run's font and its text and background
// colours (colors may be null). *error (may be null) is QDERR_CARETFONTUNKNOWN when the run's
// font id is not in the font table.
int32_t GetCaretFont(const CEditorInstance* instance, LOGFONTW* font, uint32_t* colors, ErrorCode* error);
// The font, and the language unless it is -1, as the typing format at the caret; the
// selection-only pass after it runs with the suspend bit set.
[[nodiscard]] ErrorCode ApplyTypingFont(HWND window, CEditorInstance* instance, HDC dc, const LOGFONTW& font,
                                        int32_t language);
// (error << 16) | changed (1 when the typing format changed).
uint32_t ApplyInputLanguage(HWND window, CEditorInstance* instance, uint8_t charset, LANGID language,
                            uint32_t flags);

}  // namespace qd
