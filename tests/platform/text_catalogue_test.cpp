// The font catalogue as EnumFontFamiliesExW shows it: the mapped Windows names, their font
// types, the stable order, the callback protocol, and the font mapper's choices.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/text_fixture.h"

namespace {

// Checks which faces, charsets and sizes the font catalogue lists, and which face is chosen for a
// given request. Most tests go through Enumerate, which hands a vector to Collect by way of the
// LPARAM and returns the rows in the order they were called back. StopAtFirst only counts, and
// serves the test of how a callback ends the listing. The mapper test instead selects a font into
// the fixture's memory DC and reads back the face. The last test needs no DC, since a font's
// description is read from its handle.
struct Listed {
  std::u16string face;
  BYTE charset;
  DWORD type;
  LONG height;
  LONG internal_leading;
};

// The LPARAM must point to a live vector of Listed. Returning 1 asks for the next row; a 0 would
// cut the list short and make EnumFontFamiliesExW return 0.
int CALLBACK Collect(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM lparam) {
  reinterpret_cast<std::vector<Listed>*>(lparam)->push_back(
      {lf->lfFaceName, lf->lfCharSet, type, tm->tmHeight, tm->tmInternalLeading});
  return 1;
}

// Returning 0 ends the listing, and EnumFontFamiliesExW passes that last answer on. A result of 0
// therefore means at least one row was delivered.
int CALLBACK StopAtFirst(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lparam) {
  ++*reinterpret_cast<int*>(lparam);
  return 0;
}

// An empty face asks for all families, and DEFAULT_CHARSET for all charsets. The copy loop has no
// bound, so face must have at most 31 characters; the zeroed LOGFONTW supplies the terminator.
std::vector<Listed> Enumerate(HDC dc, const char16_t* face, BYTE charset) {
  LOGFONTW lf{};
  lf.lfCharSet = charset;
  for (int i = 0; face[i] != 0; ++i) lf.lfFaceName[i] = face[i];
  std::vector<Listed> out;
  // Collect answers 1 for each row, so the result is nonzero even when nothing matches. An empty
  // vector is thus a valid answer, not an error.
  EXPECT_NE(EnumFontFamiliesExW(dc, &lf, Collect, reinterpret_cast<LPARAM>(&out), 0), 0);
  return out;
}

using TextCatalogueTest = TextDcTest;

TEST_F(TextCatalogueTest, ListsTheMappedWindowsFacesWithTheirTypes) {
  const auto all = Enumerate(dc_, u"", ANSI_CHARSET);
  struct Expected {
    const char16_t* face;
    DWORD type;
  } const expected[] = {{u"Arial", TRUETYPE_FONTTYPE},       {u"Times New Roman", TRUETYPE_FONTTYPE},
                        {u"Courier New", TRUETYPE_FONTTYPE}, {u"Tahoma", TRUETYPE_FONTTYPE},
                        {u"Terminal", RASTER_FONTTYPE}};
  for (const Expected& e : expected) {
    auto found = std::find_if(all.begin(), all.end(), [&](const Listed& l) { return l.face == e.face; });
    ASSERT_NE(found, all.end()) << "missing face";
    EXPECT_EQ(found->type, e.type);
  }
  for (const Listed& l : all) {
    EXPECT_EQ(l.charset, ANSI_CHARSET);
    // A leading @ is how Windows names the vertical variant of a face, and none may appear in this
    // list.
    EXPECT_NE(l.face[0], u'@');
  }
  // Symbol is asked for by name with DEFAULT_CHARSET, since the listing above was limited to
  // ANSI_CHARSET. Its rows must still carry SYMBOL_CHARSET.
  const auto symbol = Enumerate(dc_, u"Symbol", DEFAULT_CHARSET);
  ASSERT_FALSE(symbol.empty());
  EXPECT_EQ(symbol.front().charset, SYMBOL_CHARSET);
}

TEST_F(TextCatalogueTest, OrderIsStableAndSorted) {
  const auto first = Enumerate(dc_, u"", DEFAULT_CHARSET);
  const auto second = Enumerate(dc_, u"", DEFAULT_CHARSET);
  ASSERT_EQ(first.size(), second.size());
  std::vector<std::u16string> faces;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].face, second[i].face);
    // Rows of one family that follow each other collapse to a single name, so A, A, B gives A, B.
    if (faces.empty() || faces.back() != first[i].face) faces.push_back(first[i].face);
  }
  // Each family comes once (its charsets together), in name order.
  std::vector<std::u16string> unique = faces;
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  EXPECT_EQ(unique, faces);
  // A family whose rows were split, as in A, B, A, fails here because the last A sorts below B.
  EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
}

