// Character formats through the road a host takes: messages to real editor windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/char_format_ops.h"
#include "format/char_format_record.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

class CharFormatRoad : public EditorTest {
 protected:
  HWND Editor(const char16_t* text, RECT rect = {10, 10, 410, 310}) {
    HWND editor = Create(nullptr, rect);
    // An EXPECT and not an ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_NE(editor, nullptr);
    SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    return editor;
  }
  static void Select(HWND editor, INT anchor, INT caret) {
    // The message takes the caret first and the anchor second, the reverse of this helper's
    // arguments.
    INT positions[2] = {caret, anchor};
    SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(positions));
  }
  static uint32_t Attributes(HWND editor) {
    return static_cast<uint32_t>(SendMessageW(editor, QDM_GETFONTATTRIBUTES, 0, 0));
  }
  // With wparam 1 the answer is in twips, twenty to a point; with 0 it is in whole points. A
  // selection of mixed sizes answers 0.
  static LRESULT Twips(HWND editor) { return SendMessageW(editor, QDM_GETFONTNAME, 1, 0); }
  static std::u16string Face(HWND editor) {
    // The buffer starts out zeroed, so it reads as an empty string if nothing is written to it.
    // Mixed faces also come back as an empty name.
    WCHAR face[32] = {};
    SendMessageW(editor, QDM_GETFONTNAME, 1, reinterpret_cast<LPARAM>(face));
    return std::u16string(face);
  }
  // Lets a size exceed the small test window: the auto-size limits hold any text.
  static void AllowAnySize(HWND editor) {
    WithInstance(editor, [](qd::CEditorInstance* instance) {
      instance->style_options |= 0x40;
      instance->auto_size_limits[0] = 0x7FFFFFFF;
      instance->auto_size_limits[1] = 0x7FFFFFFF;
    });
  }
  // Reads the format from the instance directly, because it includes values such as baseline,
  // spacing and language that the font messages above do not return.
  static qd::CharFormatAnswer Common(HWND editor) {
    qd::CharFormatAnswer answer{};
    WithInstance(editor, [&](qd::CEditorInstance* instance) { qd::GetSelectionCharFormat(instance, 0, &answer); });
    return answer;
  }
};

TEST_F(CharFormatRoad, AttributesOverAHalfBoldSelection) {
  HWND editor = Editor(u"bold plain");
  Select(editor, 0, 4);
  Log().events.clear();
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x04, 0), 2);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  Select(editor, 0, 10);
  // The bits read differently in the two directions. When set, 0x04 makes bold and 0x400 removes
  // it. When read, 0x04 means all bold, 0x400 means partly bold, and neither means no bold.
  EXPECT_EQ(Attributes(editor) & (0x04 | 0x400), 0x400u);

  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x04, 0), 2);
  EXPECT_EQ(Attributes(editor) & (0x04 | 0x400), 0x04u) << "all bold";

  // Takes bold off the first word again, so the whole selection is mixed when the toggle comes.
  Select(editor, 0, 4);
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x400, 0), 2);
  Select(editor, 0, 10);
  // 0x8000 turns the request into a toggle. As mixed counts as off, the result is all bold, not
  // each part inverted.
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x8004, 0), 2);
  EXPECT_EQ(Attributes(editor) & (0x04 | 0x400), 0x04u) << "toggle: mixed counts as off";
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x400, 0), 2);
  EXPECT_EQ(Attributes(editor) & (0x04 | 0x400), 0u) << "no bold";

  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x10, 0), 2);
  // Of the two underlines the later one replaces the earlier, so 0x10 is gone when the attributes
  // are read.
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x40, 0), 2);
  EXPECT_EQ(Attributes(editor) & (0x10 | 0x40), 0x40u) << "double only";
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x02, 0), 2);
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x80, 0), 2);
  EXPECT_EQ(Attributes(editor) & (0x10 | 0x40 | 0x80), 0u) << "words only alone is no underline";
  DestroyWindow(editor);
}

