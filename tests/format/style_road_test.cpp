// The style sheet through the road a host takes: style messages to a real editor window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/record_initializers.h"
#include "format/style_description.h"
#include "format/style_sheet.h"
#include "store/text_block.h"
#include "qd34.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using qd::StyleDescription;

// InitStyleRecord leaves each field at its "not given" value, so a test sets just the fields it
// wants the editor to act on and the rest are inherited or left alone.
StyleDescription Blank() {
  StyleDescription d;
  qd::InitStyleRecord(&d);
  return d;
}

// The description is packed: read its fields by value, never by reference.
template <typename T>
T V(T value) {
  // Returning by value copies the field out first. The gtest macros bind their arguments to const
  // references, and a packed field may be misaligned for one.
  return value;
}

// The strings hold the text of the record's three name pointers. Get frees those pointers and
// nulls them in d, so read names from here and numbers from d.
struct Described {
  StyleDescription d;
  std::u16string face, parent, following;
};

// Each helper packs a request into a StyleDescription and sends it to editor_. Tests then judge
// the result by the answer, by the notifications in Log() and by reading the style back with Get
// or Names.
class StyleRoad : public OneEditorTest {
 protected:
  void SetUp() override {
    // The base SetUp has to run first because it provides the editor. Taking the error afterwards
    // means a later TakeError reports only what the test itself caused.
    OneEditorTest::SetUp();
    (void)TakeError();
  }
  // An empty parent name puts a paragraph style under [Normal]. A size of 0 means "not given", so
  // the style takes its parent's size, and a kind of 0 creates a paragraph style, which reads back
  // as kind 1. The record can live on the stack because Send returns only after the message is
  // handled.
  LRESULT CreateStyle(const char16_t* parent, const char16_t* name, uint16_t size = 0, uint16_t kind = 0) {
    StyleDescription d = Blank();
    d.name = name;
    d.font_size = size;
    d.kind = kind;
    return Send(QDM_CREATESTYLE, reinterpret_cast<WPARAM>(parent), reinterpret_cast<LPARAM>(&d));
  }
  // Answers 1 when the size changes and 0 when the style already has it.
  LRESULT ModifySize(const char16_t* name, uint16_t size) {
    StyleDescription d = Blank();
    d.font_size = size;
    return Send(QDM_MODIFYSTYLE, reinterpret_cast<WPARAM>(name), reinterpret_cast<LPARAM>(&d));
  }
  // Takes ownership of the string: the text is copied before the BSTR is freed, so the pointer
  // must not be used afterwards. Null gives an empty string, which means callers can't tell a
  // missing name from an empty one.
  static std::u16string Take(WCHAR* bstr) {
    std::u16string text = bstr ? std::u16string(bstr) : std::u16string();
    SysFreeString(bstr);
    return text;
  }
  Described Get(const char16_t* name) {
    Described out{Blank(), {}, {}, {}};
    // A non-fatal check, since ASSERT needs a function returning void. If the message fails, the
    // caller still gets a record, with whatever fields the message left in it.
    EXPECT_EQ(Send(QDM_GETSTYLE, reinterpret_cast<WPARAM>(name), reinterpret_cast<LPARAM>(&out.d)), 1);
    out.face = Take(out.d.face_name);
    out.parent = Take(out.d.parent_name);
    out.following = Take(out.d.following_style);
    // Described is returned and copied with its record, so freed pointers must not stay in it.
    out.d.face_name = out.d.parent_name = out.d.following_style = nullptr;
    return out;
  }
  std::vector<std::u16string> Names(WPARAM options) {
    auto* block = reinterpret_cast<WCHAR*>(Send(QDM_GETSTYLENAMES, options, 0));
    std::vector<std::u16string> names;
    if (!block) return names;
    // The block holds names that each end in a zero, with an empty name closing the list. For
    // "P\0K\0\0" the pointer advances by 1 + 1 twice, then meets the closing zero and stops.
    for (const WCHAR* p = block; *p; p += names.back().size() + 1) names.emplace_back(p);
    // The caller owns the block, so it is freed here once every name has been copied.
    GlobalFree(block);
    return names;
  }
};

