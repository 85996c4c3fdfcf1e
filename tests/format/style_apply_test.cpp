// Applying styles to text through real editor windows: by selection and by paragraph
// number, direct formatting that survives, character styles over paragraph styles, the
// refusal of a read-only window and the following style of a new paragraph.
#include <gtest/gtest.h>

#include <string>

#include "core/record_initializers.h"
#include "format/style_application.h"
#include "format/style_description.h"
#include "qd34.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using qd::StyleDescription;

constexpr uint32_t kBold = 0x04;
constexpr uint32_t kItalic = 0x08;

// Fixture whose getters read the format at the current selection, so a test has to call Select
// before Size, Attributes, Face, TextColor or LeftIndent. ParaStyle takes a paragraph number and
// doesn't depend on the selection.
class StyleApply : public OneEditorTest {
 protected:
  // Drops any error left over from creating the window, so that a later TakeError reports only
  // what the test caused.
  void SetUp() override {
    OneEditorTest::SetUp();
    (void)TakeError();
  }
  // A record from here leaves its fields unset, so a style defines only what the test fills in and
  // inherits the rest. Zeroing the record instead would turn untouched fields into real values.
  static StyleDescription Blank() {
    StyleDescription d;
    qd::InitStyleRecord(&d);
    return d;
  }
  // The record is taken by value; SendMessageW returns only after the message is handled, so the
  // address of the local copy stays valid long enough.
  LRESULT MakeStyle(const char16_t* parent, StyleDescription d) {
    return Send(QDM_CREATESTYLE, reinterpret_cast<WPARAM>(parent), reinterpret_cast<LPARAM>(&d));
  }
  LRESULT ApplyPara(WPARAM number, const char16_t* name) {
    return Send(QDM_APPLYPARASTYLE, number, reinterpret_cast<LPARAM>(name));
  }
  LRESULT Apply(const char16_t* name) { return Send(QDM_APPLYSTYLE, 0, reinterpret_cast<LPARAM>(name)); }
  // The message wants the caret first and the anchor second, the reverse of this helper's
  // parameters: Select(1, 2) sends {2, 1}.
  void Select(INT anchor, INT caret) {
    INT positions[2] = {caret, anchor};
    Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(positions));
  }
  // Paragraph numbers start at 1. The caller owns the returned BSTR, so it is copied and then
  // freed; SysFreeString accepts null, which covers a missing answer.
  std::u16string ParaStyle(WPARAM number) {
    auto* bstr = reinterpret_cast<WCHAR*>(Send(QDM_GETPARASTYLENAME, number, 0));
    std::u16string name = bstr ? std::u16string(bstr) : std::u16string();
    SysFreeString(bstr);
    return name;
  }
  uint32_t Attributes() { return static_cast<uint32_t>(Send(QDM_GETFONTATTRIBUTES, 0, 0)); }
  // The size is the return value of the font name message; the null buffer leaves out the name.
  LRESULT Size() { return Send(QDM_GETFONTNAME, 1, 0); }
  std::u16string Face() {
    WCHAR face[32] = {};
    Send(QDM_GETFONTNAME, 1, reinterpret_cast<LPARAM>(face));
    return face;
  }
  uint32_t TextColor() {
    uint32_t colors[2] = {0, 0};
    Send(QDM_GETTEXTCOLORS, 0, reinterpret_cast<LPARAM>(colors));
    return colors[0];
  }
  int32_t LeftIndent() {
    int32_t indents[5] = {};
    Send(QDM_GETINDENTS, 0, reinterpret_cast<LPARAM>(indents));
    return indents[0];
  }
};

