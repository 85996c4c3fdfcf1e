// Editor window lifetime through the loaded module: CreateWrenfoldW's refusals and pending
// error, what a window takes over from a source window or a font, the initial text, the
// window count, and windows created and destroyed in numbers without leaving anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "format/style_sheet.h"
#include "store/text_block.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

// QDERR_PUBLIC gives the packed form that TakeError reads back, so expected codes are compared in
// that form and not as raw error numbers. QDERR_WINDOW_TOO_SMALL, for one, reads as 0x00010A00.
constexpr DWORD Public(unsigned code) { return QDERR_PUBLIC(code); }

// The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name
// keeps its terminator even when a longer name is cut. Heights are passed negative, which asks GDI
// for the character height instead of the cell height.
LOGFONTW Font(const char16_t* face, LONG height) {
  LOGFONTW font = {};
  font.lfHeight = height;
  font.lfWeight = 400;
  for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
  return font;
}

// Stops at the first null, so what follows the terminator in the fixed array cannot make two equal
// names differ.
std::u16string Face(const LOGFONTW& font) { return std::u16string(font.lfFaceName); }

// Reads the font of the paragraph root in the window's style sheet, the default a new window
// starts with. A fatal assertion can only leave a function returning void, so it stands inside the
// lambda; with no sheet the caller gets a zeroed font and its own comparison fails as well.
LOGFONTW RootFont(HWND window) {
  LOGFONTW font = {};
  EditorTest::WithInstance(window, [&](qd::CEditorInstance* instance) {
    auto* sheet = static_cast<qd::StyleSheet*>(GlobalLock(instance->style_sheet));
    ASSERT_NE(sheet, nullptr);
    font = sheet->paragraph_root->format.font;
    GlobalUnlock(instance->style_sheet);
  });
  return font;
}

using EditorWindow = EditorTest;

// The limit is on the extent, not on the edges: {5, 5, 8, 8} is exactly 3 by 3 and is created,
// while a width or a height of 2 alone is refused.
TEST_F(EditorWindow, RefusesRectanglesBelowThreeByThree) {
  struct Case {
    RECT rect;
    bool created;
  };
  const UINT windows_before = QdTestCountWindows();
  for (Case c : {Case{{0, 0, 2, 50}, false}, Case{{0, 0, 50, 2}, false}, Case{{5, 5, 8, 8}, true}}) {
    HWND window = Create(nullptr, c.rect);
    EXPECT_EQ(window != nullptr, c.created);
    if (c.created) {
      EXPECT_EQ(TakeError(), 0u);
      EXPECT_EQ(SendMessageW(window, QDM_IDENTIFY, 0, 0), 100);
      DestroyWindow(window);
    } else {
      EXPECT_EQ(TakeError(), Public(QDERR_WINDOW_TOO_SMALL));
      EXPECT_EQ(TakeError(), 0u) << "the error is read once";
    }
  }
  // Covers the refused windows too: a creation that fails must not leave a window behind.
  EXPECT_EQ(QdTestCountWindows(), windows_before);
  EXPECT_EQ(Public(QDERR_WINDOW_TOO_SMALL), 0x00010A00u);
}

TEST_F(EditorWindow, PutsBackTheErrorPendingBeforeASuccessfulCall) {
  // The error of this refusal is deliberately left unread, so that it is still pending when the
  // next creation starts. That creation succeeds and must neither clear nor replace it.
  ASSERT_EQ(Create(nullptr, {0, 0, 2, 2}), nullptr);
  HWND window = Create();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TakeError(), Public(QDERR_WINDOW_TOO_SMALL));
  DestroyWindow(window);
}

TEST_F(EditorWindow, CountsOnlyWindowsWhoseCreationSucceeded) {
  EXPECT_EQ(EditorWindows(), 0u);
  HWND first = Create();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(EditorWindows(), 1u);
  // The instance block is the first allocation of WM_CREATE.
  QdTestFailAllocations(1, FALSE);
  // Fails on its first allocation. Failing is switched off again straight after the call, before
  // anything else allocates, and the count must stay at the one window already open.
  HWND failed = Create();
  QdTestFailAllocations(0, FALSE);
  EXPECT_EQ(failed, nullptr);
  EXPECT_EQ(TakeError(), Public(QDERR_CREATE_FAILED));
  EXPECT_EQ(EditorWindows(), 1u);
  DestroyWindow(first);
  EXPECT_EQ(EditorWindows(), 0u);
}

