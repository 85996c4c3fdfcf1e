// IMM32 over one scripted input method: the input contexts of windows, their composition and
// the test interface that plays the input method's part.
//
// A context belongs to one window and lives until the test interface is reset; the table is
// guarded by `mutex`, which is never held while a message is sent.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/handle_table.h"
#include "qdwin/imm.h"
#include "qdwin/kernel.h"
#include "qdwin/test_imm.h"
#include "qdwin/user.h"
#include "user/thread_state.h"

namespace {

// One per window, owned by the table below; the HIMC given out is a handle to this record.
struct InputContext {
  uint64_t handle = 0;
  HWND window = nullptr;
  bool open = false;
  bool composing = false;
  std::u16string composition;
  std::vector<BYTE> attributes;
  LONG cursor = 0;
  // Outlives the composition, so it can still be read after WM_IME_ENDCOMPOSITION; the next start
  // clears it.
  std::u16string result;
  LOGFONTW font{};
  bool font_set = false;
  COMPOSITIONFORM composition_form{};
  CANDIDATEFORM candidate_form{};
  DWORD last_action = 0;
  DWORD last_index = 0;
};

struct ContextTable {
  std::mutex mutex;
  std::map<HWND, std::unique_ptr<InputContext>> by_window;
  // While set, ImmGetCompositionStringW fails for every index, which lets a test exercise its
  // caller's error path.
  bool fail_strings = false;
};

ContextTable& Contexts() {
  static auto* table = new ContextTable();  // never destroyed: windows may ask at exit
  return *table;
}

InputContext* ContextOf(HIMC context) {
  return static_cast<InputContext*>(qdwin::LookupHandle(qdwin::HandleKind::InputContext, qdwin::FromHandle(context)));
}

InputContext* ContextForWindow(HWND window) {
  if (!window || !IsWindow(window)) return nullptr;
  ContextTable& table = Contexts();
  std::lock_guard<std::mutex> lock(table.mutex);
  // operator[] adds an empty slot for a window not seen before, so a null slot means that the
  // context has yet to be made.
  auto& slot = table.by_window[window];
  if (!slot) {
    slot = std::make_unique<InputContext>();
    slot->window = window;
    slot->handle = qdwin::AddHandle(qdwin::HandleKind::InputContext, slot.get());
  }
  // A context without a handle could not be named by callers, so it counts as none.
  return slot->handle ? slot.get() : nullptr;
}

// The scripted input goes where typing would: to the focus window of the calling thread when none
// is named.
HWND TargetWindow(HWND window) { return window ? window : GetFocus(); }

// Copies what the index names; the size in bytes (characters for the cursor) when it fits.
LONG CopyOut(const void* data, LONG bytes, LPVOID buffer, DWORD capacity) {
  // No buffer or no capacity asks for the size only: three characters of composition give 6.
  if (buffer == nullptr || capacity == 0) return bytes;
  if (static_cast<DWORD>(bytes) > capacity) return bytes;
  if (bytes > 0) std::memcpy(buffer, data, static_cast<size_t>(bytes));
  return bytes;
}

// Shared end of commit and cancel: GCS_RESULTSTR announces a result, 0 announces none. The first
// message goes out while the composition is still stored; it is cleared before
// WM_IME_ENDCOMPOSITION, whose handler therefore finds it empty. The result must be set by the
// caller beforehand.
void EndComposition(InputContext* context, LPARAM flags) {
  HWND window = context->window;
  (void)SendMessageW(window, WM_IME_COMPOSITION, 0, flags);
  context->composing = false;
  context->composition.clear();
  context->attributes.clear();
  context->cursor = 0;
  (void)SendMessageW(window, WM_IME_ENDCOMPOSITION, 0, 0);
}

}  // namespace

QDWIN_API HIMC ImmGetContext(HWND window) {
  InputContext* context = ContextForWindow(window);
  return context ? qdwin::ToHandle<HIMC>(context->handle) : nullptr;
}

