/*
 * Gives the caret a typing format that fits an input language. ApplyInputLanguage reads the caret
 * run's font and language with GetCaretFont, compares them with the wanted ones and, if they
 * differ, has ApplyTypingFont store the new format and run a layout pass. When nothing differs no
 * format is touched, so repeated calls with the same language cost little and report no change.
 */
#include "edit/input_language.h"

#include "core/charset_lookup.h"
#include "core/editor_instance.h"
#include "edit/edit_bits.h"
#include "format/default_font.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint8_t kSymbolCharset = SYMBOL_CHARSET;

LANGID LanguageOfLayout(HKL layout) { return static_cast<LANGID>(reinterpret_cast<ULONG_PTR>(layout) & 0xFFFF); }

}  // namespace

int32_t GetCaretFont(const CEditorInstance* instance, LOGFONTW* font, uint32_t* colors, ErrorCode* error) {
  if (error != nullptr) *error = kOk;
  const CTextBlock* block = instance->caret.block;
  if (block == nullptr || block->run_count() == 0) {
    if (error != nullptr) *error = QDERR_CARETFONTUNKNOWN;
    // The same value is returned for a run without a language, so only the error tells a missing
    // run from a missing language.
    return kLanguageUnchanged;
  }
  const uint16_t k = FindRunAtPos(block->runs.data(), instance->caret.offset, block->run_count(), 0);
  const CharRun& run = block->Run(k);
  // A failed font lookup sets the error but does not stop here: the colours and the language are
  // still delivered.
  if (GetFontDescription(run.font_id, font, nullptr, nullptr) == 0 && error != nullptr) {
    *error = QDERR_CARETFONTUNKNOWN;
  }
  if (colors != nullptr) {
    colors[0] = run.text_color;
    colors[1] = run.background_color;
  }
  if (run.language == 0 || run.language == kLanguageNone) return kLanguageUnchanged;
  return run.language;
}

ErrorCode ApplyTypingFont(HWND window, CEditorInstance* instance, HDC dc, const LOGFONTW& font, int32_t language) {
  CharAttributes change;
  InitCharAttributes(&change, nullptr);
  if (language != kLanguageUnchanged) change.language = static_cast<int16_t>(language);
  uint16_t index = 1;
  const ErrorCode rc = ApplyCharFormatAtPos(instance->caret.block, instance->caret.offset, &index, &font,
                                            instance->formatting_device, &change, kTypingPlain);
  // On failure nothing has been requested yet, so the layout and cleanup bits keep their values.
  if (rc != kOk) return rc;
  instance->layout_request_bits |= kRequestFromLineAbove;
  // The new format may sit in a run without text; this bit makes the next caret move remove such
  // runs.
  instance->behaviour_options |= behaviour_bits::kEmptyRunCleanup;
  // The earlier state of the bit is saved and put back, so a call made while it was already set
  // does not clear it too early for the outer one.
  const uint32_t suspended = instance->style_options & style_bits::kLayoutChangeRunning;
  instance->style_options |= style_bits::kLayoutChangeRunning;
  (void)ReformatAndDisplay(window, dc, nullptr, instance, kReformatLocateCaret);
  instance->style_options = (instance->style_options & ~style_bits::kLayoutChangeRunning) | suspended;
  return kOk;
}

uint32_t ApplyInputLanguage(HWND window, CEditorInstance* instance, uint8_t charset, LANGID language,
                            uint32_t flags) {
  LOGFONTW font{};
  ErrorCode error = kOk;
  const int32_t caret_language = GetCaretFont(instance, &font, nullptr, &error);
  if (error != kOk) return EditResult(error, 0);
  if (flags & input_language_flags::kFromKeyboard) {
    // Thread 0 means the calling thread. Both arguments are overwritten, whatever the caller
    // passed.
    language = LanguageOfLayout(GetKeyboardLayout(0));
    charset = GetCharsetForLocale(language);
  }
  // A symbol font's charset is not compared, as it belongs to the font and not to a language; such
  // a caret changes only for a differing language.
  const bool charset_differs = charset != font.lfCharSet && font.lfCharSet != kSymbolCharset;
  const bool language_differs =
      static_cast<int32_t>(language) != caret_language && !(flags & input_language_flags::kCharsetOnly);
  if (!charset_differs && !language_differs) return 0;
  font.lfCharSet = charset;
  ErrorCode code = kOk;
  (void)ValidateLogFonts(instance, 1, &font, &code);
  if (code != kOk) return EditResult(code, 0);
  const ErrorCode rc = ApplyTypingFont(window, instance, nullptr, font, language);
  // Status 1 is given only for a format really applied; WM_INPUTLANGCHANGE attaches undo data on
  // it.
  return EditResult(rc, rc == kOk ? 1 : 0);
}

}  // namespace qd
