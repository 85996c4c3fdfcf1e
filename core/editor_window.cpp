// CreateWrenfoldW: refuses a rectangle below 3 by 3 pixels, creates a hidden child window of
// the class "QD34" with both scroll bars and puts back the error that was pending before a
// successful call. A failed call leaves the reason pending.
#include "core/editor_window.h"

#include "core/error_codes.h"
#include "core/module_startup.h"
#include "core/module_state.h"
#include "core/window_helpers.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

namespace err = core_errors;

constexpr int kMinimumSide = 3;

void StorePendingError(ErrorCode code) { RestorePendingError(PackErrorCode(code, 0)); }

// The optional pointer names a source window when it is a window; else it is a font.
CreationParameterBlock MakeParameterBlock(const void* source_or_font) {
  CreationParameterBlock block = {};
  if (!source_or_font) return block;
  HWND as_window = static_cast<HWND>(const_cast<void*>(source_or_font));
  if (IsWindow(as_window)) {
    block.source_window = as_window;
  } else {
    block.font = static_cast<const LOGFONTW*>(source_or_font);
  }
  return block;
}

HWND CreateEditorWindow(HWND parent, UINT id, const RECT& rect, const void* source_or_font) {
  if (rect.right - rect.left < kMinimumSide || rect.bottom - rect.top < kMinimumSide) {
    StorePendingError(err::kWindowTooSmall);
    return nullptr;
  }
  CreationParameterBlock block = MakeParameterBlock(source_or_font);
  const uint32_t remembered = TakePendingError();
  const DWORD ex_style = GetRtlExStyleBits(parent);
  HWND window = CreateWindowExW(ex_style, kControlClassName, u"", WS_CHILD | WS_VSCROLL | WS_HSCROLL, rect.left,
                                rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id & 0xFFFF)), GetModuleInstance(), &block);
  if (!window) {
    // The reason of a refused WM_CREATE was reported on the way; the caller reads this one.
    (void)TakePendingError();
    StorePendingError(err::kCreateFailed);
    return nullptr;
  }
  if (PeekPendingError() != 0) {
    DestroyWindow(window);
    return nullptr;
  }
  RestorePendingError(remembered);
  return window;
}

}  // namespace

ErrorCode InternalErrorCode(uint32_t public_code) {
  const uint32_t number = public_code & 0xFF;
  const uint32_t area = (public_code >> 8) & 0xFF;
  const uint32_t error_class = (public_code >> 24) & 0xFF;
  return static_cast<ErrorCode>(error_class * 4096 + area * 64 + number);
}

ErrorCode CreateChildControl(HWND parent, const CEditorInstance* /*owner*/, UINT id, const RECT& rect, HWND* window) {
  *window = CreateEditorWindow(parent, id, rect, nullptr);
  if (*window) return kOk;
  return InternalErrorCode(QDGetErrorCode());
}

void DestroyControlWindow(HWND window) { DestroyWindow(window); }

}  // namespace qd

QD_EXPORT HWND CreateWrenfoldW(HWND parent, UINT id, const RECT* rect, const void* source_or_font) {
  if (!rect) return nullptr;
  return qd::CreateEditorWindow(parent, id, *rect, source_or_font);
}