TEST_F(TextCatalogueTest, AFaceListsEveryCharsetAndABitmapFaceEverySize) {
  const auto arial = Enumerate(dc_, u"Arial", DEFAULT_CHARSET);
  EXPECT_TRUE(std::any_of(arial.begin(), arial.end(), [](const Listed& l) { return l.charset == HEBREW_CHARSET; }));
  const auto hebrew_only = Enumerate(dc_, u"Arial", HEBREW_CHARSET);
  ASSERT_FALSE(hebrew_only.empty());
  for (const Listed& l : hebrew_only) EXPECT_EQ(l.charset, HEBREW_CHARSET);
  const auto tahoma_arabic = Enumerate(dc_, u"Tahoma", ARABIC_CHARSET);
  EXPECT_FALSE(tahoma_arabic.empty());

  const auto terminal = Enumerate(dc_, u"Terminal", ANSI_CHARSET);
  std::vector<LONG> sizes;
  // Height less internal leading is the character height, the size a negative lfHeight asks for.
  // Rows may repeat a size, so the list is sorted before std::unique, which drops only
  // neighbouring equals.
  for (const Listed& l : terminal) sizes.push_back(l.height - l.internal_leading);
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  EXPECT_GE(sizes.size(), 5u);
  EXPECT_EQ(sizes.front(), 12);
}

TEST_F(TextCatalogueTest, CallbackProtocolStopsAndAnswersNonzeroWhenNothingIsListed) {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesExW(dc_, &lf, StopAtFirst, reinterpret_cast<LPARAM>(&calls), 0), 0);
  EXPECT_EQ(calls, 1);
  const char16_t missing[] = u"No Such Face";
  for (int i = 0; missing[i]; ++i) lf.lfFaceName[i] = missing[i];
  calls = 0;
  // With no row there is no callback answer to pass on, and the call must give nonzero. That tells
  // an empty list from a stopped one.
  EXPECT_NE(EnumFontFamiliesExW(dc_, &lf, StopAtFirst, reinterpret_cast<LPARAM>(&calls), 0), 0);
  EXPECT_EQ(calls, 0);
  // A face that lacks the charset asked for lists nothing.
  lf = LOGFONTW{};
  // The reset above also clears the old name. "Courier New" is one character shorter than "No Such
  // Face", so copying over it would leave "Courier Newe".
  lf.lfCharSet = ARABIC_CHARSET;
  const char16_t courier[] = u"Courier New";
  for (int i = 0; courier[i]; ++i) lf.lfFaceName[i] = courier[i];
  EXPECT_NE(EnumFontFamiliesExW(dc_, &lf, StopAtFirst, reinterpret_cast<LPARAM>(&calls), 0), 0);
}

// A known name matches whatever its case, and an unknown one falls back to Arial. An empty name is
// settled by pitch and family or by charset, and in the last row the charset outweighs the name.
TEST_F(TextCatalogueTest, FontMapperChoosesFacesLikeWindows) {
  struct Case {
    const char16_t* asked;
    BYTE charset;
    BYTE pitch;
    const char16_t* chosen;
  } const cases[] = {
      {u"arial", DEFAULT_CHARSET, 0, u"Arial"},
      {u"Times New Roman", ANSI_CHARSET, 0, u"Times New Roman"},
      {u"No Such Face", ANSI_CHARSET, 0, u"Arial"},
      {u"", ANSI_CHARSET, FIXED_PITCH | FF_MODERN, u"Courier New"},
      {u"", ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN, u"Times New Roman"},
      {u"", SYMBOL_CHARSET, 0, u"Symbol"},
      {u"Arial", ARABIC_CHARSET, 0, u"Tahoma"},  // the face lacks Arabic: one that has it
  };
  for (const Case& c : cases) {
    // The font must be selected before Face is called, since the choice is read from the DC. The
    // fixture keeps each handle and deletes it in TearDown.
    Select(Font(c.asked, -16, FW_NORMAL, c.charset, c.pitch));
    EXPECT_EQ(Face(), c.chosen);
  }
}

TEST_F(TextCatalogueTest, LogFontRoundTripsThroughGetObject) {
  LOGFONTW lf{};
  lf.lfHeight = -333;
  lf.lfWidth = 77;
  lf.lfEscapement = 900;
  lf.lfWeight = FW_BOLD;
  lf.lfItalic = 1;
  // The value 4 must come back as 4, not reduced to 1.
  lf.lfUnderline = 4;
  lf.lfCharSet = HEBREW_CHARSET;
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH;
  for (int i = 0; i < 32; ++i) lf.lfFaceName[i] = u'x';  // unterminated: cut to 31
  HFONT font = CreateFontIndirectW(&lf);
  ASSERT_NE(font, nullptr);
  // A null buffer asks for the size: five LONGs (20 bytes), eight BYTEs (8) and 32 UTF-16 units
  // (64) make 92.
  EXPECT_EQ(GetObjectW(font, 0, nullptr), 92);
  LOGFONTW back{};
  EXPECT_EQ(GetObjectW(font, sizeof(back), &back), 92);
  EXPECT_EQ(back.lfHeight, -333);
  EXPECT_EQ(back.lfWidth, 77);
  EXPECT_EQ(back.lfEscapement, 900);
  EXPECT_EQ(back.lfUnderline, 4);
  EXPECT_EQ(back.lfCharSet, HEBREW_CHARSET);
  EXPECT_EQ(back.lfFaceName[30], u'x');
  EXPECT_EQ(back.lfFaceName[31], 0);
  EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
  // This font was made without the fixture's Font helper, so the test deletes it itself.
  // Afterwards the old handle must yield 0 bytes.
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_EQ(GetObjectW(font, sizeof(back), &back), 0);
}

}  // namespace
