// Metrics and measuring: widths against raw HarfBuzz advances under the documented rounding
// rule, text metrics identities, bitmap size snapping, fit counts and outline metrics.
#include <hb.h>

#include <cstring>
#include <vector>

#include "tests/platform/text_fixture.h"

namespace {

// Checks the numbers the text layer reports for a selected font: widths, heights, fit counts,
// glyph outlines, outline metrics and glyph indices. Each test selects a font into the fixture's
// DC and then queries it, so the mapping mode and the font in force decide the units of the
// answers. HarfBuzzWidth gives an independent expected width straight from a font file. Other
// tests hold one call against another, such as character widths against extents, or against fixed
// values. In the twips mapping 1440 logical units span one inch, so one pixel at 96 dpi is 15
// units.
constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Sum over the characters of round(advance * ppem / upem), the rule the layer documents.
int HarfBuzzWidth(const char* path, const char16_t* text, int ppem) {
  // Blob, face, font and buffer are each created here and destroyed below. No scale is set on the
  // font, so HarfBuzz gives advances in font units, upem to the em.
  hb_blob_t* blob = hb_blob_create_from_file(path);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  const int upem = static_cast<int>(hb_face_get_upem(face));
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text), -1, 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  // Kerning is turned off from position 0 to the end of the text, because the expected width is a
  // sum of plain advances.
  const hb_feature_t no_kerning{HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u};
  hb_shape(font, buffer, &no_kerning, 1);
  unsigned n = 0;
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
  int width = 0;
  // Adding half the divisor rounds to nearest in integers, and each glyph is rounded before it is
  // added. With upem 2048 and ppem 16, an advance of 1139 gives (36448 + 2048) / 4096 = 9, where
  // the exact value is 8.9.
  for (unsigned i = 0; i < n; ++i) width += (pos[i].x_advance * ppem * 2 + upem) / (2 * upem);
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return width;
}

using TextMetricsTest = TextDcTest;

TEST_F(TextMetricsTest, HelloInArialAt12PointsMatchesRoundedHarfBuzzAdvances) {
  // The ppem is 240 twips turned into pixels: 240 * 96 / 1440 = 16 and 240 * 600 / 1440 = 100.
  struct Case {
    int dpi;
    int ppem;
  } const cases[] = {{96, 16}, {600, 100}};
  for (const Case& c : cases) {
    // The mapping is set afresh on each pass, because the end of the loop body leaves the DC in
    // MM_TEXT.
    SetTwips(c.dpi);
    Select(Font(u"Arial", -240));  // 12 points in twips
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"Hello", 5, &size));
    const int device = HarfBuzzWidth(kLiberationSans, u"Hello", c.ppem);
    // The device width is converted back to twips, rounded to nearest. At 600 dpi a pixel is 2.4
    // units, so 227 pixels are 544.8 and become 545.
    EXPECT_EQ(size.cx, (device * 1440 * 2 + c.dpi) / (2 * c.dpi)) << c.dpi << " dpi";
    // In device units the width is the sum itself.
    SetMapMode(dc_, MM_TEXT);
    Select(Font(u"Arial", -c.ppem));
    ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"Hello", 5, &size));
    EXPECT_EQ(size.cx, device);
  }
}

TEST_F(TextMetricsTest, AscentPlusDescentIsHeightInEveryMapping) {
  const char16_t* faces[] = {u"Arial", u"Times New Roman", u"Courier New", u"Symbol", u"Tahoma", u"Terminal"};
  // The list mixes character heights (negative), a cell height (positive) and 0, which asks for
  // the default. Some do not land on whole pixels: 173 twips at 96 dpi are 11.5. The sum must hold
  // after rounding there too.
  const int heights[] = {-240, -200, -173, 300, 0};
  const int resolutions[] = {96, 120, 600};
  for (const char16_t* face : faces) {
    for (int height : heights) {
      for (int dpi : resolutions) {
        SetTwips(dpi);
        Select(Font(face, height));
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_GE(tm.tmInternalLeading, 0);
        EXPECT_GT(tm.tmAveCharWidth, 0);
      }
    }
  }
}

