// The font list's enumeration answers and validation, on a DC of the platform's catalogue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/font_list.h"
#include "format/font_validation.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

// Checks the font list functions against the fonts that a screen DC offers: size steps, the common
// face, face name lists, validation with a host callback, and the snapping of bitmap sizes. SetUp
// takes the DC before each test and TearDown gives it back. Fonts are built with negative heights
// in twentieths of a point, so -240 is 12 points. The validation callback has no context argument
// and reaches its test through a global pointer, which must be set before the validation starts.
class FontListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = GetDC(nullptr);
    ASSERT_NE(dc_, nullptr);
  }
  void TearDown() override { ReleaseDC(nullptr, dc_); }

  // The zeroed structure supplies the terminator, so the face must be shorter than LF_FACESIZE
  // characters.
  static LOGFONTW Font(const char16_t* face, LONG height) {
    LOGFONTW f = {};
    f.lfHeight = height;
    f.lfWeight = 400;
    f.lfCharSet = ANSI_CHARSET;
    for (int i = 0; face[i] != 0; ++i) f.lfFaceName[i] = face[i];
    return f;
  }
  HDC dc_ = nullptr;
};

TEST_F(FontListTest, StepsThroughTheStandardSizes) {
  // Direction 1 steps up, 0 steps down and 2 changes nothing; answer 2 means the height changed, 1
  // that it stayed. A height between two sizes passes its nearest neighbour: 260 goes up to 320,
  // not 280, and down to 220, not 240. At 1920 and above there is no further step up.
  const struct {
    int direction;
    LONG from, to;
    int answer;
  } cases[] = {{1, -240, -280, 2}, {1, -260, -320, 2}, {1, -1920, -1920, 1}, {1, -2000, -2000, 1},
               {0, -260, -220, 2}, {0, -120, -120, 1}, {0, -280, -240, 2}, {2, -240, -240, 1}};
  for (const auto& c : cases) {
    LOGFONTW f = Font(u"Arial", c.from);
    EXPECT_EQ(StepFontListSize(dc_, &f, 1, c.direction), c.answer) << c.from;
    EXPECT_EQ(f.lfHeight, c.to) << c.from << " direction " << c.direction;
  }
}

TEST_F(FontListTest, CommonFaceAndSize) {
  WCHAR face[LF_FACESIZE] = {};
  LOGFONTW same[2] = {Font(u"Arial", -240), Font(u"Arial", -240)};
  EXPECT_EQ(GetCommonFaceAndSize(dc_, same, 2, face), 240);
  EXPECT_EQ(std::u16string(face), u"Arial");
  LOGFONTW sizes[2] = {Font(u"Arial", -240), Font(u"Arial", -280)};
  EXPECT_EQ(GetCommonFaceAndSize(dc_, sizes, 2, nullptr), 0);
  LOGFONTW cases[2] = {Font(u"Arial", -240), Font(u"arial", -240)};
  EXPECT_EQ(GetCommonFaceAndSize(dc_, cases, 2, face), 240);
  // The buffer still held "Arial" from the first call, so an empty string shows that the function
  // clears it when the faces differ. The common size is answered independently.
  EXPECT_EQ(face[0], 0) << "faces are compared exactly";
}

TEST_F(FontListTest, FaceListsLeaveOutVerticalFacesAndAreSorted) {
  HGLOBAL block = ListInstalledFaceNames(dc_, nullptr, 0);
  ASSERT_NE(block, nullptr);
  const auto* text = static_cast<const WCHAR*>(static_cast<void*>(block));
  std::vector<std::u16string> names;
  // The names lie one after another, each with its terminator, and an empty name ends the list.
  // The step uses the length of the name just stored.
  for (const WCHAR* p = text; *p != 0; p += names.back().size() + 1) names.emplace_back(p);
  GlobalFree(block);
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Comparing neighbours finds every duplicate only because the list is sorted.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "each face once";
  for (const auto& n : names) EXPECT_NE(n[0], u'@');
  // Terminal has to be in the unfiltered list, or its absence from the filtered one below would
  // prove nothing.
  EXPECT_NE(std::find(names.begin(), names.end(), u"Terminal"), names.end());

  HGLOBAL filtered = ListInstalledFaceNames(dc_, nullptr, kFilterTrueType);
  ASSERT_NE(filtered, nullptr);
  for (const WCHAR* p = static_cast<const WCHAR*>(static_cast<void*>(filtered)); *p != 0; p += std::u16string(p).size() + 1) {
    EXPECT_NE(std::u16string(p), u"Terminal") << "a bitmap face is not TrueType";
  }
  GlobalFree(filtered);

  HGLOBAL sizes = ListInstalledFaceNames(dc_, u"Arial", 0);
  ASSERT_NE(sizes, nullptr);
  const auto* s = static_cast<const WCHAR*>(static_cast<void*>(sizes));
  EXPECT_EQ(std::u16string(s), u"6") << "the standard sizes of a scalable face";
  GlobalFree(sizes);
}