TEST_F(CharFormatRoad, SizesStepAndSet) {
  HWND editor = Editor(u"some text");
  // Without this the large sizes below would be refused because they do not fit the window, and
  // the cap on points could not be seen.
  AllowAnySize(editor);
  Select(editor, 0, 9);
  const struct {
    WPARAM points;
    WPARAM direction;
    LRESULT answer;
    // Direction 1 steps up and 0 down. Answer 2 means the size changed: 12 goes to 14 points (280
    // twips), and 13 goes up to 16 or down to 11. Answer 1 means it stayed: there is no step above
    // 96 or 100, nor below 6.
    LRESULT twips;
  } steps[] = {{12, 1, 2, 280}, {13, 1, 2, 320}, {96, 1, 1, 1920}, {100, 1, 1, 2000}, {13, 0, 2, 220}, {6, 0, 1, 120}};
  for (const auto& s : steps) {
    ASSERT_NE(SendMessageW(editor, QDM_SETFONTNAME, s.points, 0), 0) << s.points;
    EXPECT_EQ(SendMessageW(editor, QDM_STEPFONTSIZE, s.direction, 0), s.answer) << s.points;
    EXPECT_EQ(Twips(editor), s.twips) << s.points;
  }
  EXPECT_NE(SendMessageW(editor, QDM_SETFONTNAME, 2000, 0), 0);
  // 1600 points are 32000 twips, which still fits a signed 16-bit value; 2000 points would be
  // 40000 and would not.
  EXPECT_EQ(Twips(editor), 32000) << "points capped at 1600";
  // The 0x8000 bit says that the rest is in twips, so this is 300 twips, or 15 points.
  EXPECT_NE(SendMessageW(editor, QDM_SETFONTNAME, 0x8000 | 300, 0), 0);
  EXPECT_EQ(Twips(editor), 300);
  EXPECT_EQ(SendMessageW(editor, QDM_GETFONTNAME, 0, 0), 15) << "whole points";
  EXPECT_EQ(Face(editor), u"Arial") << "a null face keeps the faces";

  EXPECT_NE(SendMessageW(editor, QDM_SETFONTNAME, 13, reinterpret_cast<LPARAM>(u"Terminal")), 0);
  EXPECT_EQ(Face(editor), u"Terminal");
  const LRESULT snapped = Twips(editor);
  // 13 points would be 260 twips. Where the size lands depends on the sizes the bitmap font has,
  // so the test asks just that it moved and is positive.
  EXPECT_NE(snapped, 260) << "a bitmap face snaps to a size it has";
  EXPECT_GT(snapped, 0);
  DestroyWindow(editor);
}

TEST_F(CharFormatRoad, MixedAnswers) {
  HWND editor = Editor(u"abcd\nefgh");
  const struct {
    int a, b;
    // Mixed baselines still tell their direction: both raised gives 0x7FFF, both lowered 0x8001,
    // and one of each 0x8000.
    int16_t expected;
  } baselines[] = {{40, 100, 0x7FFF}, {-40, -100, static_cast<int16_t>(0x8001)}, {40, -40, static_cast<int16_t>(0x8000)}};
  for (const auto& c : baselines) {
    Select(editor, 0, 2);
    // The direction is in wparam, 4 to raise and 8 to lower, so the amount is passed without its
    // sign.
    EXPECT_EQ(SendMessageW(editor, QDM_SETBASELINE, c.a < 0 ? 8 : 4, c.a < 0 ? -c.a : c.a), 2);
    Select(editor, 2, 4);
    EXPECT_EQ(SendMessageW(editor, QDM_SETBASELINE, c.b < 0 ? 8 : 4, c.b < 0 ? -c.b : c.b), 2);
    Select(editor, 0, 4);
    EXPECT_EQ(Common(editor).baseline, c.expected) << c.a << " " << c.b;
  }
  Select(editor, 0, 2);
  EXPECT_EQ(SendMessageW(editor, QDM_SETBASELINE, 4, 2000), 2);
  EXPECT_EQ(Common(editor).baseline, 960);
  // Lowering by -40000 is raising by 40000. Cut to 16 bits that would turn into -25536, so the
  // limit has to be applied before the value is narrowed.
  EXPECT_EQ(SendMessageW(editor, QDM_SETBASELINE, 8, -40000), 2);
  EXPECT_EQ(Common(editor).baseline, 960) << "a negative amount never wraps past the cap";

  Select(editor, 0, 2);
  SendMessageW(editor, QDM_SETFONTNAME, 14, 0);
  Select(editor, 0, 4);
  EXPECT_EQ(Twips(editor), 0) << "12 and 14 points";
  Select(editor, 0, 2);
  // Brings the sizes back together at 240 while the names now differ in case alone, which is
  // enough for the face to count as mixed.
  SendMessageW(editor, QDM_SETFONTNAME, 12, reinterpret_cast<LPARAM>(u"arial"));
  Select(editor, 0, 4);
  EXPECT_EQ(Twips(editor), 240);
  EXPECT_EQ(Face(editor), u"") << "faces that differ in case";

  // The caret at the start of the second paragraph reads its first character.
  Select(editor, 5, 6);
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x04, 0), 2);
  Select(editor, 5, 5);
  EXPECT_EQ(Attributes(editor) & 0x04, 0x04u);
  Select(editor, 4, 4);
  EXPECT_EQ(Attributes(editor) & 0x04, 0u);
  DestroyWindow(editor);
}

