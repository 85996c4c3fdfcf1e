// The drawing layer: device mapping, the pixel step, brush and pen bookkeeping, polygons,
// focus rectangles, fills and text on the GDI and the SVG road.
#include <gtest/gtest.h>

#include <string>

#include "qdwin/test_gdi.h"
#include "render/draw_primitives.h"
#include "render/pixel_step.h"
#include "render_test_support.h"

namespace {

using qd::kDrawMetafile;
using qd::kDrawPrinter;
using qd::kDrawScreen;
using qd::kDrawSvg;
using rendertest::Canvas;
using rendertest::CountOccurrences;
using rendertest::SvgDocument;

// Checks the drawing layer by what it leaves behind: pixels and object counts on a GDI canvas, or
// the text of an SVG document. The same drawing calls take a target constant that picks the road,
// and an optional device that maps layout coordinates to device ones. Objects selected through the
// layer must be given back through the matching restore call, and fonts are interned before a run
// and released after it. This helper builds a device with one ratio for both axes; a test that
// needs two changes the result.
qd::OutputDevice Device(int32_t numerator, int32_t denominator, POINT layout_origin, POINT device_origin) {
  qd::OutputDevice device{};
  device.marker = qd::kOutputDeviceMarker;
  device.numerator_x = device.numerator_y = numerator;
  device.denominator_x = device.denominator_y = denominator;
  device.layout_origin_x = layout_origin.x;
  device.layout_origin_y = layout_origin.y;
  device.device_origin_x = device_origin.x;
  device.device_origin_y = device_origin.y;
  return device;
}

// Each coordinate loses the layout origin, is scaled by the ratio and gains the device origin.
// Left: (2880 - 1440) * 96 / 1440 + 10 = 106. Top: (1440 - 720) * 96 / 1440 + 20 = 68.
TEST(DeviceMapping, MapsEachAxisWithItsRatioAndOrigins) {
  const qd::OutputDevice device = Device(96, 1440, {1440, 720}, {10, 20});
  RECT rect = {2880, 1440, 4320, 2160};
  qd::MapRectToDevice(device, rect, &rect);  // in place
  EXPECT_EQ(rect.left, 106);
  EXPECT_EQ(rect.top, 68);
  EXPECT_EQ(rect.right, 202);
  EXPECT_EQ(rect.bottom, 116);
  // A width is only scaled; adding an origin would give a wrong length.
  EXPECT_EQ(qd::MapWidthToDevice(&device, 1440), 96);

  qd::OutputDevice skewed = device;
  skewed.numerator_y = 192;  // the vertical axis has its own ratio
  const RECT mapped = qd::MapRectToDevice(&skewed, RECT{2880, 1440, 4320, 2160});
  EXPECT_EQ(mapped.left, 106);
  // The layout top is 720 below its origin, and 720 * 192 / 1440 = 96, so the result is 116, while
  // left keeps the horizontal ratio.
  EXPECT_EQ(mapped.top, 20 + 192 - 96);
  // Without a device the rectangle comes back unchanged.
  EXPECT_EQ(qd::MapRectToDevice(nullptr, RECT{1, 2, 3, 4}).bottom, 4);
}

TEST(PixelStep, FollowsResolutionAndZoom) {
  struct Case {
    int32_t dpi, zoom, step;
  };
  // The step is the number of twips in one screen pixel, 1440 * 100 / (dpi * zoom). At 96 dpi and
  // 200 % that is 7.5, rounded to 8; at zoom 10000 it is 0.15, held at the minimum of 1. Zero dpi
  // also gives 1 instead of a division by zero.
  for (Case c : {Case{96, 100, 15}, Case{96, 200, 8}, Case{120, 100, 12}, Case{96, 10000, 1}, Case{96, 10001, 1},
                 Case{96, 10, 150}, Case{0, 100, 1}}) {
    EXPECT_EQ(qd::PixelStep(c.dpi, c.zoom), c.step) << c.dpi << " dpi, zoom " << c.zoom;
  }
  struct Snap {
    int32_t value, snapped;
  };
  // Results are multiples of the step and never 0: 37 becomes 30, while 10 grows to a whole step.
  // The sign is kept, so -10 gives -15, and 0 counts as positive.
  for (Snap s : {Snap{37, 30}, Snap{10, 15}, Snap{-10, -15}, Snap{0, 15}, Snap{15, 15}, Snap{16, 15},
                 Snap{-37, -30}}) {
    EXPECT_EQ(qd::SnapToStep(s.value, 15), s.snapped) << s.value;
  }
}

TEST(DrawingLayer, PenAndBrushRestoreLeavesNoObjectBehind) {
  Canvas canvas(40, 40);
  // Counted before anything is selected, so the same numbers after the restore prove that the
  // created pen and brush were deleted.
  const UINT pens = QdTestCountGdiObjects(OBJ_PEN);
  const UINT brushes = QdTestCountGdiObjects(OBJ_BRUSH);
  HGDIOBJ original_pen = GetCurrentObject(canvas.dc(), OBJ_PEN);
  // The call returns the pen that was selected before; it must be kept for Draw_RestorePen.
  HPEN previous_pen = qd::Draw_SelectPen(canvas.dc(), 0x0000FF, 30, kDrawScreen);
  HBRUSH previous_brush = qd::Draw_SelectBrush(canvas.dc(), 0x00FF00, kDrawScreen);
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_PEN), pens + 1);
  LOGPEN pen{};
  ASSERT_NE(GetObjectW(GetCurrentObject(canvas.dc(), OBJ_PEN), sizeof pen, &pen), 0);
  EXPECT_EQ(pen.lopnWidth.x, 0) << "GDI pens are one device pixel whatever the width";
  qd::Draw_Line(canvas.dc(), 0, 5, 30, 5, kDrawScreen);
  qd::Draw_RestoreBrush(canvas.dc(), previous_brush, kDrawScreen);
  qd::Draw_RestorePen(canvas.dc(), previous_pen, kDrawScreen);
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_PEN), pens);
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_BRUSH), brushes);
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), original_pen);
  EXPECT_EQ(canvas.Pixel(10, 5), 0x0000FFu);
  EXPECT_EQ(canvas.Pixel(10, 6), 0xFFFFFFu) << "one pixel wide";
}

