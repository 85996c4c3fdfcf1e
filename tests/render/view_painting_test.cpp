// Painting an editor window into DCs the host hands in, the parent behind a transparent
// control, and a few documents rendered at 96 dpi against stored pictures.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/module_startup.h"
#include "core/module_state.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "render/char_range_invalidation.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "qdwin/test.h"
#include "qdwin/test_gdi.h"
#include "render_test_support.h"

namespace {

using rendertest::Canvas;

// Counts the WM_PAINT messages ParentProc handles. SetUp zeroes it once the parent exists, and a
// test that counts paints zeroes it again just before the step it measures.
int g_parent_paints = 0;

// BeginPaint validates the update region; without it Windows would keep sending WM_PAINT and the
// count would mean nothing. Light grey makes the parent's surface distinct from a white canvas.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    ++g_parent_paints;
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Gives each test a freshly reset module and a parent window that counts its paints. Editors are
// children of that parent, so a test that leaves its editor open has it destroyed with the parent
// in TearDown.
class ViewPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    parent_ = rendertest::CreateParentWindow(u"RenderTestParent", ParentProc, 0, 0, 700, 600);
    ASSERT_NE(parent_, nullptr);
    g_parent_paints = 0;
  }
  // The order matters: destroying the parent takes the child editors with it while the module is
  // still up, and a window class can only be unregistered when no window of it is left.
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    UnregisterClassW(u"RenderTestParent", nullptr);
    qd::ShutdownModule();
  }
  // The pump lets posted messages and paints run before the window is returned, so a test starts
  // from a settled window. A failed creation is reported but does not stop the calling test.
  HWND Editor(int width, int height, const char16_t* text) {
    HWND editor = CreateWindowExW(0, u"QD34", u"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent_, nullptr,
                                  nullptr, nullptr);
    EXPECT_NE(editor, nullptr);
    SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    QdTestPump();
    return editor;
  }
  // The window's extra data at offset 0 holds a global memory handle, and locking it gives the
  // instance. The pointer must not be kept beyond the callback. An ASSERT failing inside the
  // callback leaves only the callback, so the unlock still runs and the test goes on.
  static void WithInstance(HWND window, const std::function<void(qd::CEditorInstance*)>& f) {
    auto handle = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(window, 0));
    auto* instance = static_cast<qd::CEditorInstance*>(GlobalLock(handle));
    ASSERT_NE(instance, nullptr);
    f(instance);
    GlobalUnlock(handle);
  }
  // Reads at most 63 characters, as the size of 64 includes the terminator; a longer text comes
  // back cut.
  static std::u16string Text(HWND window) {
    WCHAR buffer[64] = {};
    const auto length = SendMessageW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
    return std::u16string(buffer, static_cast<size_t>(length));
  }
  HWND parent_ = nullptr;
};

constexpr char16_t kParagraphs[] =
    u"The quick brown fox jumps over the lazy dog.\r\nPack my box with five dozen liquor jugs, "
    u"and then some more words so that the paragraph runs over several lines of the view.\r\nEnd.";

TEST_F(ViewPainting, PrintClientRectIsTheFullPictureShifted) {
  HWND editor = Editor(500, 500, kParagraphs);
  Canvas full(500, 500), part(200, 200);
  SendMessageW(editor, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(full.dc()), PRF_CLIENT);
  RECT rect = {100, 200, 300, 400};
  EXPECT_EQ(SendMessageW(editor, QDM_PRINTCLIENTRECT, reinterpret_cast<WPARAM>(part.dc()),
                         reinterpret_cast<LPARAM>(&rect)),
            0);
  const std::vector<COLORREF> all = full.Pixels();
  const std::vector<COLORREF> piece = part.Pixels();
  int differing = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Pixel (0, 0) of the part is compared with pixel (100, 200) of the full picture, which is
      // index 200 * 500 + 100 = 100100.
      differing += piece[static_cast<size_t>(y * 200 + x)] != all[static_cast<size_t>((y + 200) * 500 + x + 100)];
    }
  }
  EXPECT_EQ(differing, 0);
  // Two blank pictures would also be equal, so the full one must hold some pixel that is not
  // white.
  EXPECT_GT(500 * 500 - full.CountColour(0xFFFFFF), 0) << "the text shows";
}

TEST_F(ViewPainting, MetafileDcStaysEmpty) {
  HWND editor = Editor(300, 200, u"Some text");
  HDC metafile = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(metafile, nullptr);
  // Cleared after the editor is set up, so text drawn by its own painting does not count here.
  QdTestResetTextOutput();
  SendMessageW(editor, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(metafile), PRF_CLIENT);
  EXPECT_EQ(QdTestCountTextOutput(nullptr), 0u);
  DeleteEnhMetaFile(CloseEnhMetaFile(metafile));
}