TEST_F(StyleApply, AParagraphStyleByNumberFormatsThatParagraphAndKeepsTheSelection) {
  // The paragraphs occupy positions 0 to 3, 4 to 7 and 8 to 13, with a mark after each of the
  // first two.
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"one\ntwo\nthree"));
  StyleDescription h = Blank();
  h.name = u"H";
  h.font_size = 400;
  h.font_attributes = kBold;
  h.left_indent = 720;
  ASSERT_EQ(MakeStyle(u"", h), 1);
  // The selection sits in paragraph 1 while paragraph 2 is formatted, so the number must decide
  // and not the selection.
  Select(1, 2);
  Log().events.clear();
  EXPECT_EQ(ApplyPara(2, u"H"), 1);
  EXPECT_GE(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  INT selection[2] = {};
  Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(selection));
  // Caret first, then anchor, exactly as Select(1, 2) sent them: applying by number may not move
  // or reverse the selection.
  EXPECT_EQ(selection[0], 2);
  EXPECT_EQ(selection[1], 1);
  EXPECT_EQ(ParaStyle(1), u"[Normal]");
  EXPECT_EQ(ParaStyle(2), u"H");
  EXPECT_EQ(ParaStyle(3), u"[Normal]");

  Select(4, 7);
  EXPECT_EQ(Size(), 400);
  EXPECT_EQ(Attributes() & kBold, kBold);
  EXPECT_EQ(LeftIndent(), 720);
  // 0 and 8 are the starts of the paragraphs on either side, which must keep the default look.
  for (const INT start : {0, 8}) {
    Select(start, start + 3);
    EXPECT_NE(Size(), 400) << start;
    EXPECT_EQ(Attributes() & kBold, 0u) << start;
    EXPECT_EQ(LeftIndent(), 0) << start;
  }
}

TEST_F(StyleApply, UnknownNamesWrongKindsAndParagraphsAreRefusedWithTheirCodes) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"one"));
  StyleDescription k = Blank();
  k.name = u"K";
  // Kind 2 makes a character style, which a paragraph message has to refuse even though the name
  // exists.
  k.kind = 2;
  ASSERT_EQ(MakeStyle(u"", k), 1);
  StyleDescription p = Blank();
  p.name = u"P";
  ASSERT_EQ(MakeStyle(u"", p), 1);
  // Each case has a single fault. The text has one paragraph, so number 9 fails although P is a
  // valid paragraph style.
  struct Case {
    UINT message;
    WPARAM number;
    const char16_t* name;
    uint32_t code;
  } cases[] = {
      {QDM_APPLYPARASTYLE, 0, u"nope", QDERR_PARASTYLE_NOT_FOUND},
      {QDM_APPLYPARASTYLE, 0, u"K", QDERR_NOT_A_PARASTYLE},
      {QDM_APPLYPARASTYLE, 9, u"P", qd::kApplyStyleBadParagraph},
      {QDM_APPLYSTYLE, 0, u"nope", QDERR_STYLE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Send(c.message, c.number, reinterpret_cast<LPARAM>(c.name)), 0) << c.message << " " << c.number;
    EXPECT_EQ(TakeError(), QDERR_PUBLIC(c.code)) << c.message << " " << c.number;
  }
  // None of the refused calls may have touched the paragraph.
  EXPECT_EQ(ParaStyle(1), u"[Normal]");
}

TEST_F(StyleApply, DirectBoldSurvivesAnItalicParagraphStyle) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"bold plain"));
  Select(0, 4);
  // The bold is set before the style exists, so applying the style later is what could wipe it
  // out. It covers "bold" only, positions 0 to 4.
  ASSERT_EQ(Send(QDM_SETFONTATTRIBUTES, kBold, 0), 2);
  StyleDescription italic = Blank();
  italic.name = u"I";
  italic.font_attributes = kItalic;
  ASSERT_EQ(MakeStyle(u"", italic), 1);
  Select(6, 6);  // an empty selection takes the whole paragraph
  EXPECT_EQ(Apply(u"I"), 1);
  EXPECT_EQ(ParaStyle(1), u"I");
  Select(0, 4);
  // The word formatted directly shows both bits, its own bold and the style's italic; the rest of
  // the paragraph shows italic alone.
  EXPECT_EQ(Attributes() & (kBold | kItalic), kBold | kItalic);
  Select(5, 10);
  EXPECT_EQ(Attributes() & (kBold | kItalic), kItalic);
}