TEST_F(CharFormatRoad, TooLargeForANonScrollingWindowAsksTheHost) {
  HWND editor = Editor(u"text", RECT{0, 0, 200, 100});
  Select(editor, 0, 4);
  Log().events.clear();
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTNAME, 72, 0), 0);
  int shown = 0;
  for (const HostEvent& e : Log().events) {
    // The log holds other messages and notices too, so both the message and the notice code have
    // to match before the record is read.
    if (e.message == WM_NOTIFY && e.code == QDN_MESSAGEBOX) {
      ++shown;
      EXPECT_EQ(e.record.value, 102);
    }
  }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Twips(editor), 240) << "nothing applied";
  // The answer packs two extents into its low and high words. Both are above 0 when the size was
  // applied, which keeps success apart from the 0 of a refusal.
  const LRESULT fits = SendMessageW(editor, QDM_SETFONTNAME, 14, 0);
  EXPECT_NE(fits, 0) << "a size that fits answers its extents";
  EXPECT_GT(fits & 0xFFFF, 0);
  EXPECT_GT((fits >> 16) & 0xFFFF, 0);
  DestroyWindow(editor);
}

TEST_F(CharFormatRoad, SetCharFormatRecord) {
  HWND editor = Editor(u"bold italic");
  Select(editor, 0, 11);
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x04 | 0x08, 0), 2);
  qd::CharFormatRecord record;
  std::memset(&record, 0, sizeof(record));
  record.size = 108;
  // Zero is a real value for these fields, so each has its own mark for "leave as it is": 0x8000
  // for baseline and spacing, 0x80000000 for the colours, 0xFFFF for language and scaling.
  record.baseline_offset = static_cast<int16_t>(0x8000);
  record.text_color = record.background_color = 0x80000000;
  record.language = 0xFFFF;
  record.character_spacing = static_cast<int16_t>(0x8000);
  record.scaling = 0xFFFF;
  // The bits eight places higher say which attributes the record decides. 0x400 without 0x04
  // switches bold off, 0x800 with 0x08 keeps italic on, and an attribute without its upper bit is
  // left alone.
  record.font_attributes = 0x08 | 0x400 | 0x800;  // italic; bold and italic given
  EXPECT_EQ(SendMessageW(editor, QDM_SETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&record)), 2);
  EXPECT_EQ(Attributes(editor) & (0x04 | 0x08), 0x08u) << "italic only";

  (void)TakeError();
  // The size field is checked: with anything but the expected 108 the record is refused and an
  // error is left.
  record.size = 100;
  EXPECT_EQ(SendMessageW(editor, QDM_SETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&record)), 0);
  EXPECT_NE(TakeError(), 0u);

  record.size = 108;
  record.font_attributes = 0;
  const char16_t long_face[] = u"Courier NewXXXXXXXXXXXXXXXXXXXXXXXXX";
  // Fills the name field to its last unit, so the reader has to stop at the field's end by itself.
  // The face that comes back is shorter than 32 and so leaves room for a terminator.
  std::memcpy(record.face_name, long_face, sizeof(record.face_name));  // 32 units, no terminator
  record.font_size = 300;
  EXPECT_EQ(SendMessageW(editor, QDM_SETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&record)), 2);
  const std::u16string face = Face(editor);
  EXPECT_LT(face.size(), 32u);
  EXPECT_FALSE(face.empty());
  EXPECT_EQ(Twips(editor), 300);
  DestroyWindow(editor);
}

