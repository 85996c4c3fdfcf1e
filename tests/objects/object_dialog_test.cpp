// Applying the object attributes dialog's record (QDM_APPLYOBJECTDIALOG): place, rights and
// the attributes a host keeps for its barcodes and drawings.
#include <gtest/gtest.h>

#include <cstring>

#include "objects_fixture.h"

namespace objects_test {
namespace {

// Applies dialog records and reads the objects back through the editor's other messages. Each test
// starts from the full record that Fixed builds, changes the fields it is about and sends it with
// Apply, whose reply is 2 for a change, 1 when nothing differs and 0 for an object that does not
// exist. For host attributes, HostKeepingAttributes copies what the editor hands over into the
// static LastSet. The undo tests clear the undo list first, so the applied record is the only step
// they walk through.
HostObjectAttributes& LastSet() {
  static HostObjectAttributes attributes{};
  return attributes;
}

// Copies the attributes during the call, so the test can read them once Apply has returned, and
// answers 1 for having taken them. Other messages go on to RecordingOwner.
LRESULT HostKeepingAttributes(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == QDN_SETHOSTOBJECTATTRIBUTES) {
    std::memcpy(&LastSet(), reinterpret_cast<const void*>(lparam), sizeof(HostObjectAttributes));
    return 1;
  }
  return RecordingOwner(message, wparam, lparam);
}

class ObjectDialog : public ObjectsTest {
 protected:
  // A record describes the whole object, so a field left at zero is applied too and does not mean
  // "keep". The size of 1500 x 1500 equals that of the barcodes inserted below, so only the place
  // or a field the test sets differs. An object of another size needs its width or height set as
  // well.
  ObjectDialogRecord Fixed(uint16_t id, int32_t x, int32_t y) {
    ObjectDialogRecord d{};
    d.id = id;
    d.insertion_mode = 1;
    d.anchoring = 2;
    d.x = x;
    d.y = y;
    d.width = 1500;
    d.height = 1500;
    d.horizontal_scale = d.vertical_scale = 100;
    d.movable = 1;
    d.sizeable = 1;
    d.z_order = 0;
    return d;
  }
  LRESULT Apply(uint16_t id, const ObjectDialogRecord& d) {
    return Send(QDM_APPLYOBJECTDIALOG, id, reinterpret_cast<LPARAM>(&d));
  }
};

TEST_F(ObjectDialog, AFixedObjectMovesToTheRecordsPlace) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500)));
  ASSERT_NE(id, 0);
  // Drops what the insertion logged, so the count below covers only the move.
  Log() = qdtest::HostLog{};
  EXPECT_EQ(Apply(id, Fixed(id, 1500, 900)), 2);
  const RECT stored = StoredRect(id);
  EXPECT_EQ(stored.left, 1500);
  EXPECT_EQ(stored.top, 900);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTMOVED), 1);
  EXPECT_EQ(Apply(id, Fixed(id, 1500, 900)), 1) << "the same record changes nothing";
}

TEST_F(ObjectDialog, TheRightsToMoveAndSizeFollowTheRecord) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500)));
  ObjectDialogRecord d = Fixed(id, 300, 300);
  d.movable = 0;
  d.sizeable = 0;
  EXPECT_EQ(Apply(id, d), 2);
  ObjectInsertRequest r{};
  r.version = 3405;
  ASSERT_EQ(Send(QDM_GETOBJECTATTRIBUTESEX, id, reinterpret_cast<LPARAM>(&r)), 1);
  // The flags state the rights the other way round: a set bit takes one away. With both rights
  // gone 0x300 is set, and giving back the right to move clears 0x100 and leaves 0x200.
  EXPECT_EQ(r.flags & 0x300, 0x300u);
  d.movable = 1;
  EXPECT_EQ(Apply(id, d), 2);
  ASSERT_EQ(Send(QDM_GETOBJECTATTRIBUTESEX, id, reinterpret_cast<LPARAM>(&r)), 1);
  EXPECT_EQ(r.flags & 0x300, 0x200u);
}

