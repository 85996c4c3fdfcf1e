// The font table: interning with font handles, keys, read-back and release.
#include <gtest/gtest.h>

#include <cstring>

#include "qdwin/gdi.h"
#include "store/font_table.h"
#include "store/store_errors.h"

namespace qd {
namespace {

// Exercises the table that gives equal font descriptions one id and one handle and counts the
// references to each. Descriptions go in through TryInternFont, or as a bare key through
// FindOrAddFontEntry, and come back through the read calls, which return the reference count, 0
// for an unknown id. Releasing the last reference frees the id for the next new font.
LOGFONTW Description(const char16_t* face, int32_t height) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = 400;
  font.lfCharSet = 1;
  // Only the characters are copied. The zeroed structure supplies the terminator, so a face may
  // have at most 31 units.
  std::memcpy(font.lfFaceName, face, sizeof(char16_t) * std::char_traits<char16_t>::length(face));
  return font;
}

TEST(FontTable, SameDescriptionSharesOneHandle) {
  CFontTable table;
  LOGFONTW font = Description(u"Arial", -240);
  int16_t a = 0;
  int16_t b = 0;
  ASSERT_EQ(kOk, table.TryInternFont(font, 100, 100, &a));
  const HFONT handle = table.GetFontHandle(a);
  ASSERT_NE(nullptr, handle);
  // Two interns that differ only in quality and escapement must end as one entry with two
  // references.
  font.lfQuality = 4;  // not part of the key
  font.lfEscapement = 900;
  ASSERT_EQ(kOk, table.TryInternFont(font, 100, 100, &b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(handle, table.GetFontHandle(b));
  LOGFONTW read{};
  EXPECT_EQ(2, table.GetFontDescription(a, &read, nullptr, nullptr));
  EXPECT_EQ(1, table.count());
  int16_t other = 0;
  ASSERT_EQ(kOk, table.TryInternFont(Description(u"arial", -240), 100, 100, &other));
  EXPECT_NE(a, other);  // face names compare exactly
}

TEST(FontTable, LongFaceReadsBackCut) {
  CFontTable table;
  FontKey key;
  // The key keeps all 40 characters, but lfFaceName has 32 units, so the description gets 31 and a
  // terminator at index 31.
  const std::u16string face(40, u'F');
  ASSERT_TRUE(key.face_name.AssignText(face.c_str()));
  key.height = 200;
  int16_t id = 0;
  bool added = false;
  ASSERT_EQ(kOk, table.FindOrAddFontEntry(key, &id, &added));
  EXPECT_TRUE(added);
  FontKey stored;
  EXPECT_EQ(1, table.ReadFontEntry(id, &stored));
  EXPECT_EQ(40, stored.face_name.GetLength());
  LOGFONTW read{};
  EXPECT_EQ(1, table.GetFontDescription(id, &read, nullptr, nullptr));
  EXPECT_EQ(u'F', read.lfFaceName[30]);
  EXPECT_EQ(0, read.lfFaceName[31]);
  EXPECT_EQ(PROOF_QUALITY, read.lfQuality);
  EXPECT_EQ(0, table.GetFontDescription(99, &read, nullptr, nullptr));
  EXPECT_EQ(nullptr, table.GetFontHandle(99));
}

TEST(FontTable, SizePercentScalesTheCreatedHeight) {
  struct Case {
    int32_t height;
    uint16_t percent;
    int32_t expected;
  };
  // The height is scaled and rounded, not truncated: -241 at 50 percent is -120.5 and becomes
  // -121.
  const Case cases[] = {{-240, 50, -120}, {-241, 50, -121}, {-240, 100, -240}, {300, 33, 99}};
  for (const Case& c : cases) {
    HFONT font = CreateScaledFont(Description(u"Arial", c.height), c.percent);
    ASSERT_NE(nullptr, font);
    LOGFONTW created{};
    ASSERT_EQ(static_cast<int>(sizeof(created)), GetObjectW(font, sizeof(created), &created));
    EXPECT_EQ(c.expected, created.lfHeight) << c.height << " at " << c.percent;
    EXPECT_EQ(PROOF_QUALITY, created.lfQuality);
    DeleteObject(font);
  }
}

TEST(FontTable, IdsAreReusedAndReleasesChecked) {
  CFontTable table;
  int16_t ids[3] = {};
  // The heights -200, -201 and -202 differ, so each font gets its own id with a single reference,
  // and one release is enough to free the middle one.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(kOk, table.TryInternFont(Description(u"Arial", -200 - i), 100, 100, &ids[i]));
  ASSERT_EQ(kOk, table.TryRelease(ids[1], false));
  int16_t fresh = 0;
  ASSERT_EQ(kOk, table.TryInternFont(Description(u"Arial", -500), 100, 100, &fresh));
  EXPECT_EQ(ids[1], fresh);
  EXPECT_EQ(store_errors::kReleaseUnknownId, table.TryRelease(77, false));
  // Adding a reference to an unknown id is no error in a table with entries: the call succeeds and
  // sets the id to 0. Releasing an unknown id does fail, and a table without entries refuses both
  // calls with codes of its own.
  int16_t absent = 77;
  EXPECT_EQ(kOk, table.TryAddRef(&absent));
  EXPECT_EQ(0, absent);
  CFontTable empty;
  EXPECT_EQ(store_errors::kTableEmpty, empty.TryAddRef(&absent));
  EXPECT_EQ(store_errors::kReleaseEmpty, empty.TryRelease(1, false));
}

}  // namespace
}  // namespace qd