TEST_F(ViewPainting, TypingTwiceInOneLineOfATransparentControlRepaintsTheParentOnce) {
  HWND editor = Editor(400, 200, u"abc");
  // Clearing bit 0x1 takes away the opaque style, so the parent has to paint what lies behind the
  // text.
  WithInstance(editor, [](qd::CEditorInstance* instance) { instance->style_options &= ~0x1u; });
  QdTestPump();
  g_parent_paints = 0;
  // Typing as the input handler does: one character into the store at the caret, then a
  // layout pass of reason 1 (the input messages themselves are not built yet).
  auto type = [&](const WCHAR* character) {
    WithInstance(editor, [&](qd::CEditorInstance* instance) {
      qd::CTextBlock* block = instance->caret.block;
      ASSERT_NE(block, nullptr);
      ASSERT_EQ(qd::InsertDeleteText(instance, block, instance->caret.offset, 1, character, true, 0), qd::kOk);
      // The caret has to be moved by hand, or the second character would land before the first:
      // "abc" becomes "xabc", then "xyabc".
      instance->caret.offset = static_cast<uint16_t>(instance->caret.offset + 1);
      instance->pending_insertion_length = 1;
      (void)qd::ReformatAndDisplay(editor, nullptr, nullptr, instance, qd::kReformatChanged);
    });
  };
  type(u"x");
  type(u"y");
  // Messages are not pumped between or after the two calls, so the one paint counted here happened
  // inside them.
  EXPECT_EQ(g_parent_paints, 1);
  EXPECT_EQ(Text(editor), u"xyabc");
}

TEST_F(ViewPainting, BorderlessTextFrameShowsALightGreyOutline) {
  // For a child window the menu argument carries the control id. Editor() passes none, so this
  // window is created directly.
  HWND frame = CreateWindowExW(0, u"QD34", u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, parent_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(32775)), nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  SendMessageW(frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"framed"));
  Canvas canvas(200, 100);
  SendMessageW(frame, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  const COLORREF light_grey = 0xC0C0C0;
  EXPECT_EQ(canvas.Pixel(0, 50), light_grey);
  EXPECT_EQ(canvas.Pixel(199, 50), light_grey);
  EXPECT_EQ(canvas.Pixel(100, 0), light_grey);
  EXPECT_EQ(canvas.Pixel(100, 99), light_grey);
  EXPECT_NE(canvas.Pixel(1, 50), light_grey) << "one pixel wide";
  WithInstance(frame, [](qd::CEditorInstance* instance) { instance->style_options |= 0x40000; });
  Canvas plain(200, 100);
  SendMessageW(frame, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(plain.dc()), PRF_CLIENT);
  EXPECT_NE(plain.Pixel(0, 50), light_grey) << "the no-outline option without a border draws none";
}