// Each round makes a later allocation of the creation fail, from the 1st to the 40th. The counts
// are compared with the starting values inside the loop, so a leak is reported with the allocation
// that caused it and not only at the end.
TEST_F(EditorWindow, FailedAllocationsAtEveryStepLeaveNothingBehind) {
  const UINT blocks = QdTestCountGlobalBlocks();
  const UINT windows = QdTestCountWindows();
  for (UINT nth = 1; nth <= 40; ++nth) {
    QdTestFailAllocations(nth, FALSE);
    HWND window = Create();
    QdTestFailAllocations(0, FALSE);
    const DWORD error = TakeError();
    // A window may still come up, for instance when the creation makes fewer than nth allocations.
    // It must then work as usual, and it is destroyed so that the counts below hold for both
    // outcomes.
    if (window) {
      EXPECT_EQ(SendMessageW(window, QDM_IDENTIFY, 0, 0), 100) << "allocation " << nth;
      DestroyWindow(window);
    } else {
      // The first layout of the window may be what failed: its position buffer.
      const bool layout_failed = error == Public(0x1402);
      EXPECT_TRUE(error == Public(QDERR_CREATE_FAILED) || layout_failed) << "allocation " << nth << " error " << error;
    }
    EXPECT_EQ(EditorWindows(), 0u) << "allocation " << nth;
    EXPECT_EQ(QdTestCountWindows(), windows) << "allocation " << nth;
    EXPECT_EQ(QdTestCountGlobalBlocks(), blocks) << "allocation " << nth;
  }
}

// Host mode, formatting device and font are taken over from the source; its text and zoom are not.
// The zoom is set to 150 beforehand so that the 100 expected in the copy cannot come from the
// source.
TEST_F(EditorWindow, TakesHostSettingsDeviceAndFormatsFromASourceWindow) {
  const LOGFONTW courier = Font(u"Courier New", -300);
  HWND source = Create(&courier);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(SendMessageW(source, QDM_SETHOSTMODE, 3, 0), 1);
  ASSERT_EQ(SendMessageW(source, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"source text")), 1);
  const ATOM printer = AddAtomW(u"Test Printer,driver,port");
  ASSERT_GE(printer, 3);
  int16_t source_font = 0;
  WithInstance(source, [&](qd::CEditorInstance* instance) {
    // Hands the reference made by AddAtomW to the source window, so the test never deletes the
    // atom itself. Another reference kept here would make the last FindAtomW check fail.
    instance->formatting_device = printer;  // the window's reference is ours
    instance->zoom = 150;
    source_font = instance->first_block->runs[0].font_id;
  });

  HWND copy = Create(source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TakeError(), 0u);
  WithInstance(copy, [&](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->host_mode, 3);
    EXPECT_EQ(instance->top_control_window, source);
    EXPECT_EQ(instance->formatting_device, printer);
    EXPECT_EQ(instance->zoom, 100);
    EXPECT_EQ(instance->document_length, 0);
    EXPECT_EQ(instance->first_block->runs[0].font_id, source_font);
  });
  EXPECT_EQ(Text(copy), u"");

  // Each window holds its own reference to the device atom.
  DestroyWindow(source);
  EXPECT_EQ(FindAtomW(u"Test Printer,driver,port"), printer);
  DestroyWindow(copy);
  EXPECT_EQ(FindAtomW(u"Test Printer,driver,port"), 0);
}

TEST_F(EditorWindow, ALogFontParameterBecomesTheDefaultFont) {
  const LOGFONTW courier = Font(u"Courier New", -300);
  HWND window = Create(&courier);
  ASSERT_NE(window, nullptr);
  const LOGFONTW root = RootFont(window);
  EXPECT_EQ(Face(root), u"Courier New");
  EXPECT_EQ(root.lfHeight, -300);

  // A window created without a parameter while the first one is still open shows that the given
  // font belongs to one window and does not change the default of others, Arial at -240.
  HWND plain = Create();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(Face(RootFont(plain)), u"Arial");
  EXPECT_EQ(RootFont(plain).lfHeight, -240);
  DestroyWindow(window);
  DestroyWindow(plain);
}