TEST_F(StyleApply, AColourOnlyCharacterStyleKeepsTheParagraphStylesFaceAndSize) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"word rest"));
  StyleDescription big = Blank();
  big.name = u"Big";
  big.font_size = 280;
  big.face_name = const_cast<WCHAR*>(u"Courier New");
  ASSERT_EQ(MakeStyle(u"", big), 1);
  ASSERT_EQ(ApplyPara(1, u"Big"), 1);
  Select(0, 9);
  // The face is taken as the window reports it and compared with itself later, so the test doesn't
  // depend on which font the requested name resolves to.
  const std::u16string face = Face();
  ASSERT_EQ(Size(), 280);
  StyleDescription red = Blank();
  red.name = u"Red";
  red.kind = 2;
  // Colour is the only format this style defines, so face and size must keep coming from Big
  // underneath.
  red.text_color = 0x0000FF;
  ASSERT_EQ(MakeStyle(u"", red), 1);
  Select(2, 2);  // an empty selection takes the word at the caret
  EXPECT_EQ(Apply(u"Red"), 1);
  Select(0, 4);
  EXPECT_EQ(TextColor(), 0x0000FFu);
  EXPECT_EQ(Size(), 280);
  EXPECT_EQ(Face(), face);
  Select(5, 9);
  EXPECT_NE(TextColor(), 0x0000FFu) << "the word only";

  // The character root takes the character style off again.
  Select(0, 4);
  // With a null name, wparam 2, the same value as the character kind, picks the root. The colour
  // goes, while 280 stays because it belongs to the paragraph style.
  EXPECT_EQ(Send(QDM_APPLYSTYLE, 2, 0), 1);
  EXPECT_NE(TextColor(), 0x0000FFu);
  EXPECT_EQ(Size(), 280);
}

TEST_F(StyleApply, AReadOnlyWindowRefusesSilentlyAndChangesNothing) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
  StyleDescription h = Blank();
  h.name = u"H";
  h.font_size = 400;
  ASSERT_EQ(MakeStyle(u"", h), 1);
  // The bit is set only after the style has been made, so the refusals below concern applying and
  // nothing else.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x1; });
  Select(0, 4);
  EXPECT_EQ(Apply(u"H"), 0);
  EXPECT_EQ(ApplyPara(1, u"H"), 0);
  // No code is stored, unlike the refusals for unknown names: the answer 0 is the only sign.
  EXPECT_EQ(TakeError(), 0u);
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options &= ~0x1u; });
  EXPECT_EQ(ParaStyle(1), u"[Normal]");
  Select(0, 4);
  EXPECT_NE(Size(), 400);
}