TEST_F(CharFormatRoad, EffectsColoursAndLanguage) {
  HWND editor = Editor(u"abcd");
  Select(editor, 0, 4);
  // The low word of lparam is the spacing and the high word the scaling. 0x8000 and 0xFFFF leave
  // them as they are, so the defaults 0 and 100 are read back.
  EXPECT_EQ(SendMessageW(editor, QDM_SETCHAREFFECTS, 0x01 | 0x20, static_cast<LPARAM>(0xFFFF8000u)), 2);
  qd::CharFormatAnswer a = Common(editor);
  EXPECT_EQ(a.effects & 0xFF, 0x21u);
  EXPECT_EQ(a.spacing, 0) << "spacing untouched";
  EXPECT_EQ(a.scaling, 100);
  // 0x10000 removes the position 0x01, leaves 0x20 in place and can itself be read back. This time
  // lparam carries real values, spacing 40 and scaling 90.
  EXPECT_EQ(SendMessageW(editor, QDM_SETCHAREFFECTS, 0x10000, 40 | (90 << 16)), 2);
  a = Common(editor);
  EXPECT_EQ(a.effects & 0x7F, 0x20u) << "position none keeps the capitals";
  EXPECT_TRUE(a.effects & 0x10000);
  EXPECT_EQ(a.spacing, 40);
  EXPECT_EQ(a.scaling, 90);

  EXPECT_EQ(SendMessageW(editor, QDM_SETCHARCOLORS, 0, 0x0000FF), 2);
  a = Common(editor);
  EXPECT_EQ(a.colors[0], 0x0000FFu);
  const uint32_t colours[2] = {0x00FF00, 0x112233};
  // With wparam 0 above, lparam was the colour itself; with these flags it is the address of two.
  // The first reads back as 0x40000000 and not as the value passed, while the second is taken as
  // given.
  EXPECT_EQ(SendMessageW(editor, QDM_SETCHARCOLORS, 0x01 | 0x08, reinterpret_cast<LPARAM>(colours)), 2);
  a = Common(editor);
  EXPECT_EQ(a.colors[0], 0x40000000u);
  EXPECT_EQ(a.colors[1], 0x112233u);

  EXPECT_EQ(SendMessageW(editor, QDM_SETTEXTLANGUAGE, 0x0407, 0), 2);
  EXPECT_EQ(Common(editor).language, 0x0407);
  // 0x0439 is Hindi, which Windows supports through Unicode alone. The message answers 0 and the
  // language set before stays.
  EXPECT_EQ(SendMessageW(editor, QDM_SETTEXTLANGUAGE, 0x0439, 0), 0) << "a language without a charset";
  EXPECT_EQ(Common(editor).language, 0x0407);
  DestroyWindow(editor);
}

TEST_F(CharFormatRoad, WordAtTheCaretIsFormattedWhole) {
  HWND editor = Editor(u"one two");
  // With this bit set, an empty selection stands for the word around the caret.
  WithInstance(editor, [](qd::CEditorInstance* instance) { instance->behaviour_options2 |= 0x20; });
  Select(editor, 5, 5);  // inside "two"
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTATTRIBUTES, 0x04, 0), 2);
  const LRESULT selection = SendMessageW(editor, QDM_GETSEL, 0, 0);
  EXPECT_EQ(selection & 0xFFFF, 5) << "the caret stays where it was";
  EXPECT_EQ((selection >> 16) & 0xFFFF, 5);
  // The bit goes off again before the result is read, so the two readings concern exactly the
  // ranges selected: 4 to 7 is all bold, and "one" has none.
  WithInstance(editor, [](qd::CEditorInstance* instance) { instance->behaviour_options2 &= ~0x20u; });
  Select(editor, 4, 7);
  EXPECT_EQ(Attributes(editor) & (0x04 | 0x400), 0x04u);
  Select(editor, 0, 3);
  EXPECT_EQ(Attributes(editor) & (0x04 | 0x400), 0u);
  DestroyWindow(editor);
}

