// The range-field records of the native format: which entries a piece holds and how they are
// cut to it, the string pool, saving and loading every kind, and pasting.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/save_string_pool.h"
#include "edit/typing_fixture.h"
#include "io/native_range_records.h"
#include "qdwin/oleauto.h"
#include "qdwin/test.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

// The tests share one pattern: Add puts entries into an editor, Entries turns what the editor
// reports into text, and Image and Load carry a document through the native format into another
// window. A round trip holds when the Entries text from before saving equals the text read after
// loading, so one string comparison covers positions, flags, ids and strings. Two tests also plan
// or convert the records directly, to see the stored bytes that a round trip would hide.
class RangeFieldRecordsTest : public TypingTest {
 protected:
  // The paste test leaves a copy on the clipboard. It is reset here, before the base class tears
  // down the editor, so that no later test can find it.
  void TearDown() override {
    QdTestResetClipboard();
    TypingTest::TearDown();
  }
  // Everything not set here is zero, so name and second are null and the id is 0 unless a test
  // fills them in before Add.
  static RangeFieldInfo Info(int kind, int32_t start, int32_t length) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = static_cast<WORD>(kind);
    info.start = start;
    info.length = length;
    return info;
  }
  // The record is taken by value: whatever the message writes into it stays in this copy, and the
  // caller's record can be used again.
  LRESULT Add(HWND window, RangeFieldInfo info) {
    return SendMessageW(window, QDM_ADDRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info));
  }
  // One line per entry of every kind: start, end, flags, id, name and second string.
  static std::string Entries(HWND window) {
    std::string out;
    for (int kind = 0; kind < 6; ++kind) {
      const auto count = static_cast<int>(SendMessageW(window, QDM_GETRANGEFIELDCOUNT, kind, 0));
      // Entries are numbered from 1, so the loop runs up to and including the count.
      for (int i = 1; i <= count; ++i) {
        RangeFieldInfo info = Info(kind, 0, 0);
        info.index = static_cast<DWORD>(i);
        info.request_flags = 1;
        // An entry that can't be read leaves no line, so it shows up as a difference when two
        // listings are compared.
        if (SendMessageW(window, QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info)) != 1) continue;
        WCHAR* name = info.name;
        WCHAR* second = info.second;
        const int32_t start = info.start;
        const int32_t length = info.length;
        // A target of id 5 at position 2, without length or name, reads "3:2+0 f132 #5 /mark":
        // kind 3, start 2, length 0, flags 132 in decimal, then name and second string around the
        // slash.
        out += std::to_string(kind) + ":" + std::to_string(start) + "+" + std::to_string(length) + " f" +
               std::to_string(static_cast<uint16_t>(info.flags)) + " #" + std::to_string(info.id) + " " +
               Utf8(name) + "/" + Utf8(second) + "\n";
        // The returned strings belong to the caller. They are freed only after the line is built
        // from them, and SysFreeString accepts null.
        SysFreeString(name);
        SysFreeString(second);
      }
    }
    return out;
  }
  static std::string Utf8(const WCHAR* text) {
    std::string out;
    // Keeps only the low byte of each unit, which is enough for the ASCII names used here; a null
    // pointer gives an empty string.
    for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
    return out;
  }
  static std::vector<uint8_t> Image(HWND window) {
    auto block = reinterpret_cast<HGLOBAL>(SendMessageW(window, QDM_SAVENATIVE, 0, 0));
    std::vector<uint8_t> bytes;
    if (block == nullptr) return bytes;
    const auto* at = static_cast<const uint8_t*>(GlobalLock(block));
    // The whole block is copied, so its GlobalSize is the image's length.
    // EveryKindSurvivesSavingAndLoading holds that length against QDM_GETNATIVESIZE.
    bytes.assign(at, at + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }
  static bool Load(HWND window, const std::vector<uint8_t>& image) {
    // With GMEM_FIXED the handle is the memory's address, so the bytes can be copied in without
    // GlobalLock. The block stays the caller's and is freed after loading.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
    std::memcpy(block, image.data(), image.size());
    const LRESULT end = SendMessageW(window, QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block));
    GlobalFree(block);
    return end != 0;
  }
};

