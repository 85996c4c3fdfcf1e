// The stored style records: a sheet written by one window and taken over by another reads
// back the same styles, tree and following styles; deleted styles are left out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/record_initializers.h"
#include "format/style_description.h"
#include "format/style_record.h"
#include "qd34.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using qd::StyleDescription;

// Packed fields are read by value, never bound to a reference.
template <typename T>
T V(T value) {
  return value;
}

// Fixture for a round trip: Write turns one window's sheet into bytes and fills pool_, and the
// test reads those bytes into another sheet with the same pool. The bytes alone are not enough,
// because some strings live only in the pool.
class StyleRecords : public EditorTest {
 protected:
  static StyleDescription Blank() {
    StyleDescription d;
    qd::InitStyleRecord(&d);
    return d;
  }
  static LRESULT Make(HWND editor, const char16_t* parent, StyleDescription d) {
    return SendMessageW(editor, QDM_CREATESTYLE, reinterpret_cast<WPARAM>(parent), reinterpret_cast<LPARAM>(&d));
  }
  // The sheet lives in a global memory block, so the pointer is valid only inside f, between lock
  // and unlock; don't keep it or any node beyond that.
  static void WithSheet(HWND editor, const std::function<void(qd::StyleSheet*)>& f) {
    WithInstance(editor, [&](qd::CEditorInstance* instance) {
      auto* sheet = static_cast<qd::StyleSheet*>(GlobalLock(instance->style_sheet));
      f(sheet);
      GlobalUnlock(instance->style_sheet);
    });
  }
  // A style as a window reports it, with its strings copied out so that they outlive the BSTRs
  // they came from.
  struct Seen {
    StyleDescription d;
    std::u16string face, parent, following;
  };
  static std::u16string Take(WCHAR* bstr) {
    std::u16string text = bstr ? std::u16string(bstr) : std::u16string();
    SysFreeString(bstr);
    return text;
  }
  static Seen Get(HWND editor, const char16_t* name) {
    Seen s{Blank(), {}, {}, {}};
    EXPECT_EQ(SendMessageW(editor, QDM_GETSTYLE, reinterpret_cast<WPARAM>(name), reinterpret_cast<LPARAM>(&s.d)), 1)
        << std::string(name, name + std::char_traits<char16_t>::length(name));
    s.face = Take(s.d.face_name);
    s.parent = Take(s.d.parent_name);
    s.following = Take(s.d.following_style);
    // Take has freed these strings, so the pointers are cleared rather than returned dangling.
    s.d.face_name = s.d.parent_name = s.d.following_style = nullptr;
    return s;
  }
  // Numbers, counts and writes the sheet of the editor.
  std::vector<uint8_t> Write(HWND editor, uint32_t* count) {
    std::vector<uint8_t> bytes;
    WithSheet(editor, [&](qd::StyleSheet* sheet) {
      // The order matters: records refer to each other by number, so numbering comes first.
      // Counting then gives the size for the buffer, and writing fills it.
      qd::NumberStyles(sheet);
      uint32_t size = 0;
      *count = 0;
      ASSERT_TRUE(qd::CountStyles(sheet->paragraph_root, count, &size, &pool_, 7));
      bytes.resize(size);
      uint8_t* end = qd::StyleToRecord(sheet->paragraph_root, bytes.data(), &pool_);
      // Counting and writing work out the size separately; if they disagree, the writer has left a
      // gap or run past the buffer.
      EXPECT_EQ(static_cast<size_t>(end - bytes.data()), bytes.size());
    });
    return bytes;
  }
  // The pool is kept until here because reading the records needs it long after Write has
  // returned.
  void TearDown() override {
    qd::FreeStringPool(&pool_);
    EditorTest::TearDown();
  }
  qd::SaveStringPool pool_;
};