TEST_F(CharFormatRoad, DeviceChangeValidatesTheDocumentFonts) {
  HWND editor = Editor(u"bitmap text");
  Select(editor, 0, 11);
  ASSERT_NE(SendMessageW(editor, QDM_SETFONTNAME, 12, reinterpret_cast<LPARAM>(u"Terminal")), 0);
  ASSERT_EQ(Face(editor), u"Terminal");
  // Written straight into the instance, because QDM_SETFONTOPTIONS would replace the face at once
  // and leave nothing for the device change to do.
  WithInstance(editor, [](qd::CEditorInstance* instance) { instance->font_options = 0x000F; });
  Log().events.clear();
  EXPECT_EQ(SendMessageW(editor, QDM_SETFORMATTINGDEVICE, 1, 0), 2);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CHARFORMATCHANGED), 1);
  const std::u16string face = Face(editor);
  EXPECT_NE(face, u"Terminal");
  EXPECT_FALSE(face.empty());
  DestroyWindow(editor);
}

TEST_F(CharFormatRoad, StricterFontOptionsMoveTheDocumentToAnAcceptedFace) {
  HWND editor = Editor(u"bitmap text");
  Select(editor, 0, 11);
  ASSERT_NE(SendMessageW(editor, QDM_SETFONTNAME, 12, reinterpret_cast<LPARAM>(u"Terminal")), 0);
  ASSERT_EQ(Face(editor), u"Terminal");
  Log().events.clear();
  // The answer tells how far the message went: 2 when new filter bits had the fonts checked, 1
  // when the word changed without a new bit, as from 0x000F to 0x0008, and 0 when it was the same.
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTOPTIONS, 0x000F, 0), 2);
  // The message queues one; the layout pass after the font change may report its own.
  EXPECT_GE(Log().Count(WM_NOTIFY, QDN_CHARFORMATCHANGED), 1);
  EXPECT_NE(Face(editor), u"Terminal");
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTOPTIONS, 0x000F, 0), 0) << "the same word again changes nothing";
  EXPECT_EQ(SendMessageW(editor, QDM_SETFONTOPTIONS, 0x0008, 0), 1) << "no filter bit newly set";
  DestroyWindow(editor);
}

// Has to match the 16-byte items the editor reads after the count; the unused bytes fill it up to
// that size.
struct HostLanguageItem {
  uint32_t first;
  uint32_t last;
  uint16_t language;
  uint8_t unused[6];
};

// Static because the callback gets no context argument. It keeps its contents between tests, so a
// test clears it before counting.
std::vector<std::u16string>& TextsSeenByHost() {
  static std::vector<std::u16string> texts;
  return texts;
}

// Names the first word German and the second French.
HGLOBAL HostNamesLanguages(const WCHAR* text, HWND /*window*/) {
  TextsSeenByHost().emplace_back(text);
  const uint32_t count = 2;
  const HostLanguageItem items[2] = {{1, 5, 0x0407, {}}, {7, 11, 0x040C, {}}};
  // Handed to the editor through the return value and not freed here. The handle of a fixed block
  // is its address, so no lock is needed.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(count) + sizeof(items));
  std::memcpy(block, &count, sizeof(count));
  std::memcpy(static_cast<uint8_t*>(static_cast<void*>(block)) + sizeof(count), items, sizeof(items));
  return block;
}