TEST_F(ViewPainting, BorderedControlDrawsItsFrameRing) {
  HWND editor = Editor(200, 100, u"text");
  WithInstance(editor, [](qd::CEditorInstance* instance) {
    instance->style_options |= 0x8;  // border
    // Widths are in twips: 45 * 96 / 1440 = 3 pixels, so the ring covers x = 0 to 2 on the left
    // side.
    instance->border_width = 45;    // 3 pixels at 96 dpi
    // A COLORREF keeps red in its low byte, so this is pure red.
    instance->border_color = 0x0000FF;
  });
  // The border was written straight into the instance, so SWP_FRAMECHANGED is needed to make the
  // window work out its non-client area again.
  SetWindowPos(editor, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  Canvas canvas(200, 100);
  SendMessageW(editor, WM_PRINT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_NONCLIENT);
  EXPECT_EQ(canvas.Pixel(0, 50), 0x0000FFu) << "the ring in the border colour";
  EXPECT_EQ(canvas.Pixel(2, 50), 0x0000FFu);
  EXPECT_NE(canvas.Pixel(100, 50), 0x0000FFu) << "the client area is left to the client painter";
}

TEST_F(ViewPainting, NoDisplayInvalidatesNothing) {
  HWND editor = Editor(300, 200, u"Some text\r\nmore");
  QdTestPump();
  WithInstance(editor, [&](qd::CEditorInstance* instance) {
    instance->style_options |= 0x80;
    qd::InvalidateCharRange(editor, instance, nullptr, 0, 12);
  });
  RECT pending{};
  // GetUpdateRect returns FALSE when nothing is waiting to be painted. The pump above has already
  // used up earlier invalidations, so a TRUE could only come from the call under test.
  EXPECT_FALSE(GetUpdateRect(editor, &pending, FALSE));
  WithInstance(editor, [&](qd::CEditorInstance* instance) {
    instance->style_options &= ~0x80u;
    qd::InvalidateCharRange(editor, instance, nullptr, 0, 12);
  });
  EXPECT_TRUE(GetUpdateRect(editor, &pending, FALSE)) << "the same range invalidates once displayed";
}

// Golden pictures: the editor painted at 96 dpi into a bitmap, compared pixel by pixel with
// a stored PNG (QD_UPDATE_GOLDEN=1 writes the pictures instead).
struct Golden {
  // The name serves as the PNG's file stem and as the label in a failure message.
  const char* name;
  const char16_t* text;
};

std::string GoldenPath(const char* name) {
  return std::string(QD_SOURCE_DIR) + "/tests/render/golden/" + name + ".png";
}

// Formats applied through the host's messages: a selection range, then the message.
struct Format {
  // Character positions from 0, with the end excluded: 0 to 4 covers "Bold". A line break takes
  // two positions, so the second paragraph of the mixed text starts at 50 + 2 = 52.
  int from, to;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Each value repeats the same bit in its low and its high byte, as in 0x04 and 0x04 for bold.
constexpr WPARAM kBold = 0x404, kItalic = 0x808, kUnderline = 0x1010, kDouble = 0x4040, kStrike = 0x2020;

TEST_F(ViewPainting, DocumentsMatchTheirStoredPictures) {
  struct Document {
    Golden golden;
    std::vector<Format> formats;
  };
  const char16_t* mixed = u"Bold, italic, underlined, double and struck words.\r\nA boxed paragraph.\r\nFirst item"
                          u"\r\nSecond item";
  const std::vector<Document> documents = {
      {{"paragraphs", kParagraphs}, {}},
      {{"short_lines", u"One\r\nTwo\r\n\r\nFour"}, {}},
      {{"mixed", mixed},
       {{0, 4, QDM_SETFONTATTRIBUTES, kBold, 0},
        {6, 12, QDM_SETFONTATTRIBUTES, kItalic, 0},
        {14, 24, QDM_SETFONTATTRIBUTES, kUnderline, 0},
        {26, 32, QDM_SETFONTATTRIBUTES, kDouble, 0},
        {37, 43, QDM_SETFONTATTRIBUTES, kStrike, 0},
        {52, 53, QDM_SETPARAFRAME, 0x8F, 15},
        {71, 90, QDM_SETLISTFORMAT, 4, 0}}},
  };
  for (const Document& d : documents) {
    const Golden g = d.golden;
    HWND editor = Editor(320, 160, g.text);
    for (const Format& f : d.formats) {
      const INT range[2] = {f.to, f.from};  // caret, anchor
      SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
      SendMessageW(editor, f.message, f.wparam, f.lparam);
    }
    // Collapses the selection to the start, so the last formatted range is not still selected when
    // the picture is taken.
    const INT start[2] = {0, 0};
    SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(start));
    Canvas canvas(320, 160);
    SendMessageW(editor, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    const std::vector<COLORREF> pixels = canvas.Pixels();
    const std::string path = GoldenPath(g.name);
    // Being set is enough, whatever the value, even 0. In this mode the pictures are written and
    // nothing is compared.
    if (std::getenv("QD_UPDATE_GOLDEN")) {
      cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 320, 160);
      auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(out));
      // Cairo gives the stride in bytes and may pad rows, so rows are stepped by stride in 32-bit
      // pixels and not by 320.
      const int stride = cairo_image_surface_get_stride(out) / 4;
      for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 320; ++x) {
          const COLORREF c = pixels[static_cast<size_t>(y * 320 + x)];
          // Swaps the channel order: COLORREF has red in the low byte, cairo's RGB24 has it in
          // bits 16 to 23, so 0x0000FF becomes 0xFF0000.
          data[y * stride + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
      }
      // Cairo must be told that the pixels were changed behind its back before it reads the
      // surface again.
      cairo_surface_mark_dirty(out);
      EXPECT_EQ(cairo_surface_write_to_png(out, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
      cairo_surface_destroy(out);
      DestroyWindow(editor);
      continue;
    }
    // Cairo returns a surface in an error state, not null, when the file is missing or unreadable,
    // hence the status check. A failed ASSERT here ends the whole test, so later documents are not
    // compared.
    cairo_surface_t* stored = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(stored), CAIRO_STATUS_SUCCESS) << path;
    ASSERT_EQ(cairo_image_surface_get_width(stored), 320);
    ASSERT_EQ(cairo_image_surface_get_height(stored), 160);
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(stored));
    const int stride = cairo_image_surface_get_stride(stored) / 4;
    int off = 0;
    for (int y = 0; y < 160; ++y) {
      for (int x = 0; x < 320; ++x) {
        const COLORREF c = pixels[static_cast<size_t>(y * 320 + x)];
        const uint32_t s = data[y * stride + x];
        // The channels are cast to int first so that a negative difference survives until abs.
        const int dr = std::abs(static_cast<int>(GetRValue(c)) - static_cast<int>((s >> 16) & 0xFF));
        const int dg = std::abs(static_cast<int>(GetGValue(c)) - static_cast<int>((s >> 8) & 0xFF));
        const int db = std::abs(static_cast<int>(GetBValue(c)) - static_cast<int>(s & 0xFF));
        // One channel more than 48 away is enough to count the pixel; a difference of exactly 48
        // still passes.
        off += (dr > 48 || dg > 48 || db > 48) ? 1 : 0;  // per-pixel tolerance
      }
    }
    cairo_surface_destroy(stored);
    // Allows 51200 / 200 = 256 pixels, half a percent of the picture, to be off.
    EXPECT_LE(off, 320 * 160 / 200) << g.name << ": " << off << " pixels differ";
    DestroyWindow(editor);
  }
}

}  // namespace