TEST_F(StyleApply, AMarkAtTheEndOfAParagraphOpensOneInTheFollowingStyle) {
  // A new text resets the sheet: the styles are made for each text.
  auto heading_text = [this]() {
    // The text has to come first, because setting it discards the styles. An ASSERT in here leaves
    // only the lambda, not the test around it.
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Title"));
    StyleDescription body = Blank();
    body.name = u"Body";
    body.font_size = 200;
    body.left_indent = 360;
    ASSERT_EQ(MakeStyle(u"", body), 1);
    StyleDescription heading = Blank();
    heading.name = u"Heading";
    heading.font_size = 480;
    // Body has been created by now, so the name given as the following style already exists.
    heading.following_style = const_cast<WCHAR*>(u"Body");
    ASSERT_EQ(MakeStyle(u"", heading), 1);
    ASSERT_EQ(ApplyPara(1, u"Heading"), 1);
  };
  // Position 5 is the end of "Title", where the new paragraph takes the following style. Position
  // 2 splits the word into "Ti" and "tle", and both halves stay Heading.
  struct Case {
    INT caret;
    const char16_t* second;
  } cases[] = {{5, u"Body"}, {2, u"Heading"}};
  for (const Case& c : cases) {
    heading_text();
    Select(c.caret, c.caret);
    // The component inserts a mark at the caret this way until the keyboard does.
    ASSERT_EQ(Send(QDM_INSERTSECTIONBREAK, 0, LPARAM{-1}), 1);
    EXPECT_EQ(ParaStyle(1), u"Heading") << c.caret;
    EXPECT_EQ(ParaStyle(2), c.second) << c.caret;
  }
  // After the break at the end the new paragraph looks like Body: its typing format and its
  // indent; the heading keeps its look.
  heading_text();
  Select(5, 5);
  ASSERT_EQ(Send(QDM_INSERTSECTIONBREAK, 0, LPARAM{-1}), 1);
  // The mark went in at position 5, so 6 is inside the new, empty paragraph; the size read there
  // is the one typing would use.
  Select(6, 6);
  EXPECT_EQ(Size(), 200);
  EXPECT_EQ(LeftIndent(), 360);
  Select(0, 5);
  EXPECT_EQ(Size(), 480);
  EXPECT_EQ(LeftIndent(), 0);
}

TEST_F(StyleApply, AModifiedStyleReachesItsParagraphsFormatsAndQdmReapplyIsHarmless) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"one\ntwo"));
  StyleDescription p = Blank();
  p.name = u"P";
  ASSERT_EQ(MakeStyle(u"", p), 1);
  ASSERT_EQ(ApplyPara(2, u"P"), 1);
  // Only the two fields set here are changed; the name left blank doesn't rename the style.
  StyleDescription indent = Blank();
  indent.left_indent = 567;
  indent.font_size = 320;
  ASSERT_EQ(Send(QDM_MODIFYSTYLE, reinterpret_cast<WPARAM>(u"P"), reinterpret_cast<LPARAM>(&indent)), 1);
  // P was applied before it was modified and is not applied again, so these values show that the
  // change reaches paragraphs already using it.
  Select(4, 7);
  EXPECT_EQ(LeftIndent(), 567);
  EXPECT_EQ(Size(), 320);
  Select(0, 3);
  EXPECT_EQ(LeftIndent(), 0) << "a paragraph of another style";
  // The answer 0 is not a refusal here: the indent holds and no error is stored.
  EXPECT_EQ(Send(QDM_REAPPLYSTYLES, 0, 0), 0);
  Select(4, 7);
  EXPECT_EQ(LeftIndent(), 567);
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(StyleApply, TheDefaultCharacterStyleIsRenamedForTheLanguage) {
  // Walks a block of strings that each end in a null, with an empty string closing the list, and
  // keeps the last one. A null block skips the loop; the caller frees the block.
  auto last_name = [this]() {
    auto* block = reinterpret_cast<WCHAR*>(Send(QDM_GETSTYLENAMES, 10, 0));
    std::u16string last;
    for (const WCHAR* at = block; at && *at; at += last.size() + 1) last = at;
    GlobalFree(block);
    return last;
  };
  EXPECT_EQ(last_name(), u"[Default Paragraph Font]");
  Send(QDM_SETRESOURCELANGUAGE, 49, 0);
  EXPECT_EQ(last_name(), u"[Standardschrift des Absatzes]");
  // The translated name must also work for lookup, not just appear in the list.
  EXPECT_EQ(Send(QDM_APPLYSTYLE, 0, reinterpret_cast<LPARAM>(u"[Standardschrift des Absatzes]")), 1);
  Send(QDM_SETRESOURCELANGUAGE, 1, 0);
  EXPECT_EQ(last_name(), u"[Default Paragraph Font]");
}

}  // namespace
}  // namespace qdtest