TEST_F(RangeFieldRecordsTest, TwoCommentsOfOneAuthorShareThePooledName) {
  (void)Send(QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(u"Ann\0"));
  SetText(u"abcdefghijkl");
  ASSERT_EQ(1 << 16 | 1, Add(editor_, Info(5, 0, 3)));
  ASSERT_EQ(1 << 16 | 1, Add(editor_, Info(5, 5, 3)));
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    qd::SaveStringPool pool;
    qd::RangeRecordPlan plan;
    // The text has 12 letters and the range ends at 13, one past them, so both comments lie wholly
    // inside the piece and neither is cut.
    ASSERT_EQ(qd::kOk, qd::PlanRangeFieldRecords(instance, 0, 13, false, 0x404, &pool, &plan));
    EXPECT_EQ(2, plan.counts[5]);
    EXPECT_EQ(1, pool.count);
    // A comment's record takes 47 bytes, so the second one starts at byte 47 and its author id is
    // at 47 + 17 = 64. Both ids are 1 because the pool holds the name only once.
    ASSERT_EQ(2u * 47, plan.bytes[5].size());
    EXPECT_EQ(1, plan.bytes[5][17]) << "the first record's author id";
    EXPECT_EQ(1, plan.bytes[5][47 + 17]) << "the second record's author id";
    qd::FreeStringPool(&pool);
  });
}

TEST_F(RangeFieldRecordsTest, AnEntryAcrossPiecesIsStoredCutInEach) {
  SetText(std::u16string(200, u'x'));
  // Covers 90 to 120 and so crosses the boundary at 100 between the two pieces planned below.
  ASSERT_EQ(1 << 16 | 1, Add(editor_, Info(1, 90, 30)));
  ASSERT_EQ(1 << 16 | 1, Add(editor_, Info(0, 0, 100)));  // touches the second piece only at its start
  RangeFieldInfo target = Info(3, 100, 0);
  target.second = const_cast<WCHAR*>(u"t");
  ASSERT_EQ(1 << 16 | 1, Add(editor_, target));
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    // Record fields need not be aligned for their type, so they are copied out with memcpy instead
    // of being read through a cast pointer.
    auto read32 = [](const std::vector<uint8_t>& b, size_t at) {
      int32_t v = 0;
      std::memcpy(&v, b.data() + at, 4);
      return v;
    };
    auto read16 = [](const std::vector<uint8_t>& b, size_t at) {
      uint16_t v = 0;
      std::memcpy(&v, b.data() + at, 2);
      return v;
    };
    qd::SaveStringPool pool;
    qd::RangeRecordPlan plan;
    ASSERT_EQ(qd::kOk, qd::PlanRangeFieldRecords(instance, 0, 100, false, 0x404, &pool, &plan));
    ASSERT_EQ(1, plan.counts[1]);
    EXPECT_EQ(90, read32(plan.bytes[1], 0));
    // The end, 90 + 30 = 120, is cut to the piece's end at 100. Bit 0x800 must be set in this part
    // and also in the rest in the next piece.
    EXPECT_EQ(100, read32(plan.bytes[1], 4));
    EXPECT_EQ(0x800, read16(plan.bytes[1], 8) & 0x800);
    EXPECT_EQ(1, plan.counts[3]) << "a target at the piece's end belongs to it";
    // Positions count from the piece's start: 100 to 120 becomes 0 to 20. The plan is used again,
    // and a count of 1 instead of 2 shows that each call fills it afresh.
    ASSERT_EQ(qd::kOk, qd::PlanRangeFieldRecords(instance, 100, 201, false, 0x404, &pool, &plan));
    ASSERT_EQ(1, plan.counts[1]);
    EXPECT_EQ(0, read32(plan.bytes[1], 0));
    EXPECT_EQ(20, read32(plan.bytes[1], 4));
    EXPECT_EQ(0x800, read16(plan.bytes[1], 8) & 0x800);
    EXPECT_EQ(0, plan.counts[0]) << "a marked range that only touches the start is not written";
    // The expression comes to 0x80000: bit 4 is clear, which leaves out marked ranges, and bit
    // 0x80000 is set, which leaves out regions. Both entries reach into this piece, so only the
    // options can explain the zero counts.
    ASSERT_EQ(qd::kOk, qd::PlanRangeFieldRecords(instance, 0, 100, false, 0x80004 & ~0x4, &pool, &plan));
    EXPECT_EQ(0, plan.counts[0]) << "marked ranges only with option 4";
    EXPECT_EQ(0, plan.counts[1]) << "no regions with option 0x80000";
    qd::FreeStringPool(&pool);
  });
}

