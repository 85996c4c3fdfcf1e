// The page callback a PDF export module calls, through the loaded module: each page of the
// context's window as SVG with headers, body and structure; nothing past the last page, for a
// window that is gone, or without a context.
#include <gtest/gtest.h>

#include <string>

#include "qd34.h"
#include "support/editor_fixture.h"
#include "support/svg_block.h"

namespace {

using PageCallbackProc = HGLOBAL (*)(int, const QDPAGECALLBACKCONTEXT*);

class PageDataCallBackTest : public qdtest::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    callback_ = Export<PageCallbackProc>("PageDataCallBack");
    ASSERT_NE(callback_, nullptr);
  }
  // Three small pages, one paragraph each, with a running head.
  HWND ThreePages() {
    HWND w = Create(nullptr, RECT{10, 10, 410, 310});
    EXPECT_NE(w, nullptr);
    EXPECT_EQ(SendMessageW(w, QDM_SETVIEWMODE, 0x0103, 0), 1);
    SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Alpha\r\nBravo\r\nCharlie"));
    RECT margins{1134, 1440, 1134, 720};
    EXPECT_NE(SendMessageW(w, QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    const INT size[2] = {11906, 1440 + 720 + 400};
    EXPECT_NE(SendMessageW(w, QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
    EXPECT_EQ(SendMessageW(w, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
    auto* header = reinterpret_cast<HWND>(SendMessageW(w, QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x1, 0));
    EXPECT_NE(header, nullptr);
    SendMessageW(header, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Runninghead"));
    QdTestPump();
    return w;
  }
  std::string Page(int page, const QDPAGECALLBACKCONTEXT* context) {
    return qdtest::TakeSvgBlock(callback_(page, context));
  }
  PageCallbackProc callback_ = nullptr;
};

TEST_F(PageDataCallBackTest, EachPageWithItsHeaderBodyAndStructure) {
  HWND w = ThreePages();
  // The instance pointer is the module's business; a stale one changes nothing.
  int stale = 0;
  const QDPAGECALLBACKCONTEXT context{w, &stale, nullptr};
  const char* bodies[] = {"Alpha", "Bravo", "Charlie"};
  for (int page = 1; page <= 3; ++page) {
    const std::string svg = Page(page, &context);
    ASSERT_FALSE(svg.empty()) << page;
    EXPECT_NE(svg.find(bodies[page - 1]), std::string::npos) << page;
    EXPECT_NE(svg.find("Runninghead"), std::string::npos) << page;
    EXPECT_NE(svg.find("class=\"paragraph\""), std::string::npos) << "structure markers: " << page;
  }
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(PageDataCallBackTest, NothingPastTheDocumentOrWithoutItsWindow) {
  HWND w = ThreePages();
  const QDPAGECALLBACKCONTEXT context{w, nullptr, nullptr};
  EXPECT_EQ(callback_(4, &context), nullptr);
  EXPECT_EQ(callback_(0, &context), nullptr);
  EXPECT_EQ(callback_(1, nullptr), nullptr);
  const QDPAGECALLBACKCONTEXT foreign{parent_, nullptr, nullptr};
  EXPECT_EQ(callback_(1, &foreign), nullptr) << "a window that is not an editor";
  DestroyWindow(w);
  EXPECT_EQ(callback_(1, &context), nullptr) << "the window is gone";
  EXPECT_EQ(TakeError(), 0u);
}

}  // namespace
