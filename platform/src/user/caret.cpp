// CreateCaret, DestroyCaret, ShowCaret, HideCaret, SetCaretPos, GetCaretPos, blink time.
#include "user/caret.h"

#include <atomic>

#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/test_user.h"
#include "user/thread_state.h"
#include "user/window.h"

namespace qdwin::user {
namespace {

// Each thread has its own caret in CurrentThread().caret, so these calls take no lock. HideCaret
// and BeginPaint add to a single hide count, ShowCaret and EndPaint take from it, and the caret is
// visible only when an owner is set and the count is back to 0. blink_time is shared by all
// threads instead, hence the atomic.
std::atomic<UINT> blink_time{530};
thread_local int paint_hides = 0;  // hides made by BeginPaint not yet undone by EndPaint

// A null hwnd stands for whichever window owns this thread's caret; without a caret the answer is
// false even then.
bool OwnsCaret(const CaretState& caret, HWND hwnd) { return caret.owner && (!hwnd || caret.owner == hwnd); }

}  // namespace

void HideCaretForPaint(HWND hwnd) {
  CaretState& caret = CurrentThread().caret;
  if (caret.owner != hwnd) return;
  ++caret.hide_count;
  ++paint_hides;
}

// Takes back one hide made by HideCaretForPaint and no other. If CreateCaret runs between
// BeginPaint and EndPaint, paint_hides is 0 again, so EndPaint leaves the new caret at its
// starting count of 1.
void ShowCaretAfterPaint(HWND hwnd) {
  CaretState& caret = CurrentThread().caret;
  if (caret.owner != hwnd || paint_hides == 0) return;
  --paint_hides;
  if (caret.hide_count > 0) --caret.hide_count;
}

void DestroyCaretOf(HWND hwnd) {
  CaretState& caret = CurrentThread().caret;
  if (caret.owner == hwnd) {
    caret = CaretState{};
    // The pending paint hides belonged to the caret just dropped; kept, they would let a later
    // EndPaint show a new caret too early.
    paint_hides = 0;
  }
}

}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!LiveWindowOrError(hwnd)) return FALSE;
  CaretState& caret = CurrentThread().caret;
  caret = CaretState{};
  paint_hides = 0;
  caret.owner = hwnd;
  caret.bitmap = bitmap;
  caret.width = width ? width : GetSystemMetrics(SM_CXBORDER);
  caret.height = height ? height : GetSystemMetrics(SM_CYBORDER);
  // A bitmap caret has the bitmap's size; 1 asks for a grey solid caret.
  BITMAP shape{};
  if (bitmap && bitmap != reinterpret_cast<HBITMAP>(1) && GetObjectW(bitmap, sizeof(shape), &shape) != 0) {
    caret.width = shape.bmWidth;
    caret.height = shape.bmHeight;
  }
  caret.hide_count = 1;
  return TRUE;
}

QDWIN_API BOOL DestroyCaret(void) {
  CaretState& caret = CurrentThread().caret;
  if (!caret.owner) return FALSE;
  DestroyCaretOf(caret.owner);
  return TRUE;
}

QDWIN_API BOOL ShowCaret(HWND hwnd) {
  CaretState& caret = CurrentThread().caret;
  // Hides add up: at a count of 2 the first call returns TRUE with the caret still hidden, and the
  // second shows it. At 0 the call fails, so the count never goes below 0.
  if (!OwnsCaret(caret, hwnd) || caret.hide_count == 0) return FALSE;
  --caret.hide_count;
  return TRUE;
}

QDWIN_API BOOL HideCaret(HWND hwnd) {
  CaretState& caret = CurrentThread().caret;
  if (!OwnsCaret(caret, hwnd)) return FALSE;
  ++caret.hide_count;
  return TRUE;
}

QDWIN_API BOOL SetCaretPos(int x, int y) {
  CaretState& caret = CurrentThread().caret;
  if (!caret.owner) return FALSE;
  caret.position = POINT{x, y};
  return TRUE;
}

QDWIN_API BOOL GetCaretPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = CurrentThread().caret.position;
  return TRUE;
}

QDWIN_API UINT GetCaretBlinkTime(void) { return blink_time; }

QDWIN_API BOOL SetCaretBlinkTime(UINT milliseconds) {
  blink_time = milliseconds;
  return TRUE;
}

QDWIN_API BOOL QdTestGetCaret(QD_CARET_STATE* state) {
  if (!state) return FALSE;
  const CaretState& caret = CurrentThread().caret;
  *state = QD_CARET_STATE{caret.owner, caret.position.x, caret.position.y, caret.width, caret.height,
                          caret.hide_count, caret.owner && caret.hide_count == 0};
  return caret.owner != nullptr;
}

QDWIN_API HBITMAP QdTestGetCaretBitmap(void) { return CurrentThread().caret.bitmap; }