TEST_F(StyleRoad, CreatedStyleCopiesNormalExceptTheSizeAndNotifies) {
  Log().events.clear();
  EXPECT_EQ(CreateStyle(u"", u"H", 280), 1);
  EXPECT_GE(Log().Count(WM_NOTIFY, QDN_STYLESHEETCHANGED), 1);
  EXPECT_GE(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  const Described h = Get(u"H");
  const Described normal = Get(u"[Normal]");
  EXPECT_EQ(V(h.d.font_size), 280);
  // Guards the check above: if [Normal] were already 280, the new style could have inherited the
  // size instead of taking it from the request.
  EXPECT_NE(V(normal.d.font_size), 280);
  EXPECT_EQ(h.parent, u"[Normal]");
  // The request left the kind at 0, and it is stored as 1, a paragraph style.
  EXPECT_EQ(V(h.d.kind), 1);
  EXPECT_EQ(h.face, normal.face);
  EXPECT_EQ(V(h.d.font_attributes), V(normal.d.font_attributes));
  EXPECT_EQ(V(h.d.text_color), V(normal.d.text_color));
  EXPECT_EQ(V(h.d.alignment), V(normal.d.alignment));
  EXPECT_EQ(V(h.d.left_indent), V(normal.d.left_indent));
  EXPECT_EQ(V(h.d.language), V(normal.d.language));
  EXPECT_EQ(Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"H")), 1);
  EXPECT_EQ(Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"h")), 0) << "names compare exactly";
}

TEST_F(StyleRoad, RenameNotifiesAndAnEmptyModifyAnswersZeroSilently) {
  ASSERT_EQ(CreateStyle(u"", u"A", 240), 1);
  Log().events.clear();
  StyleDescription rename = Blank();
  rename.name = u"B";
  // The style is looked up by its old name in wParam, while the record carries the new one.
  EXPECT_EQ(Send(QDM_MODIFYSTYLE, reinterpret_cast<WPARAM>(u"A"), reinterpret_cast<LPARAM>(&rename)), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_STYLESHEETCHANGED), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_STYLEMODIFIED), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  EXPECT_EQ(Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"A")), 0);
  EXPECT_EQ(Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"B")), 1);

  // Emptied again so that the zero count below covers just the modify that changes nothing.
  Log().events.clear();
  EXPECT_EQ(ModifySize(u"B", 240), 0) << "the size is already 240";
  EXPECT_EQ(Log().events.size(), 0u);
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(StyleRoad, RecordSizesAndUnknownNamesAreRefusedWithTheirCodes) {
  ASSERT_EQ(CreateStyle(u"", u"A"), 1);
  StyleDescription d = Blank();
  d.name = u"X";
  // One byte short of the 206 that is accepted further down, which shows the limit is exact.
  d.size = 205;
  struct Case {
    UINT message;
    const char16_t* name;
    uint32_t code;
  } cases[] = {
      {QDM_CREATESTYLE, u"", QDERR_STYLE_BAD_RECORD},
      {QDM_MODIFYSTYLE, u"A", QDERR_STYLE_BAD_RECORD},
      {QDM_GETSTYLE, u"A", QDERR_STYLE_BAD_DESCRIPTION},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Send(c.message, reinterpret_cast<WPARAM>(c.name), reinterpret_cast<LPARAM>(&d)), 0);
    // TakeError reports the public form of a code, so the internal constant is wrapped before
    // comparing. Reading a style has its own code for a bad size, while creating and modifying
    // share one.
    EXPECT_EQ(TakeError(), QDERR_PUBLIC(c.code)) << c.message;
  }
  EXPECT_EQ(V(d.face_name), nullptr) << "a short record is not written into";
  // With the size valid, the next refusals come from the names: first a parent that doesn't exist,
  // then a missing name for the new style.
  d.size = 206;
  EXPECT_EQ(Send(QDM_CREATESTYLE, reinterpret_cast<WPARAM>(u"nope"), reinterpret_cast<LPARAM>(&d)), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(QDERR_STYLE_NOT_FOUND));
  d.name = nullptr;
  EXPECT_EQ(Send(QDM_CREATESTYLE, reinterpret_cast<WPARAM>(u""), reinterpret_cast<LPARAM>(&d)), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(QDERR_STYLE_NO_NAME));
  EXPECT_EQ(Send(QDM_CREATESTYLE, 0, reinterpret_cast<LPARAM>(&d)), 0) << "a null parent name finds nothing";
  (void)TakeError();
}

