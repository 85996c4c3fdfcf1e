// Page view colours, shadows and labels, glyph-outline rounding, and page export through the
// host's messages: page numbers, the terminated SVG block and the page metafile's markers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "render/export_records.h"
#include "render/glyph_outlines.h"
#include "render/page_view_painting.h"
#include "render/visual_theme.h"
#include "tests/support/editor_fixture.h"

namespace {

TEST(VisualThemeTest, ClassicColoursDeriveBaseDeskAndShade) {
  // The blend lies much nearer to the second colour: F2 is 2 above F0 and 13 below FF.
  const COLORREF base = qd::BlendThemeBase(0xFFFFFF, 0xF0F0F0);
  EXPECT_EQ(base, 0xF2F2F2u);
  // The scaled value is cut, not rounded: 242 * 0.9 = 217.8 gives 217 (D9), and 242 * 0.8 = 193.6
  // gives 193 (C1).
  EXPECT_EQ(qd::ScaleLightness(base, 0.9), 0xD9D9D9u);
  EXPECT_EQ(qd::ScaleLightness(base, 0.8), 0xC1C1C1u);
}

TEST(VisualThemeTest, SchemesByThemeFileAndColourName) {
  struct Case {
    const char16_t* file;
    const char16_t* colour;
    int scheme;
  } cases[] = {
      {u"C:\\Windows\\Resources\\Themes\\Luna\\LUNA.MSSTYLES", u"MeTaLLiC", 3},
      {u"luna.msstyles", u"normalcolor", 1},
      {u"x/luna.msstyles", u"HomeStead", 2},
      {u"d:royale.msstyles", u"royale", 4},
      {u"royale.msstyles", u"metallic", 0},
      {u"other.msstyles", u"normalcolor", 0},
  };
  // Only the file name after the last slash, backslash or colon counts, and case is ignored in
  // both names. The colour must belong to that file: "metallic" is scheme 3 with luna but 0 with
  // royale.
  for (const Case& c : cases) EXPECT_EQ(qd::SchemeFromThemeName(c.file, c.colour), c.scheme);
  COLORREF desk = 0, shade = 0;
  ASSERT_TRUE(qd::SchemeColours(3, &desk, &shade));
  EXPECT_EQ(desk, 0xC7AAA7u);
  EXPECT_EQ(shade, 0xB09193u);
  // Scheme 0, the answer for unknown names, has no fixed colours to hand out.
  EXPECT_FALSE(qd::SchemeColours(0, &desk, &shade));
}

TEST(VisualThemeTest, WithoutLibraryTheObjectHasNoModuleAndDerivedColours) {
  // A null library still gives a usable object, which the test owns and deletes at the end.
  qd::CVisualTheme* theme = qd::LoadVisualTheme(nullptr);
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->module, nullptr);
  EXPECT_EQ(theme->RefreshVisualTheme(), 0);
  theme->UpdatePageViewColors();
  // Indexes 5 and 15 are the window and button face colours. Reading them live keeps the check
  // independent of the colours the system has set.
  EXPECT_EQ(theme->desk_colour, qd::ScaleLightness(qd::BlendThemeBase(GetSysColor(5), GetSysColor(15)), 0.9));
  delete theme;
}

TEST(PageViewPaintingTest, ShadowSizesFollowTheZoom) {
  struct Case {
    int zoom, top_left, bottom_right;
  } cases[] = {{33, 1, 2}, {34, 2, 2}, {100, 6, 8}, {10, 1, 1}};
  // The sizes are 6 and 8 pixels scaled by the zoom, cut to whole pixels and at least 1. At 33
  // percent 1.98 gives 1 and 2.64 gives 2; at 34 the first reaches 2.04 and gives 2; at 10 both
  // fall below 1 and are raised to it.
  for (const Case& c : cases) {
    const qd::PageShadowSizes s = qd::GetPageShadowSizes(c.zoom, true);
    EXPECT_EQ(s.top_left, c.top_left) << c.zoom;
    EXPECT_EQ(s.bottom_right, c.bottom_right) << c.zoom;
  }
  EXPECT_EQ(qd::GetPageShadowSizes(100, false).top_left, 0);
}