// Contexts are not counted, so releasing frees nothing; it only checks that the handle belongs to
// this window. Repeated ImmGetContext calls for a window give the same handle.
QDWIN_API BOOL ImmReleaseContext(HWND window, HIMC context) {
  InputContext* c = ContextOf(context);
  return c != nullptr && c->window == window;
}

QDWIN_API LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bytes) {
  InputContext* c = ContextOf(context);
  if (c == nullptr || Contexts().fail_strings) return IMM_ERROR_GENERAL;
  // The index is compared as a whole, so each call asks for one item. String lengths are in bytes
  // without a terminator, and the cursor is a character position returned directly.
  switch (index) {
    case GCS_COMPSTR:
      return CopyOut(c->composition.data(), static_cast<LONG>(c->composition.size() * sizeof(WCHAR)), buffer, bytes);
    case GCS_RESULTSTR:
      return CopyOut(c->result.data(), static_cast<LONG>(c->result.size() * sizeof(WCHAR)), buffer, bytes);
    case GCS_COMPATTR:
      return CopyOut(c->attributes.data(), static_cast<LONG>(c->attributes.size()), buffer, bytes);
    case GCS_CURSORPOS:
      return c->cursor;
    default:
      return IMM_ERROR_GENERAL;
  }
}

QDWIN_API BOOL ImmSetCompositionFontW(HIMC context, const LOGFONTW* font) {
  InputContext* c = ContextOf(context);
  if (c == nullptr || font == nullptr) return FALSE;
  c->font = *font;
  // Until this is set, ImmGetCompositionFontW fails rather than hand out a zeroed font.
  c->font_set = true;
  return TRUE;
}

QDWIN_API BOOL ImmGetCompositionFontW(HIMC context, LOGFONTW* font) {
  InputContext* c = ContextOf(context);
  if (c == nullptr || font == nullptr || !c->font_set) return FALSE;
  *font = c->font;
  return TRUE;
}

QDWIN_API BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
  InputContext* c = ContextOf(context);
  if (c == nullptr || form == nullptr) return FALSE;
  c->composition_form = *form;
  return TRUE;
}

QDWIN_API BOOL ImmSetCandidateWindow(HIMC context, const CANDIDATEFORM* form) {
  InputContext* c = ContextOf(context);
  if (c == nullptr || form == nullptr || form->dwIndex >= 4) return FALSE;
  // A single form is kept: a later call replaces it even when its dwIndex differs.
  c->candidate_form = *form;
  return TRUE;
}

QDWIN_API BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value) {
  InputContext* c = ContextOf(context);
  if (c == nullptr) return FALSE;
  // Recorded before the request is judged, so a test also sees the ones that are refused.
  c->last_action = action;
  c->last_index = index;
  if (action != NI_COMPOSITIONSTR || !c->composing) return FALSE;
  if (index == CPS_COMPLETE) {
    // The composition as it stands becomes the result; it has to be copied now, because
    // EndComposition clears it.
    c->result = c->composition;
    EndComposition(c, GCS_RESULTSTR);
    return TRUE;
  }
  if (index == CPS_CANCEL) {
    EndComposition(c, 0);
    return TRUE;
  }
  (void)value;
  return FALSE;
}

QDWIN_API BOOL ImmGetOpenStatus(HIMC context) {
  InputContext* c = ContextOf(context);
  return c != nullptr && c->open;
}

