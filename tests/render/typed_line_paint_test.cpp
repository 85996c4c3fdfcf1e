// What a window shows after typing, line by line as each keystroke repaints its line, is what a
// fresh paint of the whole window shows: opaque and transparent controls, in page view and the
// normal view, for characters typed inside a line, at its end, over a line break and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/module_startup.h"
#include "core/module_state.h"
#include "qd34.h"
#include "qdwin/test_user.h"
#include "qdwin/windows.h"
#include "render_test_support.h"

namespace {

constexpr int kWidth = 460, kHeight = 320;
constexpr WPARAM kOpaqueRequest = 0x1;

LRESULT CALLBACK WhiteParentProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class TypedLinePaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    parent_ = rendertest::CreateParentWindow(u"TypedLineParent", WhiteParentProc, 10, 10, kWidth + 40, kHeight + 40);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    QdTestPump();
    UnregisterClassW(u"TypedLineParent", nullptr);
    qd::ShutdownModule();
  }

  HWND Open(bool page_view, bool opaque) {
    HWND editor = CreateWindowExW(0, u"QD34", u"", WS_CHILD | WS_VISIBLE, 20, 20, kWidth, kHeight, parent_, nullptr,
                                  nullptr, nullptr);
    EXPECT_NE(editor, nullptr);
    if (editor == nullptr) return nullptr;
    if (page_view) {
      EXPECT_EQ(SendMessageW(editor, QDM_SETVIEWMODE, 0x0103, 0), 1);
    }
    const char16_t* text =
        u"A first paragraph of a few words.\r\nThe second paragraph has enough words in it to wrap over "
        u"more than one line of the window, and a little more.\r\nThird.";
    SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    // The first paragraph in a larger face, so the lines differ in height.
    INT first[2] = {33, 0};
    SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(first));
    SendMessageW(editor, QDM_SETFONTNAME, 17, reinterpret_cast<LPARAM>(u"Liberation Serif"));
    if (opaque) SendMessageW(editor, QDM_SETSTYLEOPTIONS, kOpaqueRequest, 0);
    InvalidateRect(parent_, nullptr, TRUE);
    RedrawWindow(parent_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    QdTestPump();
    return editor;
  }

  // Keystrokes as a host sends them: the character, then the paint and the posted messages.
  static void Type(HWND editor, const std::u16string& keys) {
    for (char16_t c : keys) {
      SendMessageW(editor, WM_CHAR, c, 0);
      UpdateWindow(editor);
      QdTestPump();
    }
  }

  // The pixels the window shows now.
  static std::vector<COLORREF> Shown(HWND editor) {
    rendertest::Canvas canvas(kWidth, kHeight);
    HDC dc = GetDC(editor);
    BitBlt(canvas.dc(), 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
    ReleaseDC(editor, dc);
    return canvas.Pixels();
  }

  // The pixels after the parent and the window are painted afresh.
  std::vector<COLORREF> Fresh(HWND editor) {
    RedrawWindow(parent_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    QdTestPump();
    return Shown(editor);
  }

  HWND parent_ = nullptr;
};

int Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return n;
}

TEST_F(TypedLinePaintTest, TypedLinesShowWhatAFreshPaintShows) {
  struct View {
    const char* name;
    bool page_view, opaque;
  };
  struct Step {
    const char* name;
    int32_t caret;  // where the keys go
    std::u16string keys;
  };
  const Step steps[] = {
      {"inside a line", 40, u"xyz"},
      {"at the end of a paragraph", 33, u" and more"},
      {"enough to add a line", 60, u"many more words typed here until the line wraps "},
      {"back over the line break", 60, std::u16string(20, u'\b')},
      {"a new paragraph", 5, u"\r"},
  };
  for (const View view : {View{"page view, opaque", true, true}, View{"page view, transparent", true, false},
                          View{"normal view, opaque", false, true}, View{"normal view, transparent", false, false}}) {
    SCOPED_TRACE(view.name);
    HWND editor = Open(view.page_view, view.opaque);
    ASSERT_NE(editor, nullptr);
    const std::vector<COLORREF> before = Shown(editor);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      INT at[2] = {step.caret, step.caret};
      SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(at));
      UpdateWindow(editor);
      QdTestPump();
      Type(editor, step.keys);
      const std::vector<COLORREF> typed = Shown(editor);
      EXPECT_EQ(Differing(typed, Fresh(editor)), 0);
    }
    EXPECT_GT(Differing(before, Shown(editor)), 500) << "the typing shows";
    DestroyWindow(editor);
    QdTestPump();
  }
}

}  // namespace