TEST(PageViewPaintingTest, BoundaryLabelIds) {
  struct Case {
    // Bit 0x2 wins on a section's first page only (181, then 180 on page 2). With 0x80 an even
    // page gives 182 and an odd one 183. Part 1 takes its own bits and ids, each 4 higher than the
    // matching id of part 0.
    uint32_t kinds;
    int page_in_section, page, part, id;
    uint32_t same;
  } cases[] = {
      {0x1, 1, 1, 0, 180, 0x10000},      {0x10000, 2, 2, 0, 180, 0x10000},
      {0x1 | 0x80, 3, 3, 0, 183, 0x100000}, {0x1 | 0x80, 2, 2, 0, 182, 0x100000},
      {0x2 | 0x1, 1, 1, 0, 181, 0x20000},  {0x2 | 0x1, 2, 2, 0, 180, 0x10000},
      {0x4, 1, 1, 1, 184, 0x40000},        {0x4 | 0x8000, 5, 5, 1, 187, 0x200000},
      {0x8 | 0x4, 1, 1, 1, 185, 0x80000},  {0x4, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at 1, a value no row expects, so the last row passes only if the call really writes
    // the 0 when there is no label.
    uint32_t same = 1;
    EXPECT_EQ(qd::GetBoundaryLabelId(c.kinds, c.page_in_section, c.page, c.part, &same), c.id) << c.kinds;
    EXPECT_EQ(same, c.same) << c.kinds;
  }
}

TEST(PageViewPaintingTest, DeskWithoutThemeIgnoresViewColour) {
  qd::CEditorInstance instance{};
  instance.view_colors[0] = 0xFFFFFF;
  instance.view_colors[3] = 0x40000000;
  // White is stored for the desk, yet the derived grey comes back, the same D9D9D9 that white and
  // F0F0F0 give in the classic colours test.
  EXPECT_EQ(qd::GetPageViewColour(&instance, 0), 0xD9D9D9u);
  EXPECT_EQ(qd::GetPageViewColour(&instance, 3), 0xE8BD9Bu);
}

TEST(GlyphOutlineTest, FixedRoundsHalvesAwayFromZero) {
  // The value is the whole part plus fraction / 65536, and the fraction always adds upwards: (2,
  // 0x8000) is 2.5 and becomes 3, while (2, 0x7FFF) is just below the half and becomes 2.
  EXPECT_EQ(qd::RoundFixed(2, 0x8000), 3);
  EXPECT_EQ(qd::RoundFixed(2, 0x7FFF), 2);
  EXPECT_EQ(qd::RoundFixed(-3, 0x8000), -3);  // -2.5
  EXPECT_EQ(qd::RoundFixed(-3, 0x4000), -3);  // -2.75
}

class PageExportMessageTest : public qdtest::EditorTest {};

TEST_F(PageExportMessageTest, NormalViewPageOneIsTheDocumentAndTerminated) {
  HWND window = Create();
  ASSERT_NE(window, nullptr);
  SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Hello page export"));
  qd::PageSvgRequest request{sizeof(qd::PageSvgRequest), qd::kExportBody, 0, 0};
  auto block = reinterpret_cast<HGLOBAL>(SendMessageW(window, QDM_GETPAGESVG, 1, reinterpret_cast<LPARAM>(&request)));
  ASSERT_NE(block, nullptr);
  const SIZE_T size = GlobalSize(block);
  ASSERT_GE(size, 2u);
  // The handle is read directly as a pointer without GlobalLock, which works only for fixed
  // memory, so the export has to return a fixed block.
  const auto* text = static_cast<const WCHAR*>(block);
  EXPECT_EQ(text[size / 2 - 1], 0);
  std::string ascii;
  // Stops one character short to leave out the terminator checked above. Characters beyond ASCII
  // become '?', which does not disturb the search for the tag.
  for (SIZE_T i = 0; i + 1 < size / 2; ++i) ascii += static_cast<char>(text[i] < 0x80 ? text[i] : '?');
  EXPECT_NE(ascii.find("<svg"), std::string::npos);
  GlobalFree(block);
  // A page that does not exist gives no block and, as the TakeError check at the end shows, no
  // error either.
  EXPECT_EQ(SendMessageW(window, QDM_GETPAGESVG, 2, reinterpret_cast<LPARAM>(&request)), 0);
  EXPECT_EQ(SendMessageW(window, QDM_GETPAGESVG, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&request)), 0);
  // Outside page view page 0 is the one page as well.
  block = reinterpret_cast<HGLOBAL>(SendMessageW(window, QDM_GETPAGESVG, 0, reinterpret_cast<LPARAM>(&request)));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), size);
  GlobalFree(block);
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(PageExportMessageTest, RefusedViewMetafileBitsGiveNoHandleAndAnError) {
  HWND window = Create();
  ASSERT_NE(window, nullptr);
  // Unlike a page number out of range, a refused flag bit leaves an error code behind besides
  // returning no handle.
  EXPECT_EQ(SendMessageW(window, QDM_GETVIEWMETAFILE, 0x40, 0), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(0xA246u));
}

}  // namespace
