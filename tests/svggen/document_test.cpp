// Documents: the two-call protocol of SVG_Close, the view box, and every call refusing a
// handle that is not a live document.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "svg_test_support.h"

namespace svgtest {
namespace {

TEST(SvgDocument, CloseReportsTheLengthThenFillsTheBuffer) {
  Document doc;
  ASSERT_NE(doc.get(), nullptr);
  RECT box = Rect(100, 100, 200, 200);
  ASSERT_TRUE(SVG_DrawRectangle(doc, &box));
  INT length = SVG_Close(doc, nullptr, 0);
  ASSERT_GT(length, 0);
  EXPECT_EQ(SVG_Close(doc, nullptr, 0), length) << "asking again gives the same length";

  std::vector<WCHAR> small(static_cast<size_t>(length) - 1, 0);
  EXPECT_EQ(SVG_Close(doc, small.data(), length - 1), length);
  EXPECT_EQ(std::count(small.begin(), small.end(), 0), length - 1) << "a short buffer gets nothing";

  std::vector<WCHAR> exact(static_cast<size_t>(length), 0);
  ASSERT_EQ(SVG_Close(doc, exact.data(), length), length);
  std::u16string text(exact.begin(), exact.end());
  EXPECT_EQ(text.find(u'\0'), std::u16string::npos);
  EXPECT_EQ(text.rfind(u"<?xml", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 7), u"</svg>\n");

  std::vector<WCHAR> roomy(static_cast<size_t>(length) + 1, 0x7777);
  ASSERT_EQ(SVG_Close(doc, roomy.data(), length + 1), length);
  EXPECT_EQ(roomy[static_cast<size_t>(length)], 0) << "a buffer with room gets a terminator";
  EXPECT_TRUE(Parsed(text).Ok());
}

TEST(SvgDocument, ViewBoxIsTheCreatedRectangleInTwips) {
  Document doc(Rect(0, 0, 12240, 15840));
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  EXPECT_EQ(svg.Value("/s:svg/@viewBox"), "0 0 12240 15840");
  EXPECT_EQ(svg.Value("/s:svg/@width"), "612pt");
  EXPECT_EQ(svg.Value("/s:svg/@height"), "792pt");
  EXPECT_EQ(svg.Value("/s:svg/@version"), "1.1");

  Document shifted(Rect(-300, 50, 1140, 770));
  Parsed other(CloseText(shifted));
  EXPECT_EQ(other.Value("/s:svg/@viewBox"), "-300 50 1440 720");
}

TEST(SvgDocument, DrawingAfterCloseIsRefusedAndTheTextStays) {
  Document doc;
  std::u16string first = CloseText(doc);
  RECT box = Rect(0, 0, 10, 10);
  EXPECT_FALSE(SVG_DrawRectangle(doc, &box));
  EXPECT_FALSE(SVG_SetFill(doc, 255, 1, 2, 3));
  EXPECT_EQ(CloseText(doc), first);
}

TEST(SvgDocument, NullRectangleGivesNoDocumentAndDeleteFreesEachOnce) {
  EXPECT_EQ(SVG_Create(nullptr), nullptr);
  SIZE_T before = SVG_TestCountDocuments();
  RECT box = Rect(0, 0, 100, 100);
  HSVGDOC doc = SVG_Create(&box);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(SVG_TestCountDocuments(), before + 1);
  EXPECT_TRUE(SVG_Delete(doc));
  EXPECT_FALSE(SVG_Delete(doc));
  EXPECT_EQ(SVG_TestCountDocuments(), before);
  // The slot is reused, but the old handle never names the new document.
  HSVGDOC next = SVG_Create(&box);
  EXPECT_NE(next, doc);
  EXPECT_FALSE(SVG_SetFill(doc, 255, 0, 0, 0));
  EXPECT_TRUE(SVG_Delete(next));
}

// Every function with a document argument, called with sound other arguments.
std::vector<std::pair<const char*, std::function<long long(HSVGDOC)>>> AllCalls() {
  static RECT box = Rect(0, 0, 100, 100);
  static POINT points[3] = {{0, 0}, {10, 0}, {0, 10}};
  static BYTE types[3] = {SVG_PATH_MOVETO, SVG_PATH_LINETO, SVG_PATH_LINETO | SVG_PATH_CLOSE};
  static const BYTE png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static SVG_TEXTOPTIONS options{};
  static WCHAR buffer[16];
  POINT p{1, 2};
  return {
      {"Close", [](HSVGDOC d) { return SVG_Close(d, nullptr, 0); }},
      {"CloseBuffer", [](HSVGDOC d) { return SVG_Close(d, buffer, 16); }},
      {"Delete", [](HSVGDOC d) { return SVG_Delete(d); }},
      {"SetFill", [](HSVGDOC d) { return SVG_SetFill(d, 255, 1, 2, 3); }},
      {"SetStroke", [](HSVGDOC d) { return SVG_SetStroke(d, 255, 1, 2, 3, 15); }},
      {"ClearStroke", [](HSVGDOC d) { return SVG_ClearStroke(d); }},
      {"SetFont", [](HSVGDOC d) { return SVG_SetFont(d, u"Arial", 5, 200, 0, 0); }},
      {"BeginClip", [](HSVGDOC d) { return SVG_BeginClippingRegion(d, &box); }},
      {"AddClip", [](HSVGDOC d) { return SVG_AddClippingRegion(d, &box); }},
      {"ExcludeClip", [](HSVGDOC d) { return SVG_ExcludeClippingRegion(d, &box); }},
      {"EndClip", [](HSVGDOC d) { return SVG_EndClippingRegion(d); }},
      {"GetClip", [](HSVGDOC d) { return SVG_GetCurrentClippingRegion(d); }},
      {"SetClip", [](HSVGDOC d) { return SVG_SetCurrentClippingRegion(d, 1); }},
      {"Rectangle", [](HSVGDOC d) { return SVG_DrawRectangle(d, &box); }},
      {"Invert", [](HSVGDOC d) { return SVG_InvertRectangle(d, &box); }},
      {"Rounded", [](HSVGDOC d) { return SVG_DrawRoundedRectangle(d, &box, 60, 60, 15); }},
      {"Line", [p](HSVGDOC d) { return SVG_DrawLine(d, p, p); }},
      {"Polygon", [](HSVGDOC d) { return SVG_DrawPolygon(d, points, 3); }},
      {"Path", [](HSVGDOC d) { return SVG_DrawPath(d, points, types, 3); }},
      {"Text", [p](HSVGDOC d) { return SVG_DrawText(d, u"a", 1, p, nullptr, 100); }},
      {"TextEx", [p](HSVGDOC d) { return SVG_DrawTextEx(d, u"a", 1, p, nullptr, 100, &options); }},
      {"Image", [](HSVGDOC d) { return SVG_DrawImageEx(d, 4, &box, png, 8, 100, nullptr); }},
      {"BeginInvert", [](HSVGDOC d) { return SVG_BeginInvertPainting(d); }},
      {"EndInvert", [](HSVGDOC d) { return SVG_EndInvertPainting(d); }},
      {"BeginBlock", [](HSVGDOC d) { return SVG_BeginCharacterBlock(d); }},
      {"BeginCharacter", [p](HSVGDOC d) { return SVG_BeginCharacter(d, p); }},
      {"Reference", [p](HSVGDOC d) { return SVG_SetCharacterReference(d, 0, p); }},
      {"EndCharacter", [](HSVGDOC d) { return SVG_EndCharacter(d); }},
      {"EndBlock", [](HSVGDOC d) { return SVG_EndCharacterBlock(d); }},
      {"BeginParagraph", [](HSVGDOC d) { return SVG_BeginParagraph(d, 0, 0, 1, 0, 0); }},
      {"EndParagraph", [](HSVGDOC d) { return SVG_EndParagraph(d, 0, 1); }},
      {"BeginLanguage", [](HSVGDOC d) { return SVG_BeginLanguage(d, 1033); }},
      {"EndLanguage", [](HSVGDOC d) { return SVG_EndLanguage(d); }},
      {"BeginLink", [](HSVGDOC d) { return SVG_BeginLinkEx(d, 1, u"x", 1, u"n", 1, 0); }},
      {"EndLink", [](HSVGDOC d) { return SVG_EndLink(d); }},
      {"BeginFormField",
       [](HSVGDOC d) { return SVG_BeginFormFieldEx(d, 14, 0, 0, &box, nullptr, 0, nullptr, 0, u"f", 1, 0); }},
      {"EndFormField", [](HSVGDOC d) { return SVG_EndFormField(d); }},
      {"Target", [p](HSVGDOC d) { return SVG_SetDocumentTarget(d, p, u"t", 1); }},
      {"BeginFootnote", [](HSVGDOC d) { return SVG_BeginFootnoteReference(d, u"f", 1); }},
      {"EndFootnote", [](HSVGDOC d) { return SVG_EndFootnoteReference(d); }},
      {"BeginSignature", [](HSVGDOC d) { return SVG_BeginSignatureField(d, &box, u"s", 1, u"i", 1); }},
      {"EndSignature", [](HSVGDOC d) { return SVG_EndSignatureField(d); }},
  };
}

TEST(SvgDocument, EveryCallRefusesAValueThatIsNotALiveDocument) {
  RECT box = Rect(0, 0, 100, 100);
  HSVGDOC deleted = SVG_Create(&box);
  ASSERT_TRUE(SVG_Delete(deleted));
  void* heap = std::malloc(64);
  std::vector<HSVGDOC> bad = {
      nullptr,
      reinterpret_cast<HSVGDOC>(uintptr_t{1}),
      reinterpret_cast<HSVGDOC>(uintptr_t{0x10000}),
      reinterpret_cast<HSVGDOC>(heap),
      reinterpret_cast<HSVGDOC>(uintptr_t{0xFFFF800100000001ull}),  // shaped like a qdwin handle
      reinterpret_cast<HSVGDOC>(reinterpret_cast<uintptr_t>(deleted) + 1),
      deleted,
  };
  for (HSVGDOC handle : bad) {
    for (auto& [name, call] : AllCalls()) EXPECT_EQ(call(handle), 0) << name << " with " << handle;
  }
  std::free(heap);
}

TEST(SvgDocument, EveryCallInAnyOrderLeavesWellFormedText) {
  Document doc;
  // Each call twice, brackets unbalanced on purpose: the text must still parse.
  for (int round = 0; round < 2; ++round) {
    for (auto& [name, call] : AllCalls()) {
      if (std::string(name).rfind("Close", 0) == 0 || std::string(name) == "Delete") continue;
      (void)call(doc);
    }
  }
  Parsed svg(CloseText(doc));
  EXPECT_TRUE(svg.Ok());
}

TEST(SvgDocument, UnusableArgumentsAreRefusedAndWriteNothing) {
  Document doc;
  POINT points[2] = {{0, 0}, {5, 5}};
  BYTE bad_types[2] = {SVG_PATH_LINETO, SVG_PATH_LINETO};
  BYTE short_bezier[2] = {SVG_PATH_MOVETO, SVG_PATH_BEZIERTO};
  BYTE junk[4] = {1, 2, 3, 4};
  POINT p{0, 0};
  std::vector<std::pair<const char*, std::function<BOOL()>>> calls = {
      {"polygon without points", [&] { return SVG_DrawPolygon(doc, nullptr, 2); }},
      {"polygon of -1 points", [&] { return SVG_DrawPolygon(doc, points, -1); }},
      {"path without a move", [&] { return SVG_DrawPath(doc, points, bad_types, 2); }},
      {"path with a cut Bezier", [&] { return SVG_DrawPath(doc, points, short_bezier, 2); }},
      {"path without types", [&] { return SVG_DrawPath(doc, points, nullptr, 2); }},
      {"rectangle without a rectangle", [&] { return SVG_DrawRectangle(doc, nullptr); }},
      {"text of -1 characters", [&] { return SVG_DrawText(doc, u"a", -1, p, nullptr, 100); }},
      {"text without characters", [&] { return SVG_DrawTextEx(doc, nullptr, 3, p, nullptr, 100, nullptr); }},
      {"font of -1 characters", [&] { return SVG_SetFont(doc, u"Arial", -1, 200, 0, 0); }},
      {"image of 0 bytes", [&] { RECT r{0, 0, 9, 9}; return SVG_DrawImageEx(doc, 4, &r, junk, 0, 100, nullptr); }},
      {"image of unknown format", [&] { RECT r{0, 0, 9, 9}; return SVG_DrawImageEx(doc, 4, &r, junk, 4, 100, nullptr); }},
      {"image of unknown kind", [&] { RECT r{0, 0, 9, 9}; return SVG_DrawImageEx(doc, 5, &r, junk, 4, 100, nullptr); }},
      {"reference outside a block", [&] { return SVG_SetCharacterReference(doc, 0, p); }},
      {"character outside a block", [&] { return SVG_BeginCharacter(doc, p); }},
      {"end of a link never begun", [&] { return SVG_EndLink(doc); }},
      {"restore of token 0", [&] { return SVG_SetCurrentClippingRegion(doc, 0); }},
      {"restore of an unknown token", [&] { return SVG_SetCurrentClippingRegion(doc, 7); }},
      {"link with a -1 target", [&] { return SVG_BeginLinkEx(doc, 1, u"x", -1, nullptr, 0, 0); }},
  };
  for (auto& [name, call] : calls) EXPECT_FALSE(call()) << name;
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  EXPECT_EQ(svg.Count("/s:svg/*"), 0u) << "nothing was drawn";
}

TEST(SvgDocument, VersionIsAtLeastTwoHundred) { EXPECT_GE(SVG_GetVersion(), 200); }

}  // namespace
}  // namespace svgtest
