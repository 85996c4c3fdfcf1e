// East Asian line breaking through a real editor window: with a multi-byte ANSI code page
// ideographs break between characters but never before closing punctuation; with a
// single-byte code page a run of ideographs breaks only as an overlong word.
#include <gtest/gtest.h>

#include <string>

#include "core/module_state.h"
#include "laid_out_window_fixture.h"

namespace layout_test {
namespace {

class EastAsianLines : public LaidOutWindowTest {
 protected:
  void SetUp() override {
    LaidOutWindowTest::SetUp();
    FixedAdvances();
  }
  void Lay(const std::u16string& text, uint32_t single_byte) {
    qd::GetModuleState().single_byte_code_page = single_byte;
    SetText(text.c_str());
    Layout();
  }
  int LineStart(int line) { return Line(line).first_char; }
  static std::u16string Ideographs(int n) { return std::u16string(static_cast<size_t>(n), u'\u65E5'); }
};

TEST_F(EastAsianLines, IdeographsBreakBetweenCharactersButNeverBeforeTheFullStop) {
  Lay(Ideographs(300), 0);
  ASSERT_GT(LineCount(), 2);
  const int fit = LineStart(2);
  ASSERT_GT(fit, 3) << "a multi-byte system breaks between ideographs";
  // A full stop exactly where the line would break: the ideograph before it goes along.
  std::u16string text = Ideographs(300);
  text[static_cast<size_t>(fit)] = u'\u3002';
  Lay(text, 0);
  EXPECT_EQ(LineStart(2), fit - 1);
  WithInstance([&](qd::CEditorInstance* instance) {
    const WCHAR* chars = instance->first_block->chars();
    for (int i = 2; i <= instance->first_block->line_count; ++i) {
      EXPECT_NE(chars[instance->first_block->Line(i).first_char], u'\u3002') << "line " << i;
    }
  });
}

TEST_F(EastAsianLines, OnASingleByteSystemARunOfIdeographsIsOneWord) {
  const std::u16string text = u"ab " + Ideographs(150);
  Lay(text, 1);
  EXPECT_EQ(LineStart(2), 3) << "the ideographs do not fit behind \"ab \" as one word";
  const int fit = LineStart(3) - LineStart(2);
  EXPECT_GT(fit, 1) << "then they break only as an overlong word, as many as fit";
  Lay(text, 0);
  EXPECT_GT(LineStart(2), 3) << "a multi-byte system fills the first line";
}

}  // namespace
}  // namespace layout_test