TEST_F(StyleRoad, ASizeChangeReachesDescendantsThatHeldTheOldSize) {
  // A holds 240, B and D inherit it, and C sets 200. Changing A to 280 passes to B and on to D
  // because they still hold the old 240, but C differs from it and stays as it is.
  ASSERT_EQ(CreateStyle(u"", u"A", 240), 1);
  ASSERT_EQ(CreateStyle(u"A", u"B"), 1);
  ASSERT_EQ(CreateStyle(u"A", u"C", 200), 1);
  ASSERT_EQ(CreateStyle(u"B", u"D"), 1);
  EXPECT_EQ(ModifySize(u"A", 280), 1);
  EXPECT_EQ(V(Get(u"A").d.font_size), 280);
  EXPECT_EQ(V(Get(u"B").d.font_size), 280);
  EXPECT_EQ(V(Get(u"D").d.font_size), 280);
  EXPECT_EQ(V(Get(u"C").d.font_size), 200) << "its own size is kept";
}

TEST_F(StyleRoad, ACharacterStyleDefinesOnlyWhatItWasGiven) {
  StyleDescription d = Blank();
  d.name = u"Red";
  d.kind = 2;
  d.text_color = 0x0000FF;
  ASSERT_EQ(Send(QDM_CREATESTYLE, reinterpret_cast<WPARAM>(u""), reinterpret_cast<LPARAM>(&d)), 1);
  const Described red = Get(u"Red");
  EXPECT_EQ(V(red.d.kind), 2);
  EXPECT_EQ(V(red.d.text_color), 0x0000FFu);
  EXPECT_EQ(V(red.d.font_size), 0) << "size left open";
  EXPECT_EQ(red.face, u"");
  // An open colour needs a value outside the RGB range, since 0 would be black. The language
  // likewise reads back as 0xFFFF when it was not given.
  EXPECT_EQ(V(red.d.background_color), 0x80000000u);
  EXPECT_EQ(V(red.d.language), 0xFFFF);
  // Changing the paragraph root's size does not reach an attribute the style leaves open.
  EXPECT_EQ(ModifySize(u"[Normal]", 300), 1);
  EXPECT_EQ(V(Get(u"Red").d.font_size), 0);
}

TEST_F(StyleRoad, DeleteMovesChildrenUpAndClearsReferences) {
  ASSERT_EQ(CreateStyle(u"", u"A"), 1);
  ASSERT_EQ(CreateStyle(u"A", u"B"), 1);
  ASSERT_EQ(CreateStyle(u"A", u"C"), 1);
  ASSERT_EQ(CreateStyle(u"", u"D"), 1);
  StyleDescription follow = Blank();
  // The cast is needed because the field is a non-const pointer; the same field returns an owned
  // string from Get. Here it only lends a literal.
  follow.following_style = const_cast<WCHAR*>(u"A");
  ASSERT_EQ(Send(QDM_MODIFYSTYLE, reinterpret_cast<WPARAM>(u"D"), reinterpret_cast<LPARAM>(&follow)), 1);
  EXPECT_EQ(Get(u"D").following, u"A");
  // Makes A the current style by writing to the sheet directly, so that deleting A has a reference
  // to move. The sheet sits behind a global handle and must be locked while its pointer is used.
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    auto* sheet = static_cast<qd::StyleSheet*>(GlobalLock(instance->style_sheet));
    sheet->current_style = qd::FindStyleByName(sheet->paragraph_root, u"A");
    GlobalUnlock(instance->style_sheet);
  });

  Log().events.clear();
  EXPECT_EQ(Send(QDM_DELETESTYLE, 0, reinterpret_cast<LPARAM>(u"A")), 1);
  EXPECT_GE(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  EXPECT_EQ(Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"A")), 0);
  // Before the delete the order was [Normal], A, B, C, D. A's children are appended after the
  // root's existing children, so D now comes ahead of B and C, which keep their own order.
  EXPECT_EQ(Names(2), (std::vector<std::u16string>{u"[Normal]", u"D", u"B", u"C"}));
  EXPECT_EQ(Get(u"B").parent, u"[Normal]");
  EXPECT_EQ(Get(u"D").following, u"");
  WCHAR buffer[80] = {u'x'};
  EXPECT_EQ(Send(QDM_GETCURRENTSTYLENAME, 80, reinterpret_cast<LPARAM>(buffer)), 1);
  EXPECT_EQ(std::u16string(buffer), u"[Normal]") << "the current style moved to the parent";

  // Deleting the root answers 1 even though nothing is removed, so the answer alone doesn't prove
  // that a style is gone.
  EXPECT_EQ(Send(QDM_DELETESTYLE, 0, reinterpret_cast<LPARAM>(u"[Normal]")), 1) << "the root stays";
  EXPECT_EQ(Send(QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"[Normal]")), 1);
  EXPECT_EQ(Send(QDM_DELETESTYLE, 0, reinterpret_cast<LPARAM>(u"A")), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(QDERR_STYLE_NOT_FOUND));
}

