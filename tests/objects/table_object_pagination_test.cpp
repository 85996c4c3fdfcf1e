// Table rows in page view with paragraph-anchored objects in their cells: a row whose object
// reaches below the text bottom does not fit, even when its lines do.
#include <gtest/gtest.h>

#include "layout/line_entry.h"
#include "objects_fixture.h"
#include "store/block_tops.h"

namespace objects_test {
namespace {

class TableObjectPagination : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
  }
  // Pages of about nine lines.
  void ShortPages() {
    const RECT margins{1134, 720, 1134, 720};
    ASSERT_NE(Send(QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    const INT size[2] = {11906, 4000};
    ASSERT_NE(Send(QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
  }
  // The 0-based first position of the cell's text.
  int32_t CellStart(int row, int column) {
    int32_t values[4] = {row, column, -1, -1};
    EXPECT_NE(0, Send(QDM_GETCELLRANGE, 0x8000, reinterpret_cast<LPARAM>(values)));
    return values[2] - 1;
  }
  // The page of the line holding the position.
  int PageOf(int32_t position) {
    int page = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* b = instance->first_block;
      for (int32_t i = 1; i <= b->line_count; ++i) {
        const qd::LineEntry& l = b->Line(static_cast<uint32_t>(i));
        if (l.first_char > position) break;
        page = l.page;
      }
    });
    return page;
  }
};

TEST_F(TableObjectPagination, AnObjectReachingBelowTheTextBottomTakesItsRowToTheNextPage) {
  struct Case {
    int32_t height;
    int page;
  };
  // The row starts five lines down the first page: a short object fits there, a tall one not.
  for (const Case& c : {Case{200, 1}, Case{1500, 2}}) {
    SCOPED_TRACE(c.height);
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"lead\r\nlead\r\nlead\r\nlead\r\nlead\r\n"));
    ShortPages();
    Select(static_cast<int>(Length()), static_cast<int>(Length()));
    ASSERT_EQ(0x8000, Send(QDM_INSERTTABLE, 0, static_cast<LPARAM>(1 | 2 << 16)));
    ObjectInsertRequest r = Request(1, 0, 0, 600, c.height, QDOF_PARAGRAPH);
    r.text_position = CellStart(1, 1);
    r.distance_left = r.distance_top = r.distance_right = r.distance_bottom = 0;
    ASSERT_NE(Insert(QDOBJ_BARCODE, r), 0);
    EXPECT_EQ(c.page, PageOf(CellStart(1, 1)));
    EXPECT_EQ(c.page, PageOf(CellStart(1, 2))) << "the row moves whole";
  }
}

}  // namespace
}  // namespace objects_test