TEST(DrawingLayer, SvgPenUsesTheWidthAndRestoreClearsTheStroke) {
  SvgDocument doc;
  // SVG has no GDI object to hand back, so the previous pen is null, and null is what the restore
  // gets.
  EXPECT_EQ(qd::Draw_SelectPen(doc.get(), 0x0000FF, 30, kDrawSvg), nullptr);
  qd::Draw_Line(doc.get(), 0, 0, 100, 0, kDrawSvg);
  qd::Draw_RestorePen(doc.get(), nullptr, kDrawSvg);
  (void)qd::Draw_PatRect(doc.get(), nullptr, 0, 50, 100, 50, kDrawSvg);
  const std::string svg = doc.Text();
  // COLORREF holds red in its low byte, so 0x0000FF is written as #ff0000.
  EXPECT_NE(svg.find("stroke=\"#ff0000\" stroke-width=\"30\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("stroke=\"none\""), std::string::npos) << "the rectangle after the restore: " << svg;
}

TEST(DrawingLayer, PolygonsStopAtTheFirstFailure) {
  Canvas canvas(60, 20);
  HBRUSH previous = qd::Draw_SelectBrush(canvas.dc(), 0x000000, kDrawScreen);
  // With a count of zero the null arrays must not be read.
  EXPECT_TRUE(qd::Draw_Polygons(canvas.dc(), nullptr, nullptr, nullptr, 0, kDrawScreen)) << "none: success";
  const POINT points[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10},  // a square
                          {15, 0},                              // one point: Polygon fails
                          {40, 0}, {50, 0}, {50, 10}, {40, 10}};
  // The polygons lie one after another in a single array, so these counts start them at points 0,
  // 4 and 5.
  const int counts[] = {4, 1, 4};
  EXPECT_FALSE(qd::Draw_Polygons(canvas.dc(), nullptr, points, counts, 3, kDrawScreen));
  qd::Draw_RestoreBrush(canvas.dc(), previous, kDrawScreen);
  // A false result does not mean that nothing was drawn: what came before the failure stays on the
  // canvas.
  EXPECT_EQ(canvas.Pixel(5, 5), 0x000000u) << "the first polygon is drawn";
  EXPECT_EQ(canvas.Pixel(45, 5), 0xFFFFFFu) << "the one after the failure is not";

  const qd::OutputDevice identity = Device(1, 1, {0, 0}, {0, 0});
  // The mapped road must report the same failure, even with a mapping that changes no point.
  EXPECT_FALSE(qd::Draw_Polygons(canvas.dc(), &identity, points, counts, 3, kDrawScreen));
}