TEST_F(StyleRoad, NamesCountsAndTheCurrentStyleName) {
  ASSERT_EQ(CreateStyle(u"", u"P"), 1);
  ASSERT_EQ(CreateStyle(u"", u"K", 0, 2), 1);
  EXPECT_EQ(Names(2), (std::vector<std::u16string>{u"[Normal]", u"P"}));
  EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"K"}));
  // 10 is 8 + 2: bit 2 selects the paragraph styles, and bit 8 adds the built-in character style
  // that the plain character list above leaves out.
  EXPECT_EQ(Names(10), (std::vector<std::u16string>{u"[Normal]", u"P", u"[Default Paragraph Font]"}));
  EXPECT_EQ(Send(QDM_GETSTYLECOUNT, 2, 0), 2);
  // 3 is 1 + 2, so both kinds are counted: [Normal], P and K.
  EXPECT_EQ(Send(QDM_GETSTYLECOUNT, 3, 0), 3);

  WCHAR buffer[8] = {u'x'};
  EXPECT_EQ(Send(QDM_GETCURRENTSTYLENAME, 8, reinterpret_cast<LPARAM>(buffer)), 0) << "no current style";
  EXPECT_EQ(buffer[0], 0);
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    auto* sheet = static_cast<qd::StyleSheet*>(GlobalLock(instance->style_sheet));
    sheet->current_style = sheet->paragraph_root;
    GlobalUnlock(instance->style_sheet);
  });
  // Seeded again so that the check below proves a failed call empties the buffer.
  buffer[0] = u'x';
  EXPECT_EQ(Send(QDM_GETCURRENTSTYLENAME, 8, reinterpret_cast<LPARAM>(buffer)), 0) << "8 characters do not fit in 8";
  EXPECT_EQ(buffer[0], 0);
  // "[Normal]" has 8 characters and its terminator makes 9, the smallest buffer that works.
  WCHAR wide[9];
  EXPECT_EQ(Send(QDM_GETCURRENTSTYLENAME, 9, reinterpret_cast<LPARAM>(wide)), 1);
  EXPECT_EQ(std::u16string(wide), u"[Normal]");
}

TEST_F(StyleRoad, ADeepChainFollowsAChangeAtTheRoot) {
  std::vector<std::u16string> names;
  std::u16string parent;
  for (int i = 0; i < 1000; ++i) {
    // One character from 0x4E00 to 0x51E7 keeps all 1000 names distinct and short.
    names.push_back(u"S" + std::u16string(1, static_cast<char16_t>(0x4E00 + i)));
    ASSERT_EQ(CreateStyle(parent.c_str(), names.back().c_str()), 1);
    parent = names.back();
  }
  EXPECT_EQ(ModifySize(u"[Normal]", 500), 1);
  // Every style in the chain left its size open, so the last one shows 500 only if the change got
  // through all 1000 levels.
  EXPECT_EQ(Get(names.back().c_str()).d.font_size, 500);
}

}  // namespace
}  // namespace qdtest

