// QDM_GETEDITAREA: the editing area under a point (a frame, a header or footer on its page,
// the main text) and the area of the caret (a focused frame, a frame inside a frame or a
// header, the active header), with the point the host can place that area by.
#include <gtest/gtest.h>

#include "objects_fixture.h"

namespace objects_test {
namespace {

// Each test sends QDM_GETEDITAREA through Area and compares the return code and the record through
// ExpectAnswer. The point (-1, -1) asks for the area of the caret; other coordinates are a point
// in the editor's client area. The codes seen here are 1 for the main text, 2 for a frame in it, 3
// for a header and 4 for a frame inside a frame or a header. SetUp shows the windows and focuses
// the editor, and the caret answers then follow the activation messages a test sends.
class EditArea : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    ShowWindow(parent_, SW_SHOW);
    ShowWindow(editor_, SW_SHOW);
    SetFocus(editor_);
  }
  // The answer with the record filled in beforehand with values that must be cleared.
  LRESULT Area(int x, int y, EditAreaRecord* record) {
    *record = EditAreaRecord{};
    record->x = x;
    record->y = y;
    // 99 is unlike any kind or section expected below, so a field left unwritten fails the
    // comparison instead of passing as a zero.
    record->object_id = 99;
    record->header_footer_kind = 99;
    record->section_number = 99;
    record->point = POINT{77, 77};
    return Send(QDM_GETEDITAREA, 0, reinterpret_cast<LPARAM>(record));
  }
  // The point expected for a caret query: the area's client origin in editor pixels. A header
  // found under a point answers with the point relative to the header instead.
  POINT OriginInEditor(HWND window) {
    POINT p{0, 0};
    MapWindowPoints(window, editor_, &p, 1);
    return p;
  }
  // Ids are looked up in the window that holds the object, so an inner frame is asked of its outer
  // frame and a header's frame of the header.
  HWND WindowOf(HWND owner, uint16_t id) {
    return reinterpret_cast<HWND>(SendMessageW(owner, QDM_GETOBJECTWINDOW, id, 0));
  }
  void ExpectAnswer(const EditAreaRecord& r, SHORT id, SHORT kind, SHORT section, POINT point, const char* what) {
    EXPECT_EQ(r.object_id, id) << what;
    EXPECT_EQ(r.header_footer_kind, kind) << what;
    EXPECT_EQ(r.section_number, section) << what;
    EXPECT_EQ(r.point.x, point.x) << what;
    EXPECT_EQ(r.point.y, point.y) << what;
  }
  void PageViewWithHeader() {
    ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
    Type(u"body text of the page");
    ASSERT_EQ(Send(QDM_ADDHEADERFOOTER, 0, 0x1), 2);
    header_ = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x1, 0));
    ASSERT_NE(header_, nullptr);
  }
  HWND header_ = nullptr;
};

// Goes two levels down and up again: the code runs 1, 2, 4, 2, 1.
TEST_F(EditArea, TheCaretsAreaIsTheFocusedFrameOrTheFrameInsideIt) {
  EditAreaRecord r{};
  EXPECT_EQ(Area(-1, -1, &r), 1);
  ExpectAnswer(r, 0, 0, 0, POINT{0, 0}, "main text");

  const auto frame_id = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 600, 600, 3000, 1500)));
  ASSERT_NE(frame_id, 0);
  HWND frame = WindowOf(editor_, frame_id);
  ASSERT_EQ(Send(QDM_ACTIVATETEXTFRAME, 0, frame_id), 1);
  EXPECT_EQ(Area(-1, -1, &r), 2);
  ExpectAnswer(r, static_cast<SHORT>(frame_id), 0, 0, OriginInEditor(frame), "focused frame");

  const auto inner_id = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 150, 150, 1500, 600), frame));
  ASSERT_NE(inner_id, 0);
  HWND inner = WindowOf(frame, inner_id);
  ASSERT_EQ(SendMessageW(frame, QDM_ACTIVATETEXTFRAME, 0, inner_id), 1);
  EXPECT_EQ(Area(-1, -1, &r), 4);
  ExpectAnswer(r, static_cast<SHORT>(inner_id), 0, 0, OriginInEditor(inner), "frame inside the frame");

  // Id 0 leaves the frame active in the window that receives it. Sent to the outer frame it leaves
  // the inner one; the editor needs its own to leave the outer one.
  ASSERT_EQ(SendMessageW(frame, QDM_ACTIVATETEXTFRAME, 0, 0), 1);
  EXPECT_EQ(Area(-1, -1, &r), 2) << "the outer frame holds the caret again";
  ASSERT_EQ(Send(QDM_ACTIVATETEXTFRAME, 0, 0), 1);
  EXPECT_EQ(Area(-1, -1, &r), 1);
  ExpectAnswer(r, 0, 0, 0, POINT{0, 0}, "back in the main text");
}

TEST_F(EditArea, AHeaderIsFoundUnderAPointWhetherActiveOrNot) {
  PageViewWithHeader();
  ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2);
  // The header's pixel (20, 5) is mapped once and used for every query below, so both header
  // answers have to give (20, 5) back.
  const POINT in_header = [&] {
    POINT p{20, 5};
    MapWindowPoints(header_, editor_, &p, 1);
    return p;
  }();
  ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 0, 0), 1);
  EditAreaRecord r{};
  EXPECT_EQ(Area(in_header.x, in_header.y, &r), 3);
  ExpectAnswer(r, 0, 0x1, 1, POINT{20, 5}, "inactive header");
  ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2);
  EXPECT_EQ(Area(in_header.x, in_header.y, &r), 3);
  ExpectAnswer(r, 0, 0x1, 1, POINT{20, 5}, "active header");
  // Below the header, in the body text of the page.
  EXPECT_EQ(Area(in_header.x, in_header.y + 200, &r), 1);
  ExpectAnswer(r, 0, 0, 0, POINT{0, 0}, "body text");
  // Outside the page view no header is found.
  ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 0, 0), 1);
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0003, 0), 1);
  EXPECT_EQ(Area(in_header.x, in_header.y, &r), 1);
}

TEST_F(EditArea, TheActiveHeaderOrAFrameInItHoldsTheCaret) {
  PageViewWithHeader();
  ASSERT_EQ(Send(QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2);
  EditAreaRecord r{};
  EXPECT_EQ(Area(-1, -1, &r), 3);
  ExpectAnswer(r, 0, 0x1, 1, OriginInEditor(header_), "active header");

  const auto frame_id = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 3000, 60, 1500, 600), header_));
  ASSERT_NE(frame_id, 0);
  HWND frame = WindowOf(header_, frame_id);
  // Starts the activation from the header, wherever the insertion left the focus.
  SetFocus(header_);
  ASSERT_EQ(SendMessageW(header_, QDM_ACTIVATETEXTFRAME, 0, frame_id), 1);
  EXPECT_EQ(Area(-1, -1, &r), 4);
  // Kind and section are 0 again for a frame in a header; the host knows it by code 4 and the
  // object id.
  ExpectAnswer(r, static_cast<SHORT>(frame_id), 0, 0, OriginInEditor(frame), "frame in the header");
}

}  // namespace
}  // namespace objects_test
