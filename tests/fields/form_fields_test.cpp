// Form fields as a user fills them in: the notices of a changed field when it is left, Tab
// and Space in form filling, and the font a new check box is written in.
#include <gtest/gtest.h>

#include <string>

#include "fields/form_field_fixture.h"

namespace qdtest {
namespace {

constexpr uint32_t kCheckBoxValue = 0x26102612;  // checked U+2612, unchecked U+2610

class FormFieldsTest : public FormFieldTest {
 protected:
  // "01" [AA] "23" [BB] "45" [CC] "6789": three text form fields at 2, 6 and 10.
  void ThreeTextFields() {
    SetText(u"0123456789");
    PlaceCaret(2);
    ASSERT_EQ(1, InsertTyped(QDFT_TEXTFORMFIELD, 0, nullptr, 0, u"AA"));
    PlaceCaret(6);
    ASSERT_EQ(2, InsertTyped(QDFT_TEXTFORMFIELD, 0, nullptr, 0, u"BB"));
    PlaceCaret(10);
    ASSERT_EQ(3, InsertTyped(QDFT_TEXTFORMFIELD, 0, nullptr, 0, u"CC"));
    ASSERT_EQ(u"01AA23BB45CC6789", Document().substr(0, 16));
  }
};

TEST_F(FormFieldsTest, TypingInATextFieldIsReportedOnceWhenTheFieldIsLeft) {
  ThreeTextFields();
  PlaceCaret(3);
  EXPECT_EQ(1, Send(QDM_GETCURRENTFIELD, 0));
  ClearLog();
  Type(u"Q");
  EXPECT_EQ(u"AQA", FieldText(1));
  EXPECT_EQ(1, Notices(QDN_FIELDTEXTCHANGED));
  EXPECT_EQ(0, Notices(QDN_TEXTFORMFIELDCHANGED));  // not while the caret stays
  Type(u"R");
  EXPECT_EQ(0, Notices(QDN_TEXTFORMFIELDCHANGED));
  ClearLog();
  PlaceCaret(0);
  EXPECT_EQ((std::vector<UINT>{QDN_FIELDLEFT, QDN_TEXTFORMFIELDCHANGED}),
            NoticesAmong({QDN_FIELDLEFT, QDN_FIELDENTERED, QDN_TEXTFORMFIELDCHANGED}));
  for (const HostEvent& e : Log().events) {
    if (e.message == WM_NOTIFY && e.code == QDN_TEXTFORMFIELDCHANGED) {
      EXPECT_EQ(1u, e.record.value);
    }
  }
  ClearLog();
  PlaceCaret(1);
  PlaceCaret(3);
  PlaceCaret(0);
  EXPECT_EQ(0, Notices(QDN_TEXTFORMFIELDCHANGED));  // entered and left without a change
}

TEST_F(FormFieldsTest, EnteringAndLeavingFieldsQueuesLeftBeforeEntered) {
  ThreeTextFields();
  PlaceCaret(3);
  ClearLog();
  PlaceCaret(7);
  EXPECT_EQ((std::vector<UINT>{QDN_FIELDLEFT, QDN_FIELDENTERED}), NoticesAmong({QDN_FIELDLEFT, QDN_FIELDENTERED}));
}

TEST_F(FormFieldsTest, TabInFormFillingSelectsTheNextFormField) {
  ThreeTextFields();
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 8));
  PlaceCaret(3);
  EXPECT_EQ(1, Type(u"\t"));
  EXPECT_EQ(6, Caret());
  EXPECT_EQ(2, Send(QDM_GETCURRENTFIELD, 0));
  Type(u"\t");
  EXPECT_EQ(10, Caret());
  EXPECT_EQ(3, Send(QDM_GETCURRENTFIELD, 0));
  Type(u"\t");  // the last form field: taken, nowhere to go
  EXPECT_EQ(10, Caret());
  Type(u"\t", QDMOD_SHIFT);
  Type(u"\t", QDMOD_SHIFT);
  EXPECT_EQ(2, Caret());
  EXPECT_EQ(1, Send(QDM_GETCURRENTFIELD, 0));
  Type(u"\t", QDMOD_SHIFT);  // the first one: consumed, the caret stays
  EXPECT_EQ(2, Caret());
  EXPECT_EQ(1, Send(QDM_GETCURRENTFIELD, 0));
  EXPECT_EQ(u"01AA23BB45CC6789", Document().substr(0, 16));
  ExpectWholeDocument();
}

TEST_F(FormFieldsTest, TabIsLeftToTypingOutsideFormFilling) {
  struct Case {
    const char* why;
    WPARAM protection;
    WPARAM modifiers;
    bool select;
  };
  const Case cases[] = {
      {"unprotected", 0, 0, false},
      {"with Ctrl", 8, QDMOD_CTRL, false},
      {"with a selection", 8, 0, true},
  };
  for (const Case& c : cases) {
    ThreeTextFields();
    if (c.protection != 0) {
      ASSERT_EQ(1, Send(QDM_SETPROTECTION, c.protection)) << c.why;
    }
    if (c.select) {
      Select(4, 3);
    } else {
      PlaceCaret(3);
    }
    (void)Type(u"\t", c.modifiers);
    EXPECT_NE(6, Caret()) << c.why;
    if (c.protection != 0) (void)Send(QDM_SETPROTECTION, 0x8000);
  }
}