// Every primitive once, on a canvas or into a document.
void DrawScene(qd::OutputContext context, const qd::OutputDevice* device, uint32_t target) {
  // The pen and brush stay selected through the whole scene and are restored at its end, so the
  // caller's context comes back as it was.
  HBRUSH brush = qd::Draw_SelectBrush(context, 0x336699, target);
  HPEN pen = qd::Draw_SelectPen(context, 0x112233, 1, target);
  (void)qd::Draw_PatRect(context, device, 2, 2, 10, 6, target);
  qd::Draw_FillRect(context, device, 0x00AA00, RECT{14, 2, 24, 8}, target);
  qd::Draw_SolidBox(context, device, 26, 2, 6, 6, true, 0x0000FF, target);
  qd::Draw_Frame(context, device, 0xAA0000, RECT{2, 12, 22, 24}, 2, target);
  (void)qd::Draw_AlphaRect(context, device, RECT{24, 12, 34, 24}, 0x0000FF, 128, target);
  const POINT triangle[] = {{40, 2}, {50, 2}, {45, 10}};
  (void)qd::Draw_Polygon(context, device, triangle, 3, target);
  (void)qd::Draw_RoundRect(context, device, RECT{40, 14, 56, 26}, 4, 4, 15, target);
  qd::Draw_ScaledLine(context, device, 2, 30, 50, 30, target);
  qd::Draw_FocusRect(context, device, RECT{2, 34, 20, 44}, 1, target);
  (void)qd::Draw_BeginClip(context, device, 30, 34, 40, 44, target);
  // Larger than the clip on each side, x 25 to 45 against 30 to 40, so a clip that does not work
  // shows as extra black.
  qd::Draw_FillRect(context, device, 0x000000, RECT{25, 32, 45, 46}, target);
  (void)qd::Draw_EndClip(context, target);
  qd::Draw_RestorePen(context, pen, target);
  qd::Draw_RestoreBrush(context, brush, target);
}

TEST(DrawingLayer, IdentityDeviceDrawsAsWithoutOne) {
  // A ratio of 1 and equal origins cancel out, (v - 300) * 1440 / 1440 + 300 = v, yet the mapping
  // code still runs.
  const qd::OutputDevice identity = Device(1440, 1440, {300, 200}, {300, 200});
  Canvas plain(60, 50), mapped(60, 50);
  DrawScene(plain.dc(), nullptr, kDrawScreen);
  DrawScene(mapped.dc(), &identity, kDrawScreen);
  EXPECT_EQ(plain.Pixels(), mapped.Pixels());
  EXPECT_GT(plain.CountColour(0x000000), 0) << "the clipped fill shows inside its clip";
  // The point (27, 40) lies inside the fill but left of the clip, which starts at x = 30.
  EXPECT_EQ(plain.Pixel(27, 40), 0xFFFFFFu) << "and not outside it";

  SvgDocument plain_svg, mapped_svg;
  DrawScene(plain_svg.get(), nullptr, kDrawSvg);
  DrawScene(mapped_svg.get(), &identity, kDrawSvg);
  EXPECT_EQ(plain_svg.Text(), mapped_svg.Text());
}

TEST(DrawingLayer, MappedFillLandsOnTheDevicePixels) {
  // Twips at 96 dpi, layout (1440, 720) on the device's (10, 20).
  const qd::OutputDevice device = Device(96, 1440, {1440, 720}, {10, 20});
  Canvas canvas(40, 40);
  // Left maps to 10 and right to (1590 - 1440) * 96 / 1440 + 10 = 20; top and bottom map to 20 and
  // 30.
  qd::Draw_FillRect(canvas.dc(), &device, 0x000000, RECT{1440, 720, 1590, 870}, kDrawPrinter);
  EXPECT_EQ(canvas.CountColour(0x000000), 100) << "150 twips are 10 pixels each way";
  EXPECT_EQ(canvas.Pixel(10, 20), 0x000000u);
  EXPECT_EQ(canvas.Pixel(19, 29), 0x000000u);
  // Right and bottom are exclusive, so the last filled pixel is (19, 29).
  EXPECT_EQ(canvas.Pixel(20, 30), 0xFFFFFFu);
}