TEST_F(EditorWindow, TheWindowNameBecomesTheInitialText) {
  // Created through the class name, so the text arrives as the window name. The trailing control
  // character U+0001 is not in the text read back.
  HWND window = CreateWindowExW(0, u"QD34", u"Hello\r\nworld\x01", WS_CHILD, 0, 0, 200, 100, parent_,
                                reinterpret_cast<HMENU>(3), nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // CR is dropped on insertion; the paragraph mark reads back as CR LF.
  EXPECT_EQ(Text(window), u"Hello\r\nworld");
  EXPECT_EQ(EditorWindows(), 1u);
  DestroyWindow(window);
}

TEST_F(EditorWindow, RefusesASourceWindowOfAnotherClass) {
  HWND foreign = CreateWindowExW(0, u"QdTestHost", u"foreign", WS_CHILD, 0, 0, 50, 50, parent_, nullptr, nullptr,
                                 nullptr);
  ASSERT_NE(foreign, nullptr);
  // The same refusal has two codes: Create reports the general creation failure, while creation by
  // class name below leaves the specific reason, QDERR_BAD_SOURCE_WINDOW.
  EXPECT_EQ(Create(foreign), nullptr);
  EXPECT_EQ(TakeError(), Public(QDERR_CREATE_FAILED));

  // Created by the class name, the host reads the reason itself.
  CreationParameterBlock block = {};
  block.source_window = foreign;
  // The parameter block may live on the stack, since CreateWindowExW sends WM_CREATE before it
  // returns.
  HWND by_class = CreateWindowExW(0, u"QD34", u"", WS_CHILD, 0, 0, 50, 50, parent_, nullptr, nullptr, &block);
  EXPECT_EQ(by_class, nullptr);
  EXPECT_EQ(TakeError(), Public(QDERR_BAD_SOURCE_WINDOW));
  EXPECT_EQ(EditorWindows(), 0u);
  DestroyWindow(foreign);
}

TEST_F(EditorWindow, ManyWindowsInRandomOrderLeaveNoLiveObjectBehind) {
  // One window first, so that what GDI makes once per process (stock objects) is made.
  HWND warm_up = Create();
  ASSERT_NE(warm_up, nullptr);
  DestroyWindow(warm_up);
  const UINT windows = QdTestCountWindows();
  const UINT blocks = QdTestCountGlobalBlocks();
  const UINT kinds[] = {OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION, OBJ_DC};
  std::vector<UINT> gdi;
  // Baselines are taken after the warm-up window is gone, one per kind and in the order of kinds,
  // because the last loop pairs the two by index.
  for (UINT kind : kinds) gdi.push_back(QdTestCountGdiObjects(kind));

  // A fixed seed repeats the same sequence of numbers, so a failure can be run again.
  std::mt19937 random(1234);
  std::vector<HWND> live;
  for (int i = 0; i < 200; ++i) {
    // Every third window copies a live one.
    const void* source = !live.empty() && i % 3 == 0 ? live[random() % live.size()] : nullptr;
    // The sizes vary but stay far above the 3 by 3 limit: the width is 100 + i - i % 50, so at
    // least 100, and the height is at least 80.
    HWND window = Create(source, {i % 50, i % 40, 100 + i, 80 + i}, static_cast<UINT>(i + 1));
    ASSERT_NE(window, nullptr) << i;
    if (i % 5 == 0) SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"some text\nand more"));
    live.push_back(window);
    // About one round in four destroys a random window, which may be the new one or the source of
    // a copy still open. The list holds at least the window just added, so the modulo is valid.
    if (random() % 4 == 0) {
      const size_t victim = random() % live.size();
      DestroyWindow(live[victim]);
      live.erase(live.begin() + static_cast<long>(victim));
    }
  }
  EXPECT_EQ(EditorWindows(), live.size());
  // Windows still open go in shuffled order, so sources and copies are destroyed in either order.
  std::shuffle(live.begin(), live.end(), random);
  for (HWND window : live) DestroyWindow(window);
  QdTestPump();

  EXPECT_EQ(EditorWindows(), 0u);
  EXPECT_EQ(QdTestCountWindows(), windows);
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks);
  for (size_t k = 0; k < gdi.size(); ++k) EXPECT_EQ(QdTestCountGdiObjects(kinds[k]), gdi[k]) << "GDI kind " << kinds[k];
}

}  // namespace
}  // namespace qdtest
