// A table's header row repeated at the top of a later page brings its objects along: an image
// in the row's text and one anchored to the row's paragraph show in the repeated row too.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "objects_fixture.h"
#include "render/export_records.h"
#include "support/svg_block.h"

namespace objects_test {
namespace {

// A table that runs onto a second page gets an image in or at its first row, and the SVG of each
// page shows where the picture is drawn. RepeatFirstRow switches the repetition of that row,
// PageSvg fetches a page and ImageTops reads the heights of its pictures. SetUp needs the small
// page in place for the table to break early.
class HeaderRowObjects : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
    const RECT margins{1134, 720, 1134, 720};
    ASSERT_NE(Send(QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    // With 720 twips off at the top and the bottom, a height of 4000 leaves 2560 for text, so the
    // table reaches page 2.
    const INT size[2] = {11906, 4000};
    ASSERT_NE(Send(QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
    ASSERT_EQ(Send(QDM_INSERTTABLE, 0, static_cast<LPARAM>(24 | 2 << 16)), 0x8000);
  }
  void RepeatFirstRow(bool repeat) {
    QDCELLFORMATPARAMS p;
    std::memset(&p, 0, sizeof(p));
    p.size = 42;
    p.row = 1;
    p.column = 0;
    p.x = p.width = -1;
    for (int i = 0; i < 4; ++i) {
      p.borders[i] = p.margins[i] = -1;
      p.border_colors[i] = 0x80000000;
    }
    p.background = 0x80000000;
    p.vertical_alignment = 255;
    // 8 switches the repetition on and 4 switches it off; the picture on page 2 comes and goes
    // with them.
    p.row_options = repeat ? 8 : 4;
    p.minimum_height = -1;
    p.value_type = 255;
    ASSERT_EQ(Send(QDM_SETCELLFORMAT, 0x8000, reinterpret_cast<LPARAM>(&p)), TRUE);
  }
  std::string PageSvg(int page) {
    qd::PageSvgRequest request{sizeof(qd::PageSvgRequest), qd::kExportBody, 0, 0};
    return qdtest::TakeSvgBlock(
        reinterpret_cast<HGLOBAL>(Send(QDM_GETPAGESVG, static_cast<WPARAM>(page), reinterpret_cast<LPARAM>(&request))));
  }
  // The y of each picture on the page.
  static std::vector<int> ImageTops(const std::string& svg) {
    std::vector<int> tops;
    // Captures a whole number, negative ones included: y="48" gives 48. A y with a fraction would
    // not match, and its picture would go uncounted.
    const std::regex image("<image[^>]* y=\"(-?\\d+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), image); it != std::sregex_iterator(); ++it) {
      tops.push_back(std::stoi((*it)[1]));
    }
    return tops;
  }
  std::u16string path_;
};

TEST_F(HeaderRowObjects, TheRepeatedRowShowsTheObjectsOfTheRow) {
  const struct {
    const char* what;
    uint16_t mode;
    uint32_t flags;
  } cases[] = {
      {"an image in the row's text", 0, 0},
      {"an image anchored to the row's paragraph", 1, QDOF_PARAGRAPH},
  };
  path_ = Wide(WritePng("header_row_object.png", 24, 12));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectInsertRequest r = Request(c.mode, 300, 60, 0, 0, c.flags);
    r.text_position = 1;
    r.data = const_cast<char16_t*>(path_.c_str());
    const auto id = static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r));
    ASSERT_NE(id, 0);
    RepeatFirstRow(true);
    const std::vector<int> first = ImageTops(PageSvg(1));
    const std::vector<int> second = ImageTops(PageSvg(2));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u) << "the repeated row brings its picture";
    EXPECT_EQ(second[0], first[0]) << "at the same place in the row on its page";
    // Switching off while the image still exists shows that page 2 had its picture from the
    // repetition. The deletion below then leaves the next case a table without pictures.
    RepeatFirstRow(false);
    EXPECT_TRUE(ImageTops(PageSvg(2)).empty()) << "without the repeated row no picture";
    ASSERT_EQ(Send(QDM_DELETEOBJECT, id), 2);
  }
}

}  // namespace
}  // namespace objects_test
