// Following a target link: the caret goes to the target its type data names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/editor_instance.h"
#include "edit/typing_fixture.h"
#include "fields/field_link.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

// Puts links and named targets into a text, follows the links through qd::FollowFieldLink and
// checks where the caret ends. Target adds the named range field, Link inserts a field whose type
// data is a name, and Follow calls the function directly on the editor's instance. Each test sets
// the text, then the targets, then the links, so the text a link brings in pushes the targets
// behind it further on, and expected positions must allow for that.
class FieldLinkTest : public TypingTest {
 protected:
  LRESULT Target(int32_t start, const char16_t* name) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = 3;
    info.start = start;
    info.second = const_cast<WCHAR*>(name);
    return Send(QDM_ADDRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info));
  }
  // A field at the caret showing "go" whose type data is the name, with or without its zero.
  uint16_t Link(uint8_t type, const std::u16string& name, bool terminated, uint8_t extra = 0) {
    InsertFieldRequest request{};
    request.size = sizeof(request);
    request.text = u"go";
    // The extra byte lands in bits 16 to 23 of the flags: 0x08 becomes 0x00080000.
    request.flags = static_cast<DWORD>(extra) << 16;
    request.type = type;
    request.data = name.c_str();
    // The size counts bytes: "here" gives 8 without its zero and 10 with it, so an unterminated
    // name is bounded by its size alone.
    request.data_size = static_cast<DWORD>((name.size() + (terminated ? 1 : 0)) * sizeof(char16_t));
    return static_cast<uint16_t>(Send(QDM_INSERTTYPEDFIELD, 0, reinterpret_cast<LPARAM>(&request)) & 0xFFFF);
  }
  bool Follow(uint16_t id) {
    bool followed = false;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { followed = qd::FollowFieldLink(editor_, instance, id); });
    return followed;
  }
};

TEST_F(FieldLinkTest, ALinkTakesTheCaretToTheNamedTarget) {
  SetText(u"0123456789abcdefghij");
  ASSERT_EQ(1 << 16 | 1, Target(5, u"five"));
  ASSERT_EQ(1 << 16 | 1, Target(15, u"here"));
  PlaceCaret(0);
  const uint16_t link = Link(QDFT_TARGETLINK, u"here", false);
  ASSERT_NE(0, link) << std::hex << TakeError();
  const uint16_t terminated = Link(QDFT_TARGETLINK, u"five", true);
  ASSERT_NE(0, terminated);
  PlaceCaret(1);
  EXPECT_TRUE(Follow(link));
  // Each link put "go" in front of both targets, so 15 became 15 + 2 + 2 = 19, and 5 became 9
  // below.
  EXPECT_EQ(19, Caret()) << "the target moved behind the two fields' text";
  EXPECT_TRUE(Follow(terminated));
  EXPECT_EQ(9, Caret());
}

TEST_F(FieldLinkTest, OnlyATargetLinkToAnExistingTargetIsFollowed) {
  SetText(u"0123456789");
  ASSERT_EQ(1 << 16 | 1, Target(5, u"five"));
  PlaceCaret(0);
  const uint16_t unknown = Link(QDFT_TARGETLINK, u"six", false);
  const uint16_t hyperlink = Link(QDFT_HYPERLINK, u"five", false);
  ASSERT_NE(0, unknown);
  ASSERT_NE(0, hyperlink);
  PlaceCaret(1);
  // Three ways to fail: a name no target has, a field of another type although its data names a
  // real target, and an id no field has. The caret must stay at 1 after all three.
  EXPECT_FALSE(Follow(unknown));
  EXPECT_FALSE(Follow(hyperlink));
  EXPECT_FALSE(Follow(999));
  EXPECT_EQ(1, Caret());
}

// Removing a range field with its text (mode 1) over the whole text of a target link.
TEST_F(FieldLinkTest, AnEmptiedLinkGoesAndTakesTheTargetItOwns) {
  for (const bool owns : {true, false}) {
    SetText(u"0123456789");
    ASSERT_EQ(1 << 16 | 1, Target(8, u"here"));
    PlaceCaret(2);
    const uint16_t link = Link(QDFT_TARGETLINK, u"here", false, owns ? 0x08 : 0);
    ASSERT_NE(0, link);
    RangeFieldInfo marked{};
    marked.size = sizeof(marked);
    marked.kind = 0;
    marked.start = 2;
    marked.length = 2;  // "go"
    ASSERT_EQ(1, Send(QDM_ADDRANGEFIELD, 0, reinterpret_cast<LPARAM>(&marked)) & 0xFFFF);
    // Drops the notices of the setup, so the count below holds only what the removal sends.
    Log().events.clear();
    // The record is used again to name the range field by its index, no longer by its place.
    marked.start = 0;
    marked.length = 0;
    marked.index = 1;
    EXPECT_EQ(1, Send(QDM_REMOVERANGEFIELD, 1, reinterpret_cast<LPARAM>(&marked)));
    EXPECT_EQ(u"0123456789", Document().substr(0, 10));
    EXPECT_EQ(1, Notices(QDN_FIELDDELETED)) << owns;
    EXPECT_EQ(owns ? 0 : 1, Send(QDM_GETRANGEFIELDCOUNT, 3, 0)) << "the owned target goes with its link";
    EXPECT_EQ(0, Send(QDM_GETRANGEFIELDCOUNT, 0, 0));
  }
}

}  // namespace
}  // namespace qdtest