TEST_F(TextMetricsTest, CharacterAndCellHeightsGiveTheSizeAskedFor) {
  Select(Font(u"Arial", -16));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
  // A negative lfHeight sets the character height, which is the cell without its internal leading.
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16);
  EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set means variable pitch
  Select(Font(u"Arial", tm.tmHeight));                   // a positive height is the cell
  TEXTMETRICW cell{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &cell));
  EXPECT_EQ(cell.tmHeight, tm.tmHeight);
  Select(Font(u"Courier New", -16));
  ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  // The upper four bits hold the family and the lower four the pitch flags, so the mask leaves
  // only the family.
  EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_MODERN);
}

// A request between two sizes takes the smaller one, as 15 gives 14 and 31 gives 28. Below the
// smallest size it goes up to 12, and above the largest it stops at 32.
TEST_F(TextMetricsTest, BitmapFaceSnapsToItsSizes) {
  struct Case {
    int asked;
    int got;
  } const cases[] = {{-12, 12}, {-13, 12}, {-15, 14}, {-31, 28}, {-100, 32}, {-5, 12}};
  for (const Case& c : cases) {
    Select(Font(u"Terminal", c.asked));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, c.got) << c.asked;
    EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
  }
  // Terminal is still selected from the last pass of the loop, and the call must answer 0 for it.
  OUTLINETEXTMETRICW otm{};
  EXPECT_EQ(GetOutlineTextMetricsW(dc_, sizeof(otm), &otm), 0u);  // not an outline font
}

TEST_F(TextMetricsTest, ExtentsFitCountsAndPartialExtents) {
  SetTwips(96);
  Select(Font(u"Arial", -240));
  const char16_t text[] = u"Hello world";
  int extents[11] = {};
  int fit = -1;
  SIZE size{};
  // The largest int serves as no limit, so all 11 characters fit and the last cumulative extent
  // equals the full width.
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text, 11, 0x7FFFFFFF, &fit, extents, &size));
  EXPECT_EQ(fit, 11);
  EXPECT_EQ(extents[10], size.cx);
  for (int i = 1; i < 11; ++i) EXPECT_GE(extents[i], extents[i - 1]);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
  EXPECT_EQ(size.cy, tm.tmHeight);
  // Each cumulative extent is a multiple of 15 twips: one pixel at 96 dpi.
  for (int e : extents) EXPECT_EQ(e % 15, 0);
  // The fit is the number of leading characters whose cumulative extent does not exceed the limit.
  // A limit of exactly extents[2] admits three, and one unit less admits two. The loop passes null
  // for the extents, so the array that the limits came from is left alone.
  struct Case {
    int max_extent;
    int fit;
  } const cases[] = {{extents[2], 3}, {extents[2] - 1, 2}, {0, 0}, {extents[0] - 1, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(GetTextExtentExPointW(dc_, text, 11, c.max_extent, &fit, nullptr, &size));
    EXPECT_EQ(fit, c.fit) << c.max_extent;
  }
  // A count of 0 succeeds with width and fit 0, whereas null text with a count of 3 must fail.
  ASSERT_TRUE(GetTextExtentExPointW(dc_, text, 0, 100, &fit, nullptr, &size));
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(fit, 0);
  EXPECT_FALSE(GetTextExtentExPointW(dc_, nullptr, 3, 100, &fit, nullptr, &size));
  // Character extra widens every character.
  SIZE plain{}, wide{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, text, 11, &plain));
  // The 15 units are one whole pixel at 96 dpi, so no rounding blurs the sum. The extra follows
  // the last character too, which makes 11 * 15 = 165.
  SetTextCharacterExtra(dc_, 15);
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, text, 11, &wide));
  SetTextCharacterExtra(dc_, 0);
  EXPECT_EQ(wide.cx, plain.cx + 11 * 15);
}