TEST(DrawingLayer, SolidBoxResolvesGreyAndAutomatic) {
  Canvas canvas(20, 10);
  // With the flag true the passed red is ignored in favour of the grey.
  qd::Draw_SolidBox(canvas.dc(), nullptr, 0, 0, 10, 10, true, 0x0000FF, kDrawScreen);
  // With the flag false the colour counts, but this value is resolved to the system's window text
  // colour.
  qd::Draw_SolidBox(canvas.dc(), nullptr, 10, 0, 10, 10, false, 0x40000000, kDrawScreen);
  EXPECT_EQ(canvas.Pixel(5, 5), qd::kGreyBoxColour);
  EXPECT_EQ(canvas.Pixel(15, 5), GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF);
}

TEST(DrawingLayer, FrameIsFourBarsInsideTheRectangle) {
  Canvas canvas(30, 30);
  qd::Draw_Frame(canvas.dc(), nullptr, 0x000000, RECT{5, 5, 25, 25}, 3, kDrawMetafile);
  // The outer square less the hole: 400 - 196 = 204. The hole is 20 - 2 * 3 = 14 wide, since the
  // bars grow inwards.
  EXPECT_EQ(canvas.CountColour(0x000000), 20 * 20 - 14 * 14);
  EXPECT_EQ(canvas.Pixel(15, 15), 0xFFFFFFu);
}

TEST(DrawingLayer, SvgFocusRectangleDotsAlongTheSides) {
  struct Case {
    RECT rect;
    int dot;
    int squares;
  };
  // 10 x 10 with dot 1: 5 on top, 5 at the bottom, left and right at y = 2, 4, 6, 8 each.
  // At most three dots high: only the top and bottom rows. Narrower than two dots: one each.
  for (Case c : {Case{{0, 0, 10, 10}, 1, 5 + 5 + 4 + 4}, Case{{0, 0, 10, 3}, 1, 5 + 5},
                 Case{{0, 0, 3, 30}, 2, 1 + 1 + 6 + 6}}) {
    SvgDocument doc;
    qd::Draw_FocusRect(doc.get(), nullptr, c.rect, c.dot, kDrawSvg);
    const std::string svg = doc.Text();
    // Each dot is an element with its own fill, so counting the fill counts the dots.
    EXPECT_EQ(CountOccurrences(svg, "fill=\"#7f7f7f\""), c.squares) << svg;
  }
}

TEST(DrawingLayer, SvgEdgeIsTheSameFrameForEveryKind) {
  std::string first;
  for (UINT kind : {0x1u, 0x5u, 0xAu}) {
    SvgDocument doc;
    EXPECT_TRUE(qd::Draw_Edge(doc.get(), RECT{0, 0, 50, 40}, kind, 0xF, kDrawSvg));
    const std::string svg = doc.Text();
    EXPECT_EQ(CountOccurrences(svg, "<rect"), 4) << svg;
    // The first kind becomes the reference that the later ones are compared with.
    if (first.empty()) first = svg;
    EXPECT_EQ(svg, first);
  }
}

TEST(DrawingLayer, SvgAlphaRectCarriesItsOpacity) {
  SvgDocument doc;
  EXPECT_TRUE(qd::Draw_AlphaRect(doc.get(), nullptr, RECT{0, 0, 100, 100}, 0x0000FF, 51, kDrawSvg));
  const std::string svg = doc.Text();
  // An alpha of 51 out of 255 is an opacity of 0.2.
  EXPECT_NE(svg.find("fill=\"#ff0000\" fill-opacity=\"0.2\""), std::string::npos) << svg;
}

class DrawText : public ::testing::Test {
 protected:
  rendertest::FontTableScope fonts_;
  // Returns an interned font id, which the calling test must give back with ReleaseFont.
  int16_t Font(LONG height, LONG weight) {
    return qd::InternFont(rendertest::Face(u"Arial", height, weight), 100, 100);
  }
  // Each call writes into a new document, so a search in the result cannot hit an earlier run.
  // Fields not set here stay zero.
  std::string SvgOf(int16_t font, uint16_t percent) {
    SvgDocument doc;
    qd::TextRun run{};
    run.text = u"Ab";
    run.count = 2;
    run.font_id = font;
    run.size_percent = percent;
    run.alignment = TA_BASELINE;
    EXPECT_TRUE(qd::Draw_TextRun(doc.get(), nullptr, run, kDrawSvg));
    return doc.Text();
  }
};

