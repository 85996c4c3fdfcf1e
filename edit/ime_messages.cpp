// HandleImeMessage: the input-method messages and the input language. The composition
// branches are in edit/ime_composition.cpp, the typing format in edit/input_language.cpp.
//
// Every branch passes its error to ReportError; the language branches report 0.
#include "core/charset_lookup.h"
#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/hosted_mode.h"
#include "core/message_families.h"
#include "edit/edit_bits.h"
#include "edit/ime_composition.h"
#include "edit/input_language.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "undo/undo_data.h"

namespace qd {
namespace {

constexpr WPARAM kCharsetOfLayout = static_cast<WPARAM>(-1);
constexpr LPARAM kShowCompositionWindow = static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW);

LRESULT InputLanguageChanged(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  // The low word of a keyboard layout handle is its language: 0x04070407 gives 0x0407.
  const auto language = static_cast<LANGID>(lparam & 0xFFFF);
  // The second test catches a -1 that was passed as 32 bits: 0xFFFFFFFF in a 64-bit WPARAM differs
  // from the constant but is -1 once cut to int32_t.
  const uint8_t charset = wparam == kCharsetOfLayout || static_cast<int32_t>(wparam) == -1
                              ? GetCharsetForLocale(language)
                              : static_cast<uint8_t>(wparam & 0xFF);
  // ApplyTypingFont sets this bit around its layout pass, so a language message arriving during
  // that pass does not format again. Windows without the focus keep their typing format.
  if (!(instance->style_options & style_bits::kLayoutChangeRunning) && IsFocusedWindow(window, instance)) {
    const uint32_t changed = ApplyInputLanguage(window, instance, charset, language, 0);
    // Undo gives the typing format back by replaying the language with QDM_SETINPUTLANGUAGE.
    if (StatusOf(changed) == 1) AttachUndoData(window, WM_INPUTLANGCHANGE, wparam, reinterpret_cast<void*>(lparam), instance);
  }
  ReportError(window, kOk);
  (void)DefWindowProcW(window, WM_INPUTLANGCHANGE, wparam, lparam);
  return 1;
}

LRESULT Notify(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  ErrorCode rc = kOk;
  if (wparam == IMN_SETOPENSTATUS) {
    HIMC context = ImmGetContext(window);
    const bool open = ImmGetOpenStatus(context) != FALSE;
    (void)ImmReleaseContext(window, context);
    // The zeros are placeholders; the flag makes the call take language and charset from the
    // current keyboard layout.
    if (open) rc = ErrorOf(ApplyInputLanguage(window, instance, 0, 0, input_language_flags::kFromKeyboard));
    ReportError(window, rc);
  }
  (void)DefWindowProcW(window, WM_IME_NOTIFY, wparam, lparam);
  return 0;
}

// The status is dropped and the message is not handed to DefWindowProcW, which would let the
// system show the composition a second time in its own window.
LRESULT Answer(HWND window, uint32_t result) {
  ReportError(window, ErrorOf(result));
  return 0;
}

}  // namespace

LRESULT HandleImeMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case WM_INPUTLANGCHANGE:
      return InputLanguageChanged(window, wparam, lparam, instance);
    // Unlike WM_INPUTLANGCHANGE, this needs no focus and attaches no undo data, which lets undo
    // replay a language without recording a new step. The answer is 1 if the typing format
    // changed, otherwise 0.
    case QDM_SETINPUTLANGUAGE: {
      const uint32_t changed = ApplyInputLanguage(window, instance, static_cast<uint8_t>(wparam & 0xFF),
                                                  static_cast<LANGID>(lparam & 0xFFFF), 0);
      ReportError(window, kOk);
      return StatusOf(changed);
    }
    case WM_IME_STARTCOMPOSITION:
      return Answer(window, StartImeComposition(window, instance));
    case WM_IME_COMPOSITION:
      return Answer(window, UpdateImeComposition(window, instance, lparam));
    case WM_IME_ENDCOMPOSITION:
      return Answer(window, EndImeComposition(window, instance));
    // Only the system's composition window is switched off, since the text is drawn in the
    // document; the other bits, such as those for candidate lists, pass through.
    case WM_IME_SETCONTEXT:
      (void)DefWindowProcW(window, message, wparam, lparam & ~kShowCompositionWindow);
      return 0;
    case WM_IME_NOTIFY:
      return Notify(window, wparam, lparam, instance);
    default:  // WM_IME_CONTROL
      ReportError(window, kOk);
      return 0;
  }
}

}  // namespace qd
