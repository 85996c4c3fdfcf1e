// The field-edge rule through QDM_APPLYFIELDEDGE, and deleting fields with the text: which
// selections the field flags refuse and the deleted notice the host can still read data in.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "edit/typing_fixture.h"
#include "fields/text_field_access.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

class FieldEdgeMessagesTest : public TypingTest {
 protected:
  // "ab" + "XY" (a field with the given flags) + "cd"; the caret behind the field.
  void MakeField(WPARAM flags) {
    SetText(u"abcd");
    PlaceCaret(2);
    ASSERT_EQ(1, Send(QDM_INSERTFIELD, flags, reinterpret_cast<LPARAM>(u"XY")));
    ASSERT_EQ(u"abXYcd", Document().substr(0, 6));
  }
  int32_t FieldEnd() { return static_cast<int32_t>(Send(QDM_GETFIELDPOSITION, 1, 0) >> 16); }
};

TEST_F(FieldEdgeMessagesTest, AtTheStartTheTypingRunJoinsTheFieldOnce) {
  MakeField(0x10);
  PlaceCaret(2);
  EXPECT_EQ(1, Send(QDM_APPLYFIELDEDGE, 4, 0));
  EXPECT_EQ(0, Send(QDM_APPLYFIELDEDGE, 4, 0));
  Type(u"Z");
  EXPECT_EQ(u"abZXYcd", Document().substr(0, 7));
  std::u16string text(8, u'\0');
  ASSERT_EQ(1, Send(QDM_GETFIELDTEXT, 1, reinterpret_cast<LPARAM>(text.data())));
  EXPECT_EQ(u"ZXY", std::u16string(text.c_str()));
}

TEST_F(FieldEdgeMessagesTest, AtTheEndTypedTextStaysOutside) {
  MakeField(0x10 | 0x40000000);  // the typing format stays in the field
  EXPECT_EQ(4, Caret());
  EXPECT_EQ(1, Send(QDM_APPLYFIELDEDGE, 4, 0));
  Type(u"Z");
  EXPECT_EQ(u"abXYZcd", Document().substr(0, 7));
  EXPECT_EQ(4, FieldEnd());
}

TEST_F(FieldEdgeMessagesTest, WithoutFieldsTheRuleAnswersNothing) {
  SetText(u"abcd");
  PlaceCaret(2);
  EXPECT_EQ(0, Send(QDM_APPLYFIELDEDGE, 4, 0));
}

TEST_F(FieldEdgeMessagesTest, FieldFlagsDecideWhichSelectionsMayGo) {
  struct Case {
    WPARAM flags;
    int32_t caret, anchor;
    bool deleted;
  };
  const Case cases[] = {
      {0x01, 2, 4, true},   // exactly the field
      {0x01, 1, 4, false},  // the field and one more character
      {0x01, 3, 5, true},   // part of it
      {0x02, 3, 4, false},  // any overlap
      {0x02, 4, 6, true},   // behind it
      {0x00, 1, 5, true},
  };
  for (const Case& c : cases) {
    MakeField(c.flags);
    Log() = HostLog{};
    Select(c.caret, c.anchor);
    (void)Send(WM_CLEAR, 0, 0);
    const bool gone = Document().substr(0, 6) != u"abXYcd";
    EXPECT_EQ(c.deleted, gone) << c.flags << " " << c.caret << " " << c.anchor;
    const bool whole = c.deleted && c.caret <= 2 && c.anchor >= 4;
    EXPECT_EQ(whole ? 1 : 0, Notices(QDN_FIELDDELETED)) << c.flags << " " << c.caret;
  }
}

TEST_F(FieldEdgeMessagesTest, TheDeletedLinksDataIsReadableUntilTheMessageEnds) {
  SetText(u"abcd");
  PlaceCaret(2);
  const char16_t address[] = u"http://x";
  InsertFieldRequest request{};
  request.text = u"XY";
  request.type = QDFT_HYPERLINK;
  request.data = address;
  request.data_size = sizeof(address);
  ASSERT_EQ(1, Send(QDM_INSERTTYPEDFIELD, 0, reinterpret_cast<LPARAM>(&request)));
  std::u16string seen;
  HWND editor = editor_;
  Log().on_notify = [&](const NotificationRecord& record) -> LRESULT {
    if (record.code != QDN_FIELDDELETED) return 0;
    qd::FieldTypeData data{};
    data.request_flags = 2;  // the stored block itself
    if (SendMessageW(editor, QDM_GETFIELDTYPEDATA, 1, reinterpret_cast<LPARAM>(&data)) == 0) return 0;
    HGLOBAL block = nullptr;
    std::memcpy(&block, reinterpret_cast<const char*>(&data) + offsetof(qd::FieldTypeData, data), sizeof(block));
    if (const auto* text = static_cast<const char16_t*>(GlobalLock(block))) {
      seen = text;
      GlobalUnlock(block);
    }
    return 0;
  };
  Select(2, 4);
  (void)Send(WM_CLEAR, 0, 0);
  Log().on_notify = nullptr;
  EXPECT_EQ(1, Notices(QDN_FIELDDELETED));
  EXPECT_EQ(u"http://x", seen);
  qd::FieldTypeData after{};
  EXPECT_EQ(0, Send(QDM_GETFIELDTYPEDATA, 1, reinterpret_cast<LPARAM>(&after)));
}

}  // namespace
}  // namespace qdtest