namespace qdtest {
namespace {

// Style operation records as the undo module stores them.
class StyleReplay : public EditorTest {
 protected:
  // A record is its total size, the operation, the zero-terminated name and an optional
  // description. For "A" without a description that is 8 + 4 = 12 bytes. The description is copied
  // byte for byte, so its name is still a pointer, and the text it points at must outlive Replay.
  void Add(uint32_t operation, const std::u16string& name, const StyleDescription* description) {
    const uint32_t name_bytes = static_cast<uint32_t>((name.size() + 1) * sizeof(char16_t));
    const uint32_t size = 8 + name_bytes + (description ? sizeof(StyleDescription) : 0);
    const size_t at = bytes_.size();
    bytes_.resize(at + size);
    // memcpy is used because a record may start at an offset that isn't aligned for its integers.
    std::memcpy(&bytes_[at], &size, 4);
    std::memcpy(&bytes_[at + 4], &operation, 4);
    std::memcpy(&bytes_[at + 8], name.c_str(), name_bytes);
    if (description) std::memcpy(&bytes_[at + 8 + name_bytes], description, sizeof(StyleDescription));
    ++count_;
  }
  LRESULT Replay(HWND editor) {
    // Neither the bytes nor the count is cleared, so another Replay sends the earlier records
    // again ahead of any new ones.
    return SendMessageW(editor, QDM_RESTORESTYLES, count_, reinterpret_cast<LPARAM>(bytes_.data()));
  }
  static bool Exists(HWND editor, const char16_t* name) {
    return SendMessageW(editor, QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(name)) == 1;
  }
  std::vector<uint8_t> bytes_;
  WPARAM count_ = 0;
};

TEST_F(StyleReplay, RecordsReplayInOrderAndAFailureRevertsThemAll) {
  HWND editor = Create();
  ASSERT_NE(editor, nullptr);
  StyleDescription d = Blank();
  d.name = u"A";
  Add(1, u"", &d);
  d.name = u"B";
  // For operation 1 the record's name is the parent and the description names the new style, so B
  // is created under A. Operation 2 then deletes A, and B must survive it.
  Add(1, u"A", &d);
  Add(2, u"A", nullptr);
  EXPECT_EQ(Replay(editor), 1);
  EXPECT_FALSE(Exists(editor, u"A"));
  EXPECT_TRUE(Exists(editor, u"B"));

  (void)TakeError();
  d.name = u"C";
  Add(1, u"", &d);
  // C's record already holds its own copy with the valid size, so only the record added next
  // carries the bad one.
  d.size = 100;
  Add(4, u"C", &d);  // fails: the record size is wrong
  EXPECT_EQ(Replay(editor), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(QDERR_STYLE_BAD_RECORD));
  EXPECT_FALSE(Exists(editor, u"C")) << "the created style was reverted";
  EXPECT_TRUE(Exists(editor, u"B"));

  // A record whose name runs past its size is refused without reading beyond it.
  bytes_.assign({10, 0, 0, 0, 2, 0, 0, 0, 'X', 0});
  // The bytes were replaced, so the count has to be reset too. The single record claims 10 bytes:
  // 8 of header and one UTF-16 character with no terminator.
  count_ = 1;
  EXPECT_EQ(Replay(editor), 0);
  (void)TakeError();
  DestroyWindow(editor);
}

}  // namespace
}  // namespace qdtest

namespace qdtest {
namespace {

// Runs that point at styles follow a modified style, keeping their direct formatting.
class StyleOnText : public StyleRoad {
 protected:
  void Select(INT anchor, INT caret) {
    // The caret goes first, so Select(0, 4) sends {4, 0}.
    INT positions[2] = {caret, anchor};
    Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(positions));
  }
  uint32_t Attributes() { return static_cast<uint32_t>(Send(QDM_GETFONTATTRIBUTES, 0, 0)); }
  // Points every paragraph at paragraph_style and every run at run_style.
  void PointTextAt(const char16_t* paragraph_style, const char16_t* run_style) {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      auto* sheet = static_cast<qd::StyleSheet*>(GlobalLock(instance->style_sheet));
      qd::StyleNode* p = qd::FindStyleByName(sheet->paragraph_root, paragraph_style);
      qd::StyleNode* r = qd::FindStyleByName(sheet->paragraph_root, run_style);
      for (qd::CTextBlock* block = instance->first_block; block; block = block->next) {
        // Runs and paragraphs are numbered from 1. Only the style pointers are changed here; the
        // formatting already on the text stays, which is what lets a test tell direct formatting
        // from the style's.
        for (uint32_t i = 1; i <= block->run_count(); ++i) block->Run(i).style = r;
        for (uint32_t i = 1; i <= block->paragraph_count(); ++i) block->Paragraph(i).style = p;
      }
      GlobalUnlock(instance->style_sheet);
    });
  }
};

