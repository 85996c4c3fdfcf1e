/*
 * Brings the system's text input in line with the caret: one function moves the input method's
 * composition and candidate windows, the other switches the keyboard layout to suit the caret's
 * text. The two do not call each other.
 */
#include "edit/caret_input_context.h"

#include "core/charset_lookup.h"
#include "core/hosted_mode.h"
#include "edit/edit_bits.h"
#include "edit/ime_composition.h"
#include "edit/input_language.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

// A layout handle carries its language identifier in the low word.
LANGID LanguageOfLayout(HKL layout) { return static_cast<LANGID>(reinterpret_cast<ULONG_PTR>(layout) & 0xFFFF); }

}  // namespace

int PlaceImeWindows(HWND window, POINT point, int64_t size) {
  if (!ImmIsIME(GetKeyboardLayout(0))) return 0;
  const auto height = static_cast<LONG>(size >> 32);
  HIMC context = ImmGetContext(window);
  COMPOSITIONFORM composition{};
  composition.dwStyle = CFS_POINT;
  composition.ptCurrentPos = point;
  (void)ImmSetCompositionWindow(context, &composition);
  CANDIDATEFORM candidate{};
  candidate.dwIndex = 0;
  candidate.dwStyle = CFS_CANDIDATEPOS;
  // One line height lower, so the candidate list does not cover the line being typed.
  candidate.ptCurrentPos = POINT{point.x, point.y + height};
  (void)ImmSetCandidateWindow(context, &candidate);
  return ImmReleaseContext(window, context);
}

void SyncKeyboardLayout(HWND window, CEditorInstance* instance) {
  // Activating a layout sends messages back to the window; the running bit keeps a nested call
  // from switching again.
  if (!IsFocusedWindow(window, instance) || (instance->style_options & style_bits::kLayoutChangeRunning)) return;
  if (GetKeyboardLayoutList(0, nullptr) < 2 || (instance->state_bits & composition_bits::kComposing)) return;
  LOGFONTW font{};
  ErrorCode error = kOk;
  const int32_t language = GetCaretFont(instance, &font, nullptr, &error);
  if (error != kOk) return;
  HKL active = GetKeyboardLayout(0);
  if (language == LanguageOfLayout(active) || GetCharsetForLocale(LanguageOfLayout(active)) == font.lfCharSet) return;
  HKL chosen = nullptr;
  // The language is tried first; the font's character set is the fallback when the language gives
  // no layout.
  if (language != kLanguageUnchanged) chosen = FindKeyboardLayoutForLanguage(static_cast<LANGID>(language));
  if (chosen == nullptr) chosen = FindKeyboardLayoutForCharset(font.lfCharSet);
  if (chosen == nullptr || chosen == active) return;
  instance->style_options |= style_bits::kLayoutChangeRunning;
  (void)ActivateKeyboardLayout(chosen, 0);
  instance->style_options &= ~style_bits::kLayoutChangeRunning;
}

}  // namespace qd