TEST_F(StyleRecords, ASheetWrittenAndTakenOverReadsBackTheSame) {
  HWND from = Create();
  ASSERT_NE(from, nullptr);
  StyleDescription a = Blank();
  a.name = u"A";
  a.font_size = 300;
  a.face_name = const_cast<WCHAR*>(u"Courier New");
  a.left_indent = 567;
  a.tab_stops[0] = {2, 1000};
  a.tab_leaders[0] = 2;
  ASSERT_EQ(Make(from, u"", a), 1);
  StyleDescription b = Blank();
  b.name = u"B";
  b.text_color = 0x00FF00;
  ASSERT_EQ(Make(from, u"A", b), 1);
  StyleDescription k = Blank();
  k.name = u"K";
  k.kind = 2;
  k.font_attributes = 0x04;  // bold only
  ASSERT_EQ(Make(from, u"", k), 1);
  // The following style is added afterwards because B did not exist when A was created.
  StyleDescription follow = Blank();
  follow.following_style = const_cast<WCHAR*>(u"B");
  ASSERT_EQ(SendMessageW(from, QDM_MODIFYSTYLE, reinterpret_cast<WPARAM>(u"A"), reinterpret_cast<LPARAM>(&follow)), 1);
  // A numbered list with a prefix of several characters travels through the string pool.
  WithSheet(from, [](qd::StyleSheet* sheet) {
    // The list format is put straight into the node. The paragraph format is copied out, changed
    // and copied back, since a packed member can't safely be used through a reference.
    qd::StyleNode* node = qd::FindStyleByName(sheet->paragraph_root, u"B");
    qd::ParagraphFormat p;
    std::memcpy(&p, &node->format.paragraph, sizeof(p));
    p.list_type = 3;
    p.list_level = 1;
    std::memcpy(p.list_format.number_prefix, u"(a)", sizeof(u"(a)"));
    std::memcpy(&node->format.paragraph, &p, sizeof(p));
  });

  uint32_t count = 0;
  const std::vector<uint8_t> bytes = Write(from, &count);
  ASSERT_EQ(count, 4u);  // [Normal], A, B, K
  qd::StyleRecord first;
  std::memcpy(&first, bytes.data(), sizeof(first));
  // 274 fixed bytes and the name with its terminator: "[Normal]" takes 9 * 2 = 18, which makes
  // 292.
  EXPECT_EQ(V(first.size), 274u + sizeof(u"[Normal]"));
  EXPECT_EQ(V(first.base), 0);
  qd::StyleRecord second;
  // The stored size is the step to the next record; the lengths vary with the names.
  std::memcpy(&second, bytes.data() + first.size, sizeof(second));
  // Numbers start at 1, so base 1 is [Normal], while the 0 in the first record means no parent.
  EXPECT_EQ(V(second.base), 1);
  EXPECT_EQ(V(second.following), 3) << "B is the third record";

  // Both windows stay open, so that every style can be read from each and compared directly.
  HWND to = Create(nullptr, RECT{10, 10, 410, 310}, 8);
  ASSERT_NE(to, nullptr);
  WithSheet(to, [&](qd::StyleSheet* sheet) {
    qd::LoadedStyleTable table{};
    ASSERT_TRUE(qd::ReadStyleRecords(bytes.data(), bytes.size(), count, pool_, &table));
    ASSERT_TRUE(qd::ResolveLoadedStyles(sheet, &table));
    EXPECT_EQ(qd::MergeLoadedStyles(sheet, table), 3u) << "[Normal] exists and is kept";
    // The table can go once merging is done; the sheet keeps what it has taken over, as the reads
    // below show.
    qd::FreeLoadedStyleTable(&table);
  });
  for (const char16_t* name : {u"A", u"B", u"K"}) {
    const Seen was = Get(from, name);
    const Seen now = Get(to, name);
    EXPECT_EQ(now.face, was.face);
    EXPECT_EQ(now.parent, was.parent);
    EXPECT_EQ(now.following, was.following);
    EXPECT_EQ(V(now.d.kind), V(was.d.kind));
    EXPECT_EQ(V(now.d.font_size), V(was.d.font_size));
    EXPECT_EQ(V(now.d.font_attributes), V(was.d.font_attributes));
    EXPECT_EQ(V(now.d.text_color), V(was.d.text_color));
    EXPECT_EQ(V(now.d.left_indent), V(was.d.left_indent));
    EXPECT_EQ(V(now.d.list_kind), V(was.d.list_kind));
    EXPECT_EQ(std::memcmp(now.d.tab_stops, was.d.tab_stops, sizeof(now.d.tab_stops)), 0);
    EXPECT_EQ(std::memcmp(now.d.tab_leaders, was.d.tab_leaders, sizeof(now.d.tab_leaders)), 0);
  }
  // Fixed expectations as well, because the comparison above would also pass if both windows gave
  // the same wrong answer.
  EXPECT_EQ(Get(to, u"A").following, u"B");
  EXPECT_EQ(Get(to, u"B").parent, u"A");
  WithSheet(to, [](qd::StyleSheet* sheet) {
    const qd::StyleNode* node = qd::FindStyleByName(sheet->paragraph_root, u"B");
    char16_t prefix[20];  // the format is packed: copy the text out before reading it
    std::memcpy(prefix, node->format.paragraph.list_format.number_prefix, sizeof(prefix));
    // Ends the text even if the stored prefix fills the whole field.
    prefix[19] = 0;
    EXPECT_EQ(std::u16string(prefix), u"(a)");
  });
  DestroyWindow(to);
  DestroyWindow(from);
}