TEST_F(ObjectDialog, ABarcodesHostGetsItsAttributesBack) {
  Send(QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&HostKeepingAttributes));
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500)));
  ObjectDialogRecord d = Fixed(id, 300, 300);
  d.transparency = 55;
  d.barcode_type = 3;
  d.barcode_value = 0x1234;
  EXPECT_EQ(Apply(id, d), 2) << "the host took them";
  EXPECT_EQ(LastSet().size, 118);
  EXPECT_EQ(LastSet().id, id);
  EXPECT_EQ(LastSet().kind, 8);
  // The dialog counts transparency and the host opacity, so 55 arrives as 255 - 55 = 200.
  EXPECT_EQ(LastSet().opacity, 200);
  EXPECT_EQ(LastSet().barcode_type, 3);
  const DWORD value = LastSet().barcode_value;  // packed: read into an aligned copy
  EXPECT_EQ(value, 0x1234u);
}

TEST_F(ObjectDialog, AGoneObjectIsReported) {
  // No object is inserted in this test, so id 9 names none.
  ObjectDialogRecord d = Fixed(9, 0, 0);
  Log() = qdtest::HostLog{};
  EXPECT_EQ(Apply(9, d), 0);
  EXPECT_EQ(TakeError(), Public(QDERR_OBJECT_GONE));
}

TEST_F(ObjectDialog, AnAppliedRecordIsOneUndoStepThatPutsBackPlaceAndDescription) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500)));
  ASSERT_NE(id, 0);
  Send(QDM_SETOBJECTDESCRIPTION, id, reinterpret_cast<LPARAM>(u"scanned at the door"));
  Send(QDM_CLEARUNDO, 0, 0);
  // The message returns a string that the caller has to free, so the lambda copies it first. A
  // null reply counts as an empty description.
  const auto description = [&] {
    auto text = reinterpret_cast<BSTR>(Send(QDM_GETOBJECTDESCRIPTION, id, 0));
    std::u16string out = text != nullptr ? std::u16string(text) : std::u16string();
    if (text != nullptr) SysFreeString(text);
    return out;
  };
  EXPECT_EQ(Apply(id, Fixed(id, 1500, 900)), 2);
  ASSERT_EQ(description(), u"") << "the record carries no description";
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 52) << "a barcode changed";
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_EQ(StoredRect(id).left, 300);
  EXPECT_EQ(StoredRect(id).top, 300);
  EXPECT_EQ(description(), u"scanned at the door");
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  EXPECT_EQ(StoredRect(id).left, 1500);
  EXPECT_EQ(StoredRect(id).top, 900);
  EXPECT_EQ(description(), u"");
  // A second undo after the redo shows that the first one did not use up the saved description.
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_EQ(description(), u"scanned at the door") << "the kept copy serves again";
}

TEST_F(ObjectDialog, AFramesLookComesBackWithItsUndo) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 600, 600, 3000, 1500)));
  ASSERT_NE(id, 0);
  ASSERT_EQ(Send(QDM_SETTEXTFRAMEBACKCOLOR, id, 0x0000FF), 2);
  Send(QDM_CLEARUNDO, 0, 0);
  ObjectDialogRecord d = Fixed(id, 600, 600);
  // The frame was inserted 3000 wide, while Fixed fills in 1500. Without this line the record
  // would resize the frame as well.
  d.width = 3000;
  d.back_colour = 0x00FF00;
  d.border_colour = 0x40000000;
  d.border_width = 15;
  EXPECT_EQ(Apply(id, d), 2);
  COLORREF colour = 0;
  Send(QDM_GETTEXTFRAMEBACKCOLOR, id, reinterpret_cast<LPARAM>(&colour));
  ASSERT_EQ(colour, 0x00FF00u);
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  Send(QDM_GETTEXTFRAMEBACKCOLOR, id, reinterpret_cast<LPARAM>(&colour));
  // The undo has to bring back the colour set before the record, not the frame's initial one.
  EXPECT_EQ(colour, 0x0000FFu);
}

}  // namespace
}  // namespace objects_test