TEST_F(RangeFieldRecordsTest, EveryKindSurvivesSavingAndLoading) {
  (void)Send(QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(u"Ann\0"));
  SetText(u"one two three four five six seven");
  RangeFieldInfo marked = Info(0, 0, 3);
  marked.user_value = 42;
  marked.second = const_cast<WCHAR*>(u"note");
  ASSERT_EQ(1 << 16 | 1, Add(editor_, marked));
  RangeFieldInfo region = Info(1, 4, 3);
  region.name = const_cast<WCHAR*>(u"Bob");
  ASSERT_EQ(1 << 16 | 1, Add(editor_, region));
  RangeFieldInfo target = Info(3, 8, 0);
  target.second = const_cast<WCHAR*>(u"here");
  target.id = 5;
  ASSERT_EQ(1 << 16 | 1, Add(editor_, target));
  RangeFieldInfo comment = Info(5, 14, 4);
  comment.second = const_cast<WCHAR*>(u"said");
  ASSERT_EQ(1 << 16 | 1, Add(editor_, comment));
  (void)Send(QDM_SETBEHAVIOROPTIONS, 0, 0x40);
  // Change tracking has just been switched on, so the typed letter becomes an entry of kind 2. It
  // goes in behind the other entries, the last of which ends at 14 + 4 = 18, and so moves none of
  // them.
  PlaceCaret(20);
  Type(u"X");
  const std::string before = Entries(editor_);
  ASSERT_NE(before.find("2:20+1"), std::string::npos) << before;
  const std::vector<uint8_t> image = Image(editor_);
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(static_cast<size_t>(Send(QDM_GETNATIVESIZE, 0, 0)), image.size());
  HWND second = Create();
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(Load(second, image)) << std::hex << TakeError();
  EXPECT_EQ(before, Entries(second));
  // Equal bytes also cover what Entries doesn't print, such as the marked range's user value of
  // 42.
  EXPECT_EQ(image, Image(second)) << "saved again byte for byte";
  DestroyWindow(second);
}

// The document-level copy (writer option 0x8): every marked range with its document position
// in the trailer, read back into an emptied list on loading, nothing in the pieces.
TEST_F(RangeFieldRecordsTest, TrailerMarkedRangesKeepTheirDocumentPositions) {
  SetText(std::u16string(30000, u'x'));  // more than one piece
  RangeFieldInfo first = Info(0, 5, 10);
  first.name = const_cast<WCHAR*>(u"host");
  first.second = const_cast<WCHAR*>(u"note");
  first.user_value = 7;
  ASSERT_EQ(1 << 16 | 1, Add(editor_, first));
  // Ends at 29990, still inside the 30000 characters, so any clipping at a piece boundary would
  // change its start or length.
  RangeFieldInfo across = Info(0, 9990, 20000);  // over every piece boundary
  across.name = const_cast<WCHAR*>(u"host");
  ASSERT_EQ(1 << 16 | 1, Add(editor_, across));
  const std::string before = Entries(editor_);
  using SaveNativeProc = HGLOBAL (*)(HWND, UINT, DWORD, DWORD*);
  auto save = Export<SaveNativeProc>("QDTestSaveNative");
  for (const DWORD options : {DWORD{0x8}, DWORD{0x0}}) {
    DWORD error = 0;
    HGLOBAL block = save(editor_, 10, options, &error);
    ASSERT_NE(block, nullptr) << error;
    const auto* at = static_cast<const uint8_t*>(GlobalLock(block));
    const std::vector<uint8_t> image(at, at + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    HWND second = Create();
    ASSERT_NE(second, nullptr);
    // The receiving window gets a text and a range of its own first, so that the test can tell
    // replacing the list from adding to it.
    ASSERT_NE(0, SendMessageW(second, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"stale")));
    RangeFieldInfo stale = Info(0, 0, 2);
    ASSERT_EQ(1 << 16 | 1, Add(second, stale));
    ASSERT_TRUE(Load(second, image)) << std::hex << TakeError();
    if (options == 0x8) {
      EXPECT_EQ(before, Entries(second)) << "unclipped, ids, names and strings kept; the stale range gone";
      // The pooled name is stored once with the styles' strings.
      size_t hosts = 0;
      const std::u16string name = u"host";
      // The four UTF-16 units of the name take 8 bytes. The search moves on by single bytes
      // because the name may start at an odd offset; the text is all x and can't match. Two ranges
      // carry the name, yet one hit is expected.
      for (size_t i = 0; i + 8 <= image.size(); ++i) hosts += std::memcmp(image.data() + i, name.data(), 8) == 0;
      EXPECT_EQ(1u, hosts);
    } else {
      EXPECT_EQ("", Entries(second)) << "without the option nothing is stored";
    }
    DestroyWindow(second);
  }
}