TEST_F(TextMetricsTest, CharWidthsAgreeWithExtentsAndGlyphMetrics) {
  Select(Font(u"Times New Roman", -37));
  INT widths[3] = {};
  ASSERT_TRUE(GetCharWidth32W(dc_, 'A', 'C', widths));
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"ABC", 3, &size));
  EXPECT_EQ(widths[0] + widths[1] + widths[2], size.cx);
  ABC abc[1] = {};
  ASSERT_TRUE(GetCharABCWidthsW(dc_, 'A', 'A', abc));
  // The three parts add up to the advance. The B part is unsigned, so it is cast to keep the sum
  // signed when A or C is negative.
  EXPECT_EQ(abc[0].abcA + static_cast<int>(abc[0].abcB) + abc[0].abcC, widths[0]);
  // A FIXED lists its fraction before its whole part, so {0, 1} is 1.0 and the matrix leaves the
  // glyph unchanged.
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS gm{};
  ASSERT_NE(GetGlyphOutlineW(dc_, 'A', GGO_METRICS, &gm, 0, nullptr, &identity), GDI_ERROR);
  EXPECT_EQ(gm.gmCellIncX, widths[0]);
  EXPECT_GT(gm.gmBlackBoxX, 0u);
  EXPECT_GT(gm.gmptGlyphOrigin.y, 0);
  EXPECT_EQ(GetGlyphOutlineW(dc_, 'A', GGO_METRICS, &gm, 0, nullptr, nullptr), GDI_ERROR);
}

TEST_F(TextMetricsTest, BezierOutlinesAreWellFormedRecords) {
  Select(Font(u"Arial", -100));
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  for (UINT format : {static_cast<UINT>(GGO_BEZIER), static_cast<UINT>(GGO_NATIVE)}) {
    GLYPHMETRICS gm{};
    // The call with a null buffer returns the byte count needed. The same request then fills a
    // buffer of that size, and one byte less must give GDI_ERROR.
    const DWORD size = GetGlyphOutlineW(dc_, 'O', format, &gm, 0, nullptr, &identity);
    ASSERT_NE(size, GDI_ERROR);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> buffer(size);
    EXPECT_EQ(GetGlyphOutlineW(dc_, 'O', format, &gm, size, buffer.data(), &identity), size);
    EXPECT_EQ(GetGlyphOutlineW(dc_, 'O', format, &gm, size - 1, buffer.data(), &identity), GDI_ERROR);
    int contours = 0;
    // Each contour is a header followed by curve records, and header.cb covers both. The check
    // that cb exceeds the header also guarantees that the walk moves on. Headers are copied out
    // with memcpy, so the byte buffer is never read through a pointer of another type.
    for (size_t at = 0; at < size;) {
      TTPOLYGONHEADER header;
      std::memcpy(&header, buffer.data() + at, sizeof(header));
      ASSERT_EQ(header.dwType, static_cast<DWORD>(TT_POLYGON_TYPE));
      ASSERT_GT(header.cb, sizeof(header));
      for (size_t c = at + sizeof(header); c < at + header.cb;) {
        WORD type = 0, points = 0;
        std::memcpy(&type, buffer.data() + c, 2);
        std::memcpy(&points, buffer.data() + c + 2, 2);
        const WORD expected_curve = format == GGO_BEZIER ? TT_PRIM_CSPLINE : TT_PRIM_QSPLINE;
        EXPECT_TRUE(type == TT_PRIM_LINE || type == expected_curve) << type;
        if (type == TT_PRIM_CSPLINE) {
          // A cubic piece takes two control points and an end point; the start is the last point
          // before it.
          EXPECT_EQ(points % 3, 0);
        }
        // A record is two WORDs and then its points of 8 bytes each, so three points take 4 + 24 =
        // 28 bytes.
        c += 4 + points * sizeof(POINTFX);
      }
      at += header.cb;
      ++contours;
    }
    EXPECT_EQ(contours, 2);  // the outside and the counter of an O
  }
  GLYPHMETRICS gm{};
  // A blank has no outline, so 0 bytes is a success here and differs from GDI_ERROR. The black box
  // is still reported as one unit wide.
  EXPECT_EQ(GetGlyphOutlineW(dc_, ' ', GGO_BEZIER, &gm, 0, nullptr, &identity), 0u);
  EXPECT_EQ(gm.gmBlackBoxX, 1u);
}