TEST_F(FormFieldsTest, SpaceTogglesTheCurrentCheckBox) {
  SetText(u"ab");
  PlaceCaret(1);
  ASSERT_EQ(1, InsertTyped(QDFT_CHECKBOX, kCheckBoxValue, nullptr, 0, u"\u2610"));
  ASSERT_EQ(1, Send(QDM_SELECTFIELD, 0, 1));  // the typing format inside the box
  ASSERT_EQ(1, Send(QDM_GETCURRENTFIELD, 0));
  ClearLog();
  EXPECT_EQ(1, Type(u" "));
  EXPECT_EQ(std::u16string(u"a\u2612b"), Document().substr(0, 3));
  EXPECT_EQ(1, Notices(QDN_CHECKBOXCHANGED));
  Type(u" ");
  EXPECT_EQ(std::u16string(u"a\u2610b"), Document().substr(0, 3));
  PlaceCaret(3);
  Type(u" ");  // outside the check box Space is a space
  EXPECT_EQ(std::u16string(u"a\u2610b "), Document().substr(0, 4));
}

TEST_F(FormFieldsTest, SpaceLeavesACheckBoxLockedForFillingAlone) {
  SetText(u"ab");
  PlaceCaret(1);
  ASSERT_EQ(1, InsertTyped(QDFT_CHECKBOX, kCheckBoxValue, nullptr, 0, u"\u2610", 0x040000));  // extra 0x04
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 8));
  ASSERT_EQ(1, Send(QDM_SELECTFIELD, 0, 1));
  ClearLog();
  Type(u" ");
  EXPECT_EQ(0, Notices(QDN_CHECKBOXCHANGED));
  EXPECT_EQ(std::u16string::npos, Document().find(u'\u2612'));
}

TEST_F(FormFieldsTest, ANewCheckBoxIsWrittenInASymbolFont) {
  SetText(u"ab");
  PlaceCaret(1);
  ASSERT_EQ(1, InsertTyped(QDFT_CHECKBOX, kCheckBoxValue, nullptr, 0, u"\u2610"));
  // The face itself depends on the host's substitution; the box is never in the caret's font.
  int16_t box_font = 0, text_font = 0;
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    for (const qd::CharRun& run : instance->first_block->runs) {
      if (run.length == 0) continue;
      (run.field_type == QDFT_CHECKBOX ? box_font : text_font) = run.font_id;
    }
  });
  EXPECT_NE(0, box_font);
  EXPECT_NE(text_font, box_font);
}

TEST_F(FormFieldsTest, CheckBoxSymbolsAreThoseTheBoxsFontCanShow) {
  SetText(u"ab");
  PlaceCaret(1);
  ASSERT_EQ(1, InsertTyped(QDFT_CHECKBOX, kCheckBoxValue, nullptr, 0, u"\u2610"));
  const auto symbols = [&](LPARAM unchecked) {
    auto* block = reinterpret_cast<char16_t*>(Send(QDM_GETCHECKBOXCHARS, 1, unchecked));
    if (block == nullptr) return std::u16string(u"<null>");
    std::u16string text(block);
    GlobalFree(block);
    return text;
  };
  const std::u16string checked = symbols(0);
  const std::u16string all_checked = u"\u2611\u2612\u2613\u2713\u2714\u2715\u2716\u2717\u2718\u25A0\u25CF"
                                     u"\u25C9\u29BF\u25A3\u25C6\u25C8\u26AB\u29BB\u2B24";
  // What the font shows, in the set's order.
  size_t at = 0;
  for (char16_t c : checked) {
    at = all_checked.find(c, at);
    ASSERT_NE(std::u16string::npos, at);
  }
  Select(2, 1);
  ASSERT_NE(0, Send(QDM_SETFONTNAME, 10, reinterpret_cast<LPARAM>(u"Terminal")));
  EXPECT_EQ(u"\u25CB", symbols(1));  // the one unchecked symbol this face has
  Select(2, 1);
  ASSERT_NE(0, Send(QDM_SETFONTNAME, 10, reinterpret_cast<LPARAM>(u"Symbol")));
  EXPECT_EQ(u"", symbols(1));  // a face without any of them: only the terminator
  PlaceCaret(0);
  ASSERT_EQ(2, InsertTyped(QDFT_TEXTFORMFIELD, 0, nullptr, 0, u"t"));
  EXPECT_EQ(0, Send(QDM_GETCHECKBOXCHARS, 2, 0));
}

}  // namespace
}  // namespace qdtest