constexpr uint32_t kBold = 0x04;
constexpr uint32_t kItalic = 0x08;

TEST_F(StyleOnText, DirectBoldStaysWhenTheParagraphStyleBecomesItalic) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"bold plain"));
  Select(0, 4);
  ASSERT_EQ(Send(QDM_SETFONTATTRIBUTES, kBold, 0), 2);
  ASSERT_EQ(CreateStyle(u"", u"P"), 1);
  PointTextAt(u"P", u"P");
  StyleDescription italic = Blank();
  italic.font_attributes = kItalic;
  ASSERT_EQ(Send(QDM_MODIFYSTYLE, reinterpret_cast<WPARAM>(u"P"), reinterpret_cast<LPARAM>(&italic)), 1);
  Select(0, 4);
  // Bold was set directly on "bold" and italic arrives through P, so both bits are expected.
  // "plain" below never had bold and gets italic alone.
  EXPECT_EQ(Attributes() & (kBold | kItalic), kBold | kItalic);
  Select(5, 10);
  EXPECT_EQ(Attributes() & (kBold | kItalic), kItalic);
}

TEST_F(StyleOnText, AColourOnlyCharacterStyleFollowsTheParagraphStylesSize) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
  ASSERT_EQ(CreateStyle(u"", u"P", 240), 1);
  StyleDescription red = Blank();
  red.name = u"Red";
  red.kind = 2;
  red.text_color = 0xFF;
  ASSERT_EQ(Send(QDM_CREATESTYLE, reinterpret_cast<WPARAM>(u""), reinterpret_cast<LPARAM>(&red)), 1);
  PointTextAt(u"P", u"Red");
  Select(0, 4);
  // With wParam 1 the answer is a size, as the 280 below shows. Keeping the earlier value proves
  // that the modify changed it.
  const LRESULT before = Send(QDM_GETFONTNAME, 1, 0);
  ASSERT_EQ(ModifySize(u"P", 280), 1);
  Select(0, 4);
  EXPECT_NE(Send(QDM_GETFONTNAME, 1, 0), before);
  EXPECT_EQ(Send(QDM_GETFONTNAME, 1, 0), 280) << "the size the character style leaves open";
}

}  // namespace
}  // namespace qdtest

namespace qdtest {
namespace {

TEST_F(StyleOnText, ParagraphStyleNamesByNumber) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"one\ntwo"));
  ASSERT_EQ(CreateStyle(u"", u"P"), 1);
  PointTextAt(u"P", u"P");
  ASSERT_EQ(CreateStyle(u"P", u"Child"), 1);
  EXPECT_EQ(Take(reinterpret_cast<WCHAR*>(Send(QDM_GETPARASTYLENAME, 2, 0))), u"P");
  // Paragraphs are numbered from 1 and the text has two, so 0 and 9 are out of range and answer 0,
  // which leaves no string to free.
  EXPECT_EQ(Send(QDM_GETPARASTYLENAME, 0, 0), 0);
  EXPECT_EQ(Send(QDM_GETPARASTYLENAME, 9, 0), 0);
  // Deleting the style points its paragraphs at the parent; the text keeps its look.
  ASSERT_EQ(Send(QDM_DELETESTYLE, 0, reinterpret_cast<LPARAM>(u"P")), 1);
  EXPECT_EQ(Take(reinterpret_cast<WCHAR*>(Send(QDM_GETPARASTYLENAME, 1, 0))), u"[Normal]");
}

}  // namespace
}  // namespace qdtest