// 8-bit pieces count their text in bytes: the records' positions are stored in bytes and read
// back as characters.
TEST_F(RangeFieldRecordsTest, EightBitPiecesStoreBytePositions) {
  qd::RangeRecordPlan plan;
  plan.counts[5] = 1;
  plan.bytes[5].assign(47, 0);
  const int32_t chars[2] = {2, 3};
  std::memcpy(plan.bytes[5].data(), chars, 8);
  plan.counts[3] = 1;
  plan.bytes[3].assign(32, 0);
  std::memcpy(plan.bytes[3].data(), &chars[1], 4);
  const uint32_t offsets[5] = {0, 2, 4, 5, 7};  // two double-byte characters, one single, one double
  // Entry i of the offsets is the byte at which character i starts, and the last entry is the
  // total. Position 2 becomes 4 and position 3 becomes 5, for the comment's start and end and for
  // the target's single position.
  qd::RangeRecordsToBytePositions(offsets, 4, &plan);
  int32_t stored[3] = {};
  std::memcpy(stored, plan.bytes[5].data(), 8);
  std::memcpy(&stored[2], plan.bytes[3].data(), 4);
  EXPECT_EQ(4, stored[0]);
  EXPECT_EQ(5, stored[1]);
  EXPECT_EQ(5, stored[2]) << "a target's start only";

  QdTestSetAnsiCodePage(932);
  // In code page 932 each of the three Japanese characters takes two bytes and each Latin letter
  // one. The comment over characters 2 to 5 therefore covers bytes 4 to 8, and the region over 4
  // to 6 covers bytes 6 to 9.
  SetText(u"\u65E5\u672Cab\u672Ccd");
  RangeFieldInfo comment = Info(5, 2, 3);
  comment.second = const_cast<WCHAR*>(u"c");
  ASSERT_EQ(1 << 16 | 1, Add(editor_, comment));
  RangeFieldInfo region = Info(1, 4, 2);
  ASSERT_EQ(1 << 16 | 1, Add(editor_, region));
  const std::string before = Entries(editor_);
  Select(7, 0);
  auto block = reinterpret_cast<HGLOBAL>(Send(QDM_GETSELECTIONDATA, 0, 0));
  ASSERT_NE(block, nullptr) << std::hex << TakeError();
  // With the text emptied, the entries compared at the end can only come from the inserted block.
  SetText(u"");
  EXPECT_NE(Send(QDM_INSERTDATA, reinterpret_cast<WPARAM>(block), 0), 0) << std::hex << TakeError();
  GlobalFree(block);
  QdTestSetAnsiCodePage(0);
  EXPECT_EQ(u"\u65E5\u672Cab\u672Ccd", Document().substr(0, 7));
  EXPECT_EQ(before, Entries(editor_));
}

TEST_F(RangeFieldRecordsTest, APastedTargetTakesAFreeId) {
  SetText(u"abcdefgh");
  RangeFieldInfo target = Info(3, 2, 0);
  target.id = 5;
  target.second = const_cast<WCHAR*>(u"mark");
  ASSERT_EQ(1 << 16 | 1, Add(editor_, target));
  // Copies characters 0 to 4, which takes in the target at 2.
  Select(4, 0);
  ASSERT_EQ(1, Send(WM_COPY, 1, 0));
  PlaceCaret(8);
  ASSERT_EQ(2, Send(WM_PASTE, 1, 0));
  EXPECT_EQ(2, Send(QDM_GETRANGEFIELDCOUNT, 3, 0));
  const std::string entries = Entries(editor_);
  EXPECT_NE(entries.find("3:2+0 f132 #5 /mark"), std::string::npos) << entries;
  // The copy goes in at 8, so its target lands at 8 + 2 = 10. Id 5 is still held by the original,
  // so the copy gets 1.
  EXPECT_NE(entries.find("3:10+0 f132 #1 /mark"), std::string::npos) << entries;
}

}  // namespace
}  // namespace qdtest
