// The record converters of the native format: fonts, paragraph formats with their list
// records, and the string pool and string block they share.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/save_string_pool.h"
#include "format/paragraph_format.h"
#include "io/native_font_record.h"
#include "io/native_paragraph_record.h"
#include "qdwin/kernel.h"

namespace qdtest {
namespace {

// Packed fields are read by value: gtest would bind a reference to a misaligned field.
template <typename T>
T V(T value) {
  return value;
}

// Builds a font whose attributes are fixed, so only height and face vary between cases. The copy
// stops at 32 units, the full size of lfFaceName. A shorter face ends in the zeros left by the
// initializer, while a 32-unit face fills the array and leaves no terminator.
LOGFONTW Font(LONG height, const std::u16string& face) {
  LOGFONTW f{};
  f.lfHeight = height;
  f.lfWeight = 700;
  f.lfItalic = 1;
  f.lfCharSet = 0;
  f.lfQuality = 5;
  f.lfPitchAndFamily = 0x22;
  for (size_t i = 0; i < face.size() && i < 32; ++i) f.lfFaceName[i] = face[i];
  return f;
}

// Each case packs one font, checks the stored fields, then unpacks the same record twice, with the
// extension and without it, because the face name can come from either place.
TEST(NativeFontRecord, MeasuresAndFaceNames) {
  const std::u16string face32 = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef";
  ASSERT_EQ(face32.size(), 32u);
  struct Case {
    LONG height;
    std::u16string face;
    // Heights are held to the 16-bit range rather than wrapped: 40000 is stored as 32767 and
    // -40000 as -32768, while -240 passes unchanged.
    int16_t stored_height;
    // Number of face units expected in the extension. Its last slot stays zero, so the 32-unit
    // face keeps 31 there, although the 8-bit name in the record keeps all 32.
    size_t extension_units;
  } cases[] = {
      {40000, u"Arial", 32767, 5},
      {-240, u"Arial", -240, 5},
      {-40000, u"Arial", -32768, 5},
      {200, face32, 200, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    qd::FontRecord record;
    qd::FontExtension extension;
    PackFontRecord(Font(c.height, c.face), &record, &extension);
    EXPECT_EQ(V(record.height), c.stored_height);
    EXPECT_EQ(V(record.weight), 700);
    EXPECT_EQ(record.quality, 5) << "written as the font has it";
    for (size_t i = 0; i < 32; ++i) {
      EXPECT_EQ(static_cast<char16_t>(record.face_name[i]), i < c.face.size() ? c.face[i] : u'\0') << "8-bit " << i;
      const char16_t unit = extension.face_name[i];
      EXPECT_EQ(unit, i < c.extension_units ? c.face[i] : u'\0') << "extension " << i;
    }
    for (uint8_t b : extension.reserved) EXPECT_EQ(b, 0);
    LOGFONTW back;
    UnpackFontRecord(record, &extension, &back);
    EXPECT_EQ(back.lfHeight, c.stored_height);
    EXPECT_EQ(back.lfQuality, 2) << "read back as 2";
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_EQ(std::u16string(back.lfFaceName), c.face.substr(0, c.extension_units));
    // With a null extension the name is rebuilt from the 8-bit field. For the 32-unit face that
    // field has no terminator, so the result is cut to 31 units to leave room for one.
    LOGFONTW from_narrow;
    UnpackFontRecord(record, nullptr, &from_narrow);
    EXPECT_EQ(std::u16string(from_narrow.lfFaceName), c.face.substr(0, 31)) << "without an extension";
  }
}

// Starts from the defaults and then sets distinctive values that the tests look for after packing.
// The prefix and suffix must each stay under 20 units, so that they fit the local buffer and keep
// a terminating zero.
qd::ParagraphFormat ListFormat(uint16_t type, const std::u16string& prefix, const std::u16string& suffix) {
  qd::ParagraphFormat p{};
  qd::InitDefaultParagraphFormat(&p, false);
  p.list_type = type;
  p.list_level = 2;
  p.number_separator = 9;
  p.left_indent = 720;
  p.right_indent = 100;
  p.tabs[0].leader = 3;
  p.structure_level = 4;
  WCHAR text[20] = {};
  for (size_t i = 0; i < prefix.size(); ++i) text[i] = prefix[i];
  std::memcpy(p.list_format.number_prefix, text, sizeof(text));
  // The buffer is shared by both texts. Without this clearing, a suffix of "." after the prefix
  // "Item" would be copied as ".tem".
  std::memset(text, 0, sizeof(text));
  for (size_t i = 0; i < suffix.size(); ++i) text[i] = suffix[i];
  std::memcpy(p.list_format.number_suffix, text, sizeof(text));
  p.list_format.start_number = 3;
  return p;
}

// The pool's strings as a stored string block.
std::vector<uint8_t> StringBlock(const qd::SaveStringPool& pool) {
  // Strings are laid end to end in entry order, each unit low byte first. The zero test comes
  // after the write, so the terminator is stored too, and an empty text still takes two bytes and
  // keeps its place in the numbering.
  std::vector<uint8_t> bytes;
  for (uint16_t i = 0; i < pool.count; ++i) {
    for (const WCHAR* t = pool.entries[i].text;; ++t) {
      bytes.push_back(static_cast<uint8_t>(*t));
      bytes.push_back(static_cast<uint8_t>(*t >> 8));
      if (*t == 0) break;
    }
  }
  return bytes;
}

TEST(NativeParagraphRecord, ListTextsByCharacterOrById) {
  struct Case {
    std::u16string prefix;
    // Holds the first character even when the text is pooled: "Item" stores 'I' along with a
    // nonzero id, while "(" stores only the character and leaves the id at 0.
    uint16_t prefix_char;
    bool pooled;
  } cases[] = {{u"(", u'(', false}, {u"Item", u'I', true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prefix.begin(), c.prefix.end()));
    const qd::ParagraphFormat format = ListFormat(3, c.prefix, u".");
    qd::SaveStringPool pool;
    // The texts go into the pool before packing, since the packed list record refers to pooled
    // texts by id.
    ASSERT_TRUE(qd::PoolParagraphFormatTexts(format, &pool));
    qd::ParagraphFormatRecord record;
    qd::ListRecord list;
    qd::ParagraphFormatExtension extension;
    qd::PackParagraphFormat(format, &pool, &record, &list, &extension);
    EXPECT_EQ(V(list.prefix_char), c.prefix_char);
    EXPECT_EQ(V(list.prefix_id != 0), c.pooled);
    EXPECT_EQ(V(list.suffix_char), u'.');
    EXPECT_EQ(V(list.suffix_id), 0) << "one character lives in the record";
    EXPECT_NE(V(list.bullet_font_id), 0) << "the default bullet font is pooled";
    EXPECT_EQ(V(record.option_word & 0x200), 0x200) << "the list record carries the label colours";
    // The 9 is the number_separator set by ListFormat.
    EXPECT_EQ(V(list.list_byte), 9);
    EXPECT_EQ(V(extension.structure_level), 4);
    EXPECT_EQ(V(extension.tab_leaders[0]), 3);

    const std::vector<uint8_t> block = StringBlock(pool);
    // The view only points at the bytes of block, so block has to stay alive and unchanged while
    // strings is in use.
    const qd::StringBlockView strings{block.data(), block.size(), pool.count};
    qd::ParagraphFormat back{};
    qd::UnpackParagraphFormat(record, &list, &extension, strings, &back);
    EXPECT_EQ(V(back.list_type), 3);
    EXPECT_EQ(V(back.list_level), 2);
    EXPECT_EQ(V(back.left_indent), 720);
    EXPECT_EQ(V(back.tabs[0].leader), 3);
    EXPECT_EQ(V(back.structure_level), 4);
    EXPECT_EQ(V(back.list_format.start_number), 3);
    WCHAR prefix[20];
    std::memcpy(prefix, back.list_format.number_prefix, sizeof(prefix));
    EXPECT_EQ(std::u16string(prefix), c.prefix);
    EXPECT_EQ(V(back.frame_flags & 0x200), 0) << "the colour bit is read, not kept";
    qd::FreeStringPool(&pool);
  }
}

TEST(NativeParagraphRecord, OlderRecordsKeepDefaultLabelColoursAndClampIndents) {
  qd::ParagraphFormat format = ListFormat(2, u"", u"");
  format.list_format.frame_line_color = 0xFF;
  format.right_indent = -50;
  qd::ParagraphFormatRecord record;
  qd::ListRecord list;
  // Packing is also done here with no pool and no extension. Both list texts are empty in this
  // case.
  qd::PackParagraphFormat(format, nullptr, &record, &list, nullptr);
  // This has to follow packing, which fills the option word. The list record still comes from a
  // format whose line colour was 0xFF, but with the 0x200 bit gone the default 0x40000000 is
  // expected back.
  record.option_word = 0;  // an older image: no colour bit, no low option bits
  const qd::StringBlockView none{nullptr, 0, 0};
  qd::ParagraphFormat back{};
  qd::UnpackParagraphFormat(record, &list, nullptr, none, &back);
  EXPECT_EQ(V(back.list_format.frame_line_color), 0x40000000u);
  EXPECT_EQ(V(back.list_format.background_color), 0x50000000u);
  EXPECT_EQ(V(back.right_indent), 0);
  // The target began zeroed and the option word is 0, so the 0x20 is set by unpacking itself.
  EXPECT_EQ(V(back.frame_flags), 0x20);
}

TEST(NativeStringBlock, IdsAreBoundedByTheBlock) {
  const char16_t text[] = u"ab\0cde\0";
  // Seven units make the 14 bytes: "ab" and its zero are string 1, "cde" and its zero are string
  // 2. The extra terminator that the compiler adds to the literal is left out.
  std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(text), reinterpret_cast<const uint8_t*>(text) + 14);
  const qd::StringBlockView block{bytes.data(), bytes.size(), 2};
  WCHAR out[8];
  EXPECT_EQ(qd::CopyPoolString(block, 2, out, 8), 3u);
  EXPECT_EQ(std::u16string(out), u"cde");
  // The capacity counts the terminator, so a target of 3 takes "cd" plus a zero, and the result 2
  // counts only the text.
  EXPECT_EQ(qd::CopyPoolString(block, 2, out, 3), 2u) << "cut to the target";
  EXPECT_EQ(std::u16string(out), u"cd");
  EXPECT_EQ(qd::GetPoolString(block, 0, nullptr), nullptr);
  EXPECT_EQ(qd::GetPoolString(block, 3, nullptr), nullptr) << "above the count";
  // Two bytes fewer removes the zero after "cde". The count still admits id 2, so the lookup has
  // to notice the missing terminator within the 12 bytes.
  const qd::StringBlockView unterminated{bytes.data(), bytes.size() - 2, 2};
  EXPECT_EQ(qd::GetPoolString(unterminated, 2, nullptr), nullptr) << "a string running past the block";
}

// Ids start at 1 in order of first addition, which leaves 0 free to mean not found. Adding "a"
// again returns its id 1 and raises its reference count to 2 instead of making a third entry.
TEST(NativeStringPool, EqualTextsShareAnId) {
  qd::SaveStringPool pool;
  EXPECT_EQ(qd::AddPoolString(&pool, u"a"), 1);
  EXPECT_EQ(qd::AddPoolString(&pool, u"b"), 2);
  EXPECT_EQ(qd::AddPoolString(&pool, u"a"), 1);
  ASSERT_EQ(pool.count, 2);
  EXPECT_EQ(pool.entries[0].id, 1);
  EXPECT_EQ(pool.entries[0].reference_count, 2);
  EXPECT_EQ(pool.entries[1].id, 2);
  EXPECT_EQ(pool.entries[1].reference_count, 1);
  EXPECT_EQ(qd::FindPoolText(&pool, u"b"), 2);
  EXPECT_EQ(qd::FindPoolText(&pool, u"c"), 0);
  qd::FreeStringPool(&pool);
}

// A pool cleared and filled again answers as a new pool filled with the same texts, whatever
// the kept texts were: longer, shorter, more or fewer of them.
TEST(NativeStringPool, AClearedPoolFillsAgainAsANewOne) {
  using Texts = std::vector<std::u16string>;
  struct Case {
    const char* name;
    std::vector<Texts> fills;  // the pool is cleared between two fills
  };
  const Case cases[] = {
      {"same texts", {{u"list", u"name"}, {u"list", u"name"}}},
      {"longer texts", {{u"a", u"b"}, {u"a longer text", u"bb", u"a longer text"}}},
      {"shorter texts", {{u"a longer text", u"bb"}, {u"x", u""}}},
      {"more texts than kept", {{u"a"}, {u"p", u"q", u"r", u"s", u"t", u"u", u"v", u"w", u"x"}}},
      {"fewer texts than kept", {{u"p", u"q", u"r", u"s", u"t"}, {u"q"}}},
      {"nothing added", {{u"p", u"q"}, {}, {u"r"}}},
      {"three rounds", {{u"one", u"two"}, {u"three", u"four", u"five"}, {u"two", u"one", u"two"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This pool lives through every round of the case, while a fresh one is built each round as
    // the reference to compare with.
    qd::SaveStringPool reused;
    for (size_t round = 0; round < c.fills.size(); ++round) {
      if (round > 0) qd::ClearStringPool(&reused);
      EXPECT_EQ(reused.count, 0);
      qd::SaveStringPool fresh;
      for (const std::u16string& text : c.fills[round]) {
        EXPECT_EQ(qd::AddPoolString(&reused, text.c_str()), qd::AddPoolString(&fresh, text.c_str())) << round;
      }
      ASSERT_EQ(reused.count, fresh.count);
      for (uint16_t i = 0; i < fresh.count; ++i) {
        EXPECT_EQ(reused.entries[i].id, fresh.entries[i].id);
        EXPECT_EQ(reused.entries[i].reference_count, fresh.entries[i].reference_count);
        EXPECT_EQ(std::u16string(reused.entries[i].text), std::u16string(fresh.entries[i].text));
      }
      if (round > 0) {
        // Texts of the previous round must not linger. In "shorter texts" a search for "bb" gives
        // 0 in both pools, whereas in "same texts" both find "list" again because it was added
        // anew.
        for (const std::u16string& text : c.fills[round - 1]) {
          EXPECT_EQ(qd::FindPoolText(&reused, text.c_str()), qd::FindPoolText(&fresh, text.c_str())) << "a cleared text";
        }
      }
      // Entries in use and spare ones must together fit the capacity, also after a round that adds
      // nothing.
      EXPECT_LE(uint32_t{reused.count} + reused.spare, reused.capacity);
      qd::FreeStringPool(&fresh);
    }
    qd::FreeStringPool(&reused);
    EXPECT_EQ(reused.entries, nullptr);
    EXPECT_EQ(reused.spare, 0);
  }
}

}  // namespace
}  // namespace qdtest
