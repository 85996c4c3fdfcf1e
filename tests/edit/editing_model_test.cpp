// Seeded random typing, Backspace, Delete and selection deletion over a document of several
// blocks, against a plain string: the text and the caret match after every step and the store
// keeps its invariants.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "typing_fixture.h"

namespace {

class EditingModelTest : public qdtest::TypingTest {
 protected:
  void Run(unsigned view, int steps);
  int32_t Place(int32_t position) {
    PlaceCaret(position);
    return Caret();
  }
};

void EditingModelTest::Run(unsigned view, int steps) {
  std::mt19937 random(20261227);
  const auto paragraphs = [&random](int count) {
    std::u16string text;
    for (int p = 0; p < count; ++p) {
      text.append(60 + random() % 80, static_cast<char16_t>(u'a' + p % 26));
      text += u'\n';
    }
    return text;
  };
  std::u16string model = paragraphs(260);
  if (view != 0) {
    ASSERT_EQ(1, Send(QDM_SETVIEWMODE, view, 0));
  }
  SetText(model);
  ASSERT_EQ(model, Document());
  ASSERT_GE(Blocks(), 2);
  const char16_t alphabet[] = u"xyz \n";
  for (int step = 0; step < steps; ++step) {
    if (model.size() < 8000) {  // long deletions ate the text: more of it, loaded anew
      model += paragraphs(300);
      SetText(model);
    }
    const auto length = static_cast<int32_t>(model.size());
    // Where a view cuts the text that does not fit, the selection stays in the text shown: the
    // model follows where the ends really went.
    const int32_t wanted = static_cast<int32_t>(random() % static_cast<uint32_t>(length + 1));
    const std::vector<int32_t> starts = BlockStarts();
    int32_t caret = wanted;  // where the caret stands after the step
    switch (random() % 4) {
      case 0: {  // typing a few characters
        std::u16string typed;
        for (int i = 1 + static_cast<int>(random() % 3); i > 0; --i) typed += alphabet[random() % 5];
        const int32_t at = Place(wanted);
        ASSERT_EQ(2, Type(typed)) << "step " << step;
        model.insert(static_cast<size_t>(at), typed);
        caret = at + static_cast<int32_t>(typed.size());
        break;
      }
      case 1: {  // Backspace: nothing at the start of a block
        const int32_t at = Place(wanted);
        const bool block_start = std::find(starts.begin(), starts.end(), at) != starts.end();
        (void)Type(u"\b");
        if (!block_start) model.erase(static_cast<size_t>(at - 1), 1);
        caret = block_start ? at : at - 1;
        break;
      }
      case 2: {  // Delete: nothing at the end
        const int32_t at = Place(wanted);
        caret = at;
        (void)Send(WM_CLEAR, 1, 0);
        if (at < length) model.erase(static_cast<size_t>(at), 1);
        break;
      }
      default: {  // a selection typed over, or cleared while the text is long
        const uint32_t longest = step % 25 == 0 ? 40000 : 2500;  // now and then over several blocks
        Select(std::min(length, wanted + static_cast<int32_t>(random() % longest)), wanted);
        INT ends[2] = {-1, -1};
        (void)Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(ends));
        const int32_t to = ends[0];
        const int32_t at = ends[1];
        caret = at;
        if (length < 20000 || random() % 2 == 0) {
          ASSERT_EQ(2, Type(u"over")) << "step " << step;
          model.replace(static_cast<size_t>(at), static_cast<size_t>(to - at), u"over");
          caret = at + 4;
        } else {
          (void)Send(WM_CLEAR, 1, 0);  // without a selection, the character after the caret
          model.erase(static_cast<size_t>(at), static_cast<size_t>(to > at ? to - at : (at < length ? 1 : 0)));
        }
        break;
      }
    }
    ASSERT_EQ(model, Document()) << "step " << step;
    ASSERT_EQ(caret, Caret()) << "step " << step;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const char* why = "";
      ASSERT_TRUE(qd::CheckDocument(instance, &why)) << why << " at step " << step;
    });
  }
}

// A view that lays the whole document out (lines wrap at the text width, the window scrolls).
TEST_F(EditingModelTest, RandomEditsMatchAStringModel) { Run(0x0002, 700); }

// The window's first view lays out only what fits its height: blocks that are merged while
// their line tables stop at that cut must keep the lines they have.
TEST_F(EditingModelTest, RandomEditsInTheCutViewMatchAStringModel) { Run(0, 1500); }

}  // namespace