struct Calls {
  std::vector<std::u16string> old_faces;
  std::vector<std::u16string> new_faces;
  // Starts as true so that the later check for false also proves that the callback ran.
  bool list_has_terminal = true;
  bool list_has_vertical = false;
  const char16_t* replacement = nullptr;
  int answer = 1;
};
Calls* g_calls = nullptr;

int CALLBACK Substitute(const WCHAR* old_face, WCHAR* new_face, const WCHAR* faces) {
  g_calls->old_faces.emplace_back(old_face);
  // The proposed face is recorded before a replacement can overwrite the same buffer.
  g_calls->new_faces.emplace_back(new_face);
  bool terminal = false;
  for (const WCHAR* p = faces; *p != 0; p += std::u16string(p).size() + 1) {
    terminal = terminal || std::u16string(p) == u"Terminal";
    g_calls->list_has_vertical = g_calls->list_has_vertical || p[0] == u'@';
  }
  g_calls->list_has_terminal = terminal;
  if (g_calls->replacement != nullptr) {
    std::u16string r(g_calls->replacement);
    // Runs one step past the last character to write the terminator.
    for (size_t i = 0; i <= r.size(); ++i) new_face[i] = i < r.size() ? r[i] : 0;
  }
  return g_calls->answer;
}

TEST_F(FontListTest, ValidationReplacesABitmapFaceAndAsksTheHost) {
  Calls calls;
  calls.answer = 0;  // stops the calls after the first
  g_calls = &calls;
  LOGFONTW fonts[2] = {Font(u"Terminal", -240), Font(u"Terminal", -280)};
  EXPECT_EQ(ValidateFontList(dc_, fonts, 2, 0x000F, Substitute), 2);
  ASSERT_EQ(calls.old_faces.size(), 1u);
  EXPECT_EQ(calls.old_faces[0], u"Terminal");
  EXPECT_EQ(calls.new_faces[0], std::u16string(fonts[0].lfFaceName));
  EXPECT_FALSE(calls.list_has_terminal) << "the list is filtered like the validation";
  EXPECT_FALSE(calls.list_has_vertical);
  // Both fonts must be replaced even though the callback's answer 0 ended the calls after one.
  for (const LOGFONTW& f : fonts) {
    EXPECT_NE(std::u16string(f.lfFaceName), u"Terminal");
    EXPECT_NE(f.lfFaceName[0], 0);
    EXPECT_EQ(f.lfQuality, PROOF_QUALITY);
  }

  Calls host;
  host.replacement = u"Courier New";
  g_calls = &host;
  LOGFONTW chosen = Font(u"Terminal", -240);
  EXPECT_EQ(ValidateFontList(dc_, &chosen, 1, 0x000F, Substitute), 2);
  EXPECT_EQ(std::u16string(chosen.lfFaceName), u"Courier New") << "the host's face wins";

  LOGFONTW kept = Font(u"Arial", -240);
  EXPECT_EQ(ValidateFontList(dc_, &kept, 1, 0x000F, nullptr), 1) << "an accepted face stays";
  // The records are locals of this test, so the global pointer must not outlive them.
  g_calls = nullptr;
}

TEST_F(FontListTest, BitmapFacesSnapToTheirSizes) {
  LOGFONTW f = Font(u"Terminal", -26);
  SetFontListFace(dc_, &f, 1, 13, u"Terminal", 0);
  EXPECT_EQ(std::u16string(f.lfFaceName), u"Terminal");
  FontQuery q = MakeFontQuery('p', 0);
  FaceNameList sizes;
  q.strings = &sizes;
  (void)EnumerateFonts(dc_, u"Terminal", ANSI_CHARSET, &q);
  ASSERT_FALSE(sizes.items.empty());
  FontQuery n = MakeFontQuery('n', 0);
  (void)EnumerateFonts(dc_, u"Terminal", ANSI_CHARSET, &n);
  EXPECT_EQ(n.scalable, 0);
  // The snapped height is one the face offers, not the 13 asked for unless it has that size.
  FontQuery j = MakeFontQuery('j', 0);
  // The wanted size goes in before the enumeration, which leaves the matching size in the answer
  // field. Taking the expected height from this query keeps the test independent of the sizes the
  // installed face has.
  j.requested = 13;
  (void)EnumerateFonts(dc_, u"Terminal", ANSI_CHARSET, &j);
  EXPECT_EQ(f.lfHeight, -j.answer);
  // Rules out the case where both sides agree only because no size was found.
  EXPECT_NE(j.answer, 32000);
}

}  // namespace
}  // namespace qd