TEST_F(DrawText, SvgBoldOnlyAtWeight700) {
  struct Case {
    LONG weight;
    bool bold;
  };
  // Only exactly 700 counts as bold; 800 does not, so the check must not be turned into a
  // threshold.
  for (Case c : {Case{600, false}, Case{700, true}, Case{800, false}}) {
    const int16_t font = Font(-200, c.weight);
    EXPECT_EQ(SvgOf(font, 100).find("font-weight=\"bold\"") != std::string::npos, c.bold) << c.weight;
    qd::ReleaseFont(font, false);
  }
}

// A size percentage scales the font only from 1 to 99, on the SVG road as on GDI.
TEST_F(DrawText, SizePercentageScalesAlikeOnEveryTarget) {
  const int16_t font = Font(-200, 400);
  EXPECT_NE(SvgOf(font, 100).find("font-size=\"200\""), std::string::npos);
  EXPECT_NE(SvgOf(font, 150).find("font-size=\"200\""), std::string::npos);
  // 200 * 60 / 100 = 120, whereas 150 lies outside the scaling range and leaves 200.
  EXPECT_NE(SvgOf(font, 60).find("font-size=\"120\""), std::string::npos);

  // GDI: 150 % paints exactly what 100 % paints; 60 % paints less ink.
  auto ink = [&](uint16_t percent) {
    Canvas canvas(120, 60);
    qd::TextRun run{};
    run.text = u"HH";
    run.count = 2;
    run.font_id = qd::InternFont(rendertest::Face(u"Arial", -40, 400), 100, 100);
    run.size_percent = percent;
    run.x = 5;
    run.y = 45;
    run.alignment = TA_BASELINE;
    EXPECT_TRUE(qd::Draw_TextRun(canvas.dc(), nullptr, run, kDrawScreen));
    qd::ReleaseFont(run.font_id, false);
    // Ink is whatever is not pure white, so smoothed glyph edges count too.
    return 120 * 60 - canvas.CountColour(0xFFFFFF);
  };
  const int full = ink(100);
  EXPECT_GT(full, 0);
  EXPECT_EQ(ink(150), full);
  EXPECT_LT(ink(60), full);
  qd::ReleaseFont(font, false);
}

TEST_F(DrawText, GdiRestoresTheDcAndDeletesTheScaledFont) {
  Canvas canvas(100, 50);
  const int16_t font = Font(-30, 400);
  // The colour, alignment and font are noted before the call, because the run below sets different
  // ones and must put these back.
  SetTextColor(canvas.dc(), 0x123456);
  SetTextAlign(canvas.dc(), TA_TOP);
  HGDIOBJ original_font = GetCurrentObject(canvas.dc(), OBJ_FONT);
  // Counted after the font is interned, so a higher number later means that a font made for the
  // run was left behind.
  const UINT fonts = QdTestCountGdiObjects(OBJ_FONT);
  const qd::OutputDevice device = Device(2, 1, {0, 0}, {0, 0});
  const int32_t advances[] = {20, 20, 20};
  qd::TextRun run{};
  run.text = u"abc";
  run.count = 3;
  run.advances = advances;
  run.font_id = font;
  // A size below 100 makes the call need a scaled font, the one whose deletion is checked.
  run.size_percent = 50;
  run.y = 20;
  run.colour = 0x0000FF;
  run.alignment = TA_BASELINE;
  EXPECT_TRUE(qd::Draw_TextRun(canvas.dc(), &device, run, kDrawScreen));
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_FONT), fonts);
  EXPECT_EQ(GetTextColor(canvas.dc()), 0x123456u);
  EXPECT_EQ(GetTextAlign(canvas.dc()), static_cast<UINT>(TA_TOP));
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), original_font);
  EXPECT_GT(canvas.CountColour(0x0000FF) + (100 * 50 - canvas.CountColour(0xFFFFFF)), 0);
  qd::ReleaseFont(font, false);
}

TEST(DrawingLayer, DeviceToLogicalFollowsTheMapping) {
  Canvas canvas(10, 10);
  // The mode comes first: under the default MM_TEXT the extents set next would be ignored.
  SetMapMode(canvas.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(canvas.dc(), 1440, 1440, nullptr);
  SetViewportExtEx(canvas.dc(), 96, 96, nullptr);
  // The extents make one pixel 1440 / 96 = 15 logical units, so 96 pixels give 1440 and 48 give
  // 720.
  EXPECT_EQ(qd::DeviceToLogicalWidth(canvas.dc(), 96), 1440);
  EXPECT_EQ(qd::DeviceToLogicalHeight(canvas.dc(), 48), 720);
}

}  // namespace