QDWIN_API BOOL ImmSetOpenStatus(HIMC context, BOOL open) {
  InputContext* c = ContextOf(context);
  if (c == nullptr) return FALSE;
  // The argument is reduced to true or false first, so 2 and TRUE count as the same state, and the
  // window is told only of a real change.
  const bool changed = c->open != (open != FALSE);
  c->open = open != FALSE;
  if (changed) (void)SendMessageW(c->window, WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
  return TRUE;
}

QDWIN_API BOOL ImmIsIME(HKL layout) {
  // Tests the top four bits of the low 32: 0xE0010411 gives 0xE and passes, while 0x04090409 gives
  // 0 and does not.
  return ((reinterpret_cast<ULONG_PTR>(layout) >> 28) & 0xF) == 0xE;
}

// ---- the test interface ----

QDWIN_API BOOL QdTestImeStartComposition(HWND window) {
  InputContext* c = ContextForWindow(TargetWindow(window));
  if (c == nullptr) return FALSE;
  (void)ImmSetOpenStatus(qdwin::ToHandle<HIMC>(c->handle), TRUE);
  // The state is reset before WM_IME_STARTCOMPOSITION, so a handler that asks finds an empty
  // composition and no result from the previous one.
  c->composing = true;
  c->composition.clear();
  c->attributes.clear();
  c->cursor = 0;
  c->result.clear();
  (void)SendMessageW(c->window, WM_IME_STARTCOMPOSITION, 0, 0);
  return TRUE;
}

QDWIN_API BOOL QdTestImeSetComposition(HWND window, LPCWSTR text, const BYTE* attributes, LONG cursor) {
  InputContext* c = ContextForWindow(TargetWindow(window));
  // Needs a composition begun by QdTestImeStartComposition and not yet ended.
  if (c == nullptr || !c->composing || text == nullptr) return FALSE;
  c->composition = text;
  LPARAM flags = GCS_COMPSTR;
  c->attributes.clear();
  if (attributes != nullptr) {
    // The caller must supply one attribute byte for each UTF-16 unit of the text: "abc" reads
    // three.
    c->attributes.assign(attributes, attributes + c->composition.size());
    flags |= GCS_COMPATTR;
  }
  // A negative cursor means that none is reported: 0 is stored and GCS_CURSORPOS is left out of
  // the message.
  c->cursor = cursor < 0 ? 0 : cursor;
  if (cursor >= 0) flags |= GCS_CURSORPOS;
  (void)SendMessageW(c->window, WM_IME_COMPOSITION, 0, flags);
  return TRUE;
}

QDWIN_API BOOL QdTestImeCommit(HWND window, LPCWSTR result) {
  InputContext* c = ContextForWindow(TargetWindow(window));
  if (c == nullptr || !c->composing) return FALSE;
  // The committed text may differ from the composition, as when a candidate was picked; null
  // commits an empty result.
  c->result = result ? result : u"";
  EndComposition(c, GCS_RESULTSTR);
  return TRUE;
}

QDWIN_API BOOL QdTestImeCancel(HWND window) {
  InputContext* c = ContextForWindow(TargetWindow(window));
  if (c == nullptr || !c->composing) return FALSE;
  EndComposition(c, 0);
  return TRUE;
}

// Asking about a live window that has no context yet creates one, so the answer is then the
// initial state.
QDWIN_API BOOL QdTestImeGetState(HWND window, QD_IME_STATE* state) {
  InputContext* c = ContextForWindow(TargetWindow(window));
  if (c == nullptr || state == nullptr) return FALSE;
  state->open = c->open;
  state->composing = c->composing;
  state->font_set = c->font_set;
  state->font = c->font;
  state->composition_form = c->composition_form;
  state->candidate_form = c->candidate_form;
  state->last_action = c->last_action;
  state->last_index = c->last_index;
  return TRUE;
}

QDWIN_API void QdTestImeFailStrings(BOOL fail) { Contexts().fail_strings = fail != FALSE; }

QDWIN_API void QdTestImeReset(void) {
  ContextTable& table = Contexts();
  std::lock_guard<std::mutex> lock(table.mutex);
  // The handles go first, since they lead to records that the clear below frees.
  for (auto& [window, context] : table.by_window) qdwin::RemoveHandle(qdwin::HandleKind::InputContext, context->handle);
  table.by_window.clear();
  table.fail_strings = false;
}
