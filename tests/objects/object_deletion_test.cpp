// Objects across edits: deleting by message, typing around the object character, the
// paragraph anchors, and the deletion notice.
#include <gtest/gtest.h>

#include "core/notifications.h"
#include "core/errors.h"
#include "objects_fixture.h"

namespace objects_test {
namespace {

using Deletion = ObjectsTest;

size_t ObjectCharAt(const std::u16string& text) { return text.find(u'\x01'); }

TEST_F(Deletion, DeletingAnImageRemovesItsCharacterOnceAndTheEntryAfterTheMessage) {
  Type(u"ab");
  Select(1, 1);
  const auto id = static_cast<uint16_t>(InsertPng(20, 10));
  ASSERT_NE(id, 0);
  Type(u"c");
  const LRESULT length = Length();
  LRESULT kind_in_handler = -2;
  LRESULT second_delete = -2;
  LRESULT length_in_handler = -2;
  Log().on_notify = [&](const NotificationRecord& record) -> LRESULT {
    if (record.code == QDN_OBJECTDELETED) {
      kind_in_handler = Send(QDM_GETOBJECTKIND, record.value);
      second_delete = Send(QDM_DELETEOBJECT, record.value);
      length_in_handler = Length();
    }
    return 0;
  };
  EXPECT_EQ(Send(QDM_DELETEOBJECT, id), 2);
  Log().on_notify = nullptr;
  EXPECT_EQ(Length(), length - 1);
  EXPECT_EQ(kind_in_handler, QDOBJ_IMAGE) << "the entry stays readable until the notice is delivered";
  EXPECT_EQ(second_delete, 0) << "an object marked deleted is not deleted again";
  EXPECT_EQ(length_in_handler, length - 1) << "the second request deleted no character";
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, id), -1);
  EXPECT_EQ(RawText(), u"acb");
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTDELETED), 1);
}

TEST_F(Deletion, AnotherWindowsObjectIsNotDeletedThroughThisWindow) {
  HWND second = Create(nullptr, RECT{10, 320, 410, 500}, 8);
  ASSERT_NE(second, nullptr);
  Type(u"xyz", second);
  const auto id = static_cast<uint16_t>(InsertPng(20, 10));
  ASSERT_NE(id, 0);
  EXPECT_EQ(SendMessageW(second, QDM_DELETEOBJECT, id, 0), 0);
  EXPECT_EQ(RawText(second), u"xyz");
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, id), QDOBJ_IMAGE);
  DestroyWindow(second);
}

TEST_F(Deletion, TypingAfterTheObjectCharacterLeavesItTypingBeforeMovesIt) {
  Type(u"ab");
  Select(1, 1);
  const auto id = static_cast<uint16_t>(InsertPng(20, 10));
  ASSERT_NE(id, 0);
  EXPECT_EQ(ObjectCharAt(RawText()), 1u);
  Type(u"x");  // the caret stands right after the object character
  EXPECT_EQ(RawText(), u"a\x01xb");
  Select(0, 0);
  Type(u"y");
  EXPECT_EQ(RawText(), u"ya\x01xb");
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, id), QDOBJ_IMAGE);
  // The object still stands at its character: deleting it by message takes that one.
  EXPECT_EQ(Send(QDM_DELETEOBJECT, id), 2);
  EXPECT_EQ(RawText(), u"yaxb");
}

TEST_F(Deletion, TheParagraphAnchorSurvivesLosingOnlyTheMarkBeforeIt) {
  Type(u"ab\ncd");
  ObjectInsertRequest request = Request(1, 100, 0, 400, 400, QDOF_PARAGRAPH);
  request.text_position = 4;  // in the second paragraph
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, request));
  ASSERT_NE(id, 0) << std::hex << TakeError();
  Log() = qdtest::HostLog{};
  Select(3, 2);  // the paragraph mark only
  Type(u"\b");
  EXPECT_EQ(RawText(), u"abcd");
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTDELETED), 0);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, id), QDOBJ_BARCODE);
  Type(u"\n");  // the mark again: the object now belongs to the first paragraph
  const auto second = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, request));
  ASSERT_NE(second, 0);
  Log() = qdtest::HostLog{};
  Select(4, 2);  // the mark and the second paragraph's first character
  Type(u"\b");
  EXPECT_EQ(RawText(), u"abd");
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTDELETED), 1);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, second), -1);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, id), QDOBJ_BARCODE);
}

TEST_F(Deletion, AnErrorInTheSameMessageKeepsTheDeletionNotice) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 100, 100, 500, 500)));
  ASSERT_NE(id, 0);
  (void)TakeError();
  Log() = qdtest::HostLog{};
  // The notice is queued, then an error of the same message clears the queue.
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    (void)qd::AddNotificationEntry(&instance->notifications, QDN_OBJECTDELETED, id, 0, 1);
    (void)qd::AddNotificationEntry(&instance->notifications, QDN_CONTENTCHANGED, 0, 0, 1);
  });
  qd::ReportError(editor_, QDERR_UNKNOWN_OBJECT, 1);
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    ASSERT_EQ(instance->notifications.count, 1);
    EXPECT_EQ(instance->notifications.entries[0].code, QDN_OBJECTDELETED);
    qd::ClearNotificationQueue(&instance->notifications);
  });
  (void)qd::TakePendingError();
}

}  // namespace
}  // namespace objects_test