TEST_F(TextMetricsTest, OutlineMetricsComeFromTheFaceTables) {
  SetTwips(96);
  Select(Font(u"Arial", -240));
  // The full size exceeds the structure because the name strings are stored behind it.
  const UINT size = GetOutlineTextMetricsW(dc_, 0, nullptr);
  ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW));
  std::vector<uint8_t> buffer(size);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
  ASSERT_EQ(GetOutlineTextMetricsW(dc_, size, otm), size);
  EXPECT_EQ(otm->otmSize, size);
  EXPECT_EQ(otm->otmEMSquare, 2048u);
  EXPECT_EQ(otm->otmfsType, 0u);
  EXPECT_GT(otm->otmAscent, 0);
  // Here the descent is measured from the baseline and negative, while tmDescent in the embedded
  // TEXTMETRICW counts as a positive part of the height.
  EXPECT_LT(otm->otmDescent, 0);
  EXPECT_LT(otm->otmsUnderscorePosition, 0);
  EXPECT_GT(otm->otmsUnderscoreSize, 0);
  EXPECT_GT(otm->otmsStrikeoutPosition, 0);
  EXPECT_GT(otm->otmsStrikeoutSize, 0u);
  EXPECT_GT(otm->otmsXHeight, 0u);
  EXPECT_LT(otm->otmsXHeight, otm->otmsCapEmHeight);
  EXPECT_GT(otm->otmptSuperscriptOffset.y, 0);
  EXPECT_EQ(otm->otmTextMetrics.tmAscent + otm->otmTextMetrics.tmDescent, otm->otmTextMetrics.tmHeight);
  // The name field holds a byte offset from the start of the structure, not an address, so it is
  // added to the start of the buffer.
  const auto* family = reinterpret_cast<const char16_t*>(buffer.data() + reinterpret_cast<uintptr_t>(otm->otmpFamilyName));
  EXPECT_EQ(std::u16string(family), u"Arial");
  // A buffer of the fixed part only still gets the fixed part.
  OUTLINETEXTMETRICW fixed{};
  EXPECT_EQ(GetOutlineTextMetricsW(dc_, sizeof(fixed), &fixed), sizeof(fixed));
  EXPECT_EQ(fixed.otmsUnderscorePosition, otm->otmsUnderscorePosition);
}

TEST_F(TextMetricsTest, SymbolFaceMapsItsCodesAndSynthesisesBold) {
  Select(Font(u"Symbol", -160, FW_BOLD, SYMBOL_CHARSET));
  EXPECT_EQ(Face(), u"Symbol");
  EXPECT_EQ(GetTextCharset(dc_), SYMBOL_CHARSET);
  INT arrows[3] = {};
  ASSERT_TRUE(GetCharWidth32W(dc_, 172, 174, arrows));  // arrowleft, arrowup, arrowright
  EXPECT_GT(arrows[0], 0);
  EXPECT_EQ(arrows[0], arrows[2]);
  INT private_use[1] = {};
  // 0xF0AE is 0xF000 plus 174, the private-use form of the same symbol code, so its width must
  // match the third arrow.
  ASSERT_TRUE(GetCharWidth32W(dc_, 0xF0AE, 0xF0AE, private_use));
  EXPECT_EQ(private_use[0], arrows[2]);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
}

}  // namespace

namespace {

using GlyphIndicesTest = TextDcTest;

TEST_F(GlyphIndicesTest, CharactersTheFaceLacksAreMarked) {
  Select(Font(u"Arial", -200));
  const WCHAR text[] = {u'A', 0xE000, 0x2610};
  WORD glyphs[3] = {};
  ASSERT_EQ(3u, GetGlyphIndicesW(dc_, text, 3, glyphs, GGI_MARK_NONEXISTING_GLYPHS));
  // Glyph 0 stands for a missing character and 0xFFFF is the mark that the flag asks for. A real
  // glyph must be neither.
  EXPECT_NE(0xFFFF, glyphs[0]);
  EXPECT_NE(0, glyphs[0]);
  EXPECT_EQ(0xFFFF, glyphs[1]);  // private use: no face of the catalogue has it
  // Without the flag the same missing character gives 0 instead of the mark.
  ASSERT_EQ(3u, GetGlyphIndicesW(dc_, text, 3, glyphs, 0));
  EXPECT_EQ(0, glyphs[1]);
  Select(Font(u"DejaVu Sans", -200));
  // Only the third character is passed, so its result lands in glyphs[0] and replaces the index of
  // A.
  ASSERT_EQ(1u, GetGlyphIndicesW(dc_, text + 2, 1, glyphs, GGI_MARK_NONEXISTING_GLYPHS));
  EXPECT_NE(0xFFFF, glyphs[0]);  // the ballot box
}

}  // namespace