TEST_F(CharFormatRoad, LanguageNoneLetsTheHostNameTheLanguages) {
  HWND editor = Editor(u"hello world");
  TextsSeenByHost().clear();
  WithInstance(editor, [](qd::CEditorInstance* instance) {
    instance->language_callback = reinterpret_cast<void*>(&HostNamesLanguages);
  });
  Select(editor, 0, 11);
  qd::CharFormatRecord record;
  std::memset(&record, 0, sizeof(record));
  record.size = 108;
  record.baseline_offset = static_cast<int16_t>(0x8000);
  record.text_color = record.background_color = 0x80000000;
  // Language 0 means none and makes the editor ask the host; 0xFFFF here would leave the language
  // alone.
  record.language = 0;
  record.character_spacing = static_cast<int16_t>(0x8000);
  record.scaling = 0xFFFF;
  EXPECT_EQ(SendMessageW(editor, QDM_SETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&record)), 2);
  ASSERT_EQ(TextsSeenByHost().size(), 1u);
  EXPECT_EQ(TextsSeenByHost()[0], u"hello world");
  Select(editor, 0, 5);
  EXPECT_EQ(Common(editor).language, 0x0407);
  Select(editor, 6, 11);
  EXPECT_EQ(Common(editor).language, 0x040C);
  // Position 5 is the blank, character 6 in the host's 1-based count, which lies between its two
  // items.
  Select(editor, 5, 6);
  EXPECT_EQ(Common(editor).language, 0) << "the host named none for the blank";

  // A language of its own asks nothing of the host.
  Select(editor, 0, 11);
  EXPECT_EQ(SendMessageW(editor, QDM_SETTEXTLANGUAGE, 0x0407, 0), 2);
  EXPECT_EQ(TextsSeenByHost().size(), 1u);
  EXPECT_EQ(Common(editor).language, 0x0407);
  DestroyWindow(editor);
}

std::vector<WPARAM>& OwnerRequests() {
  static std::vector<WPARAM> requests;
  return requests;
}

LRESULT OwnerGivesLanguageLists(UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  // Any other request is answered with 0, and since it is not recorded either, the list holds just
  // the wparams of message 2086.
  if (message != 2086) return 0;
  OwnerRequests().push_back(wparam);
  // Zeroed memory for three entries of which one is filled, so zeros follow the German identifier.
  HGLOBAL list = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 3 * sizeof(uint32_t));
  static_cast<uint32_t*>(static_cast<void*>(list))[0] = 0x0407;
  return reinterpret_cast<LRESULT>(list);
}

TEST_F(CharFormatRoad, TheLanguageDialogAsksTheOwnerForItsListsInHostModes) {
  const struct {
    // Modes 1 and 4 ask the owner twice, with wparam 0 and then 1; modes 0 and 2 do not ask at
    // all.
    WPARAM host_mode;
    std::vector<WPARAM> requests;
  } cases[] = {{0, {}}, {1, {0, 1}}, {2, {}}, {4, {0, 1}}};
  for (const auto& c : cases) {
    HWND editor = Editor(u"text");
    SendMessageW(editor, QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&OwnerGivesLanguageLists));
    if (c.host_mode != 0) SendMessageW(editor, QDM_SETHOSTMODE, c.host_mode, 0);
    // Cleared after the callback and the mode are set, so requests made during that setup do not
    // count.
    OwnerRequests().clear();
    Select(editor, 0, 4);
    // The modal dialog ends unanswered (cancelled): the lists go back to the road, which frees them.
    EXPECT_EQ(SendMessageW(editor, QDM_SETTEXTLANGUAGE, 0xFFFF, 0), 1);
    EXPECT_EQ(OwnerRequests(), c.requests) << "host mode " << c.host_mode;
    DestroyWindow(editor);
  }
}

TEST_F(CharFormatRoad, ANewWindowStartsWithItsExtentsMeasured) {
  HWND editor = Create();
  WithInstance(editor, [](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->behaviour_options & 0x400, 0u) << "the cache is fresh";
    // 12 points in twips: a line of about 276, an average character of about 110.
    EXPECT_GT(instance->max_line_height, 240);
    EXPECT_GT(instance->max_char_width, 0);
    EXPECT_LT(instance->max_char_width, instance->max_line_height) << "the average width, not the widest glyph's";
  });
  DestroyWindow(editor);
}

}  // namespace
}  // namespace qdtest