TEST_F(StyleRecords, ADeletedStyleWritesOneRecordFewerAndLaterNumbersMoveUp) {
  HWND editor = Create();
  ASSERT_NE(editor, nullptr);
  for (const char16_t* name : {u"A", u"B", u"C"}) {
    StyleDescription d = Blank();
    d.name = name;
    ASSERT_EQ(Make(editor, u"", d), 1);
  }
  StyleDescription follow = Blank();
  follow.following_style = const_cast<WCHAR*>(u"C");
  ASSERT_EQ(SendMessageW(editor, QDM_MODIFYSTYLE, reinterpret_cast<WPARAM>(u"A"), reinterpret_cast<LPARAM>(&follow)), 1);
  WithSheet(editor, [](qd::StyleSheet* sheet) {
    // Sets the bit directly, so B is still in the tree and the writer has to skip it. Without it
    // the numbers would be [Normal] 1, A 2, B 3 and C 4.
    qd::FindStyleByName(sheet->paragraph_root, u"B")->flags |= 2;  // pending delete
  });
  uint32_t count = 0;
  const std::vector<uint8_t> bytes = Write(editor, &count);
  EXPECT_EQ(count, 3u);
  qd::StyleRecord a;
  // Skips the [Normal] record, 274 + 18 = 292 bytes, to reach A, the second one.
  std::memcpy(&a, bytes.data() + 274 + sizeof(u"[Normal]"), sizeof(a));
  EXPECT_EQ(V(a.following), 3) << "C moved up to record 3";
  WithSheet(editor, [](qd::StyleSheet* sheet) {
    // B is still linked in front of C and is reached that way. Its number 0 shows that numbering
    // passed over it, and the bit is cleared again before the window goes.
    qd::StyleNode* b = qd::FindStyleByName(sheet->paragraph_root, u"C")->previous_sibling;
    EXPECT_EQ(b->number, 0);
    b->flags &= ~2u;
  });

  // A record whose name runs past the bytes is refused and leaves nothing behind.
  qd::LoadedStyleTable table{};
  // One byte less cuts into the name at the end of the last record, while the earlier records are
  // complete. The table must still come back empty, so there is nothing to free here.
  EXPECT_FALSE(qd::ReadStyleRecords(bytes.data(), bytes.size() - 1, count, pool_, &table));
  EXPECT_EQ(table.records, nullptr);
  EXPECT_EQ(table.count, 0u);
  DestroyWindow(editor);
}

}  // namespace
}  // namespace qdtest
