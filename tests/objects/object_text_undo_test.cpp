// Undo of objects that stand in the text as characters: inserted by either message, deleted
// by id; undone with the text around them, redone at the same place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "objects_fixture.h"

namespace objects_test {
namespace {

class ObjectTextUndo : public ObjectsTest {
 protected:
  // Each id is the starting point for the next request: 0 asks for the first object, and an answer
  // of 0 ends the walk. The tests call this again after undo or redo instead of trusting an id
  // from before.
  std::vector<uint16_t> Ids() {
    std::vector<uint16_t> ids;
    for (LRESULT id = Send(QDM_GETNEXTOBJECT, 0, 0); id != 0; id = Send(QDM_GETNEXTOBJECT, static_cast<WPARAM>(id), 0)) {
      ids.push_back(static_cast<uint16_t>(id));
    }
    return ids;
  }
  // Inserts the same image by one of three routes and returns its id, or 0 on failure. `how` has
  // the meaning listed in the first test.
  uint16_t InsertInText(int how) {
    path_ = Wide(WritePng("object_text_undo.png", 60, 30));
    if (how == 0) return static_cast<uint16_t>(Send(QDM_INSERTIMAGE, 0, reinterpret_cast<LPARAM>(path_.c_str())));
    ObjectInsertRequest r = Request(0, 0, 0, 0, 0);
    // A position of -1 means the caret; any other value here is the text position itself, whatever
    // the caret is.
    r.text_position = how == 1 ? -1 : 2;
    r.data = const_cast<char16_t*>(path_.c_str());
    return static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r));
  }
  int32_t Width(uint16_t id) {
    ObjectInsertRequest r{};
    r.version = 3405;
    // A failed read is recorded but does not stop the test; the width is then the 0 that r started
    // with.
    EXPECT_NE(Send(QDM_GETOBJECTATTRIBUTESEX, id, reinterpret_cast<LPARAM>(&r)), 0);
    return r.width;
  }
  // A member and not a local, because the request carries only a bare pointer to these characters,
  // which have to live until the insertion has run.
  std::u16string path_;
};

TEST_F(ObjectTextUndo, AnInsertedCharacterObjectIsUndoneAndRedoneInPlace) {
  // 0: QDM_INSERTIMAGE at the caret; 1: QDM_INSERTOBJECTEX at the caret; 2: at position 2.
  for (int how : {0, 1, 2}) {
    SCOPED_TRACE(how);
    // Each pass starts from fresh text. The object left by the last pass has to go with it, or the
    // later check for no objects at all would fail.
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"abcd"));
    // For case 2 the caret stands at the end, so the object can land at 2 only if the position in
    // the request is obeyed.
    Select(how == 2 ? 4 : 2, how == 2 ? 4 : 2);
    const uint16_t id = InsertInText(how);
    ASSERT_NE(id, 0);
    const int32_t width = Width(id);
    // The object is the character \x01 in the raw text. The literal is split after it because c
    // and d are hexadecimal digits and would otherwise be read as part of the escape.
    ASSERT_EQ(RawText().substr(0, 5), std::u16string(u"ab\x01" u"cd"));
    EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 19u) << "an image inserted";
    Send(WM_CHAR, 'x', 0);  // a later step, undone first
    ASSERT_EQ(Send(QDM_UNDO, 0, 0), 1);
    // The first undo took back only the typed x, so the insertion is a step of its own and this
    // second undo removes it together with its character.
    EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
    EXPECT_EQ(RawText().substr(0, 4), u"abcd");
    EXPECT_EQ(RawText().find(char16_t{1}), std::u16string::npos);
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
    EXPECT_EQ(RawText().substr(0, 5), std::u16string(u"ab\x01" u"cd"));
    const std::vector<uint16_t> ids = Ids();
    ASSERT_EQ(ids.size(), 1u);
    // The object is known again by its width. The test does not demand that it comes back under
    // the old id.
    EXPECT_EQ(Width(ids[0]), width);
    EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
    EXPECT_NE(RawText().find(u'x'), std::u16string::npos);
  }
}

TEST_F(ObjectTextUndo, ADeletedCharacterObjectComesBackWithItsCharacter) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"abcd"));
  Select(2, 2);
  const uint16_t id = InsertInText(0);
  ASSERT_NE(id, 0);
  const int32_t width = Width(id);
  // Deletes by id and not through the text, yet the object's character has to go too, as the next
  // check shows.
  ASSERT_EQ(Send(QDM_DELETEOBJECT, id), 2);
  EXPECT_EQ(RawText().substr(0, 4), u"abcd");
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 20u) << "an image deleted";
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_EQ(RawText().substr(0, 5), std::u16string(u"ab\x01" u"cd"));
  std::vector<uint16_t> ids = Ids();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(Width(ids[0]), width);
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  EXPECT_EQ(RawText().substr(0, 4), u"abcd") << "the character goes again, and no other";
  EXPECT_EQ(RawText().find(char16_t{1}), std::u16string::npos);
  EXPECT_TRUE(Ids().empty());
}

TEST_F(ObjectTextUndo, AParagraphObjectIsUndoneAndRedoneWithItsParagraph) {
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"one\ntwo\nthree"));
  // The text is read back with \r\n at its line ends, so "one" and its break take 3 + 2 = 5
  // positions and "two" starts at 5.
  Select(5, 5);
  path_ = Wide(WritePng("object_text_undo_paragraph.png", 60, 30));
  ObjectInsertRequest r = Request(2, 300, 100, 1500, 900, QDOF_PARAGRAPH);
  r.data = const_cast<char16_t*>(path_.c_str());
  ASSERT_NE(Insert(QDOBJ_IMAGE, r), 0);
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 19u);
  // Reads the anchor straight from the editor's first text block. It gives -1 unless there is
  // exactly one, so a comparison with 5 also fails on an anchor lost in undo or doubled by redo.
  const auto anchor = [this] {
    int32_t position = -1;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* b = instance->first_block;
      if (b->anchor_count() == 1) position = b->anchors[0].position;
    });
    return position;
  };
  ASSERT_EQ(anchor(), 5) << "the start of the second paragraph";
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(Text(editor_), u"one\r\ntwo\r\nthree");
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  std::vector<uint16_t> ids = Ids();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(anchor(), 5);
  EXPECT_EQ(Width(ids[0]), 1500);
  EXPECT_EQ(Text(editor_), u"one\r\ntwo\r\nthree");

  // Uses the id read after the redo. From here on the deletion is the step being undone and
  // redone.
  ASSERT_EQ(Send(QDM_DELETEOBJECT, ids[0]), 2);
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 20u) << "an image deleted";
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  ASSERT_EQ(Ids().size(), 1u);
  EXPECT_EQ(anchor(), 5);
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(Text(editor_), u"one\r\ntwo\r\nthree");
}

// A text frame's look, set through its owner, is one step each, undone to what it was.
TEST_F(ObjectTextUndo, TextFrameSettingsAreUndoneAndRedone) {
  const auto frame = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 1000, 500, 3000, 1500)));
  ASSERT_NE(frame, 0);
  // An answer of 1 becomes 0x40000000, which lies outside the 24 bits of an RGB colour. It can
  // therefore not be mistaken for a stored colour, not even for black, which is 0.
  const auto colour = [&](UINT get) {
    COLORREF c = 0;
    const LRESULT a = Send(get, frame, reinterpret_cast<LPARAM>(&c));
    return a == 1 ? COLORREF{0x40000000} : c;
  };
  const auto width = [&] {
    uint16_t w = 0;
    Send(QDM_GETTEXTFRAMEBORDERWIDTH, frame, reinterpret_cast<LPARAM>(&w));
    return static_cast<LRESULT>(w);
  };
  // Packs two margins into one number for comparison: left 300 and bottom 400 give 300 * 65536 +
  // 400 = 19661200. Top and right are not looked at.
  const auto margins = [&] {
    RECT m{};
    Send(QDM_GETTEXTFRAMEMARGINS, frame, reinterpret_cast<LPARAM>(&m));
    return static_cast<LRESULT>(m.left) << 16 | m.bottom;
  };
  // Its address is passed as the message value in the table below, so it has to outlive the loop.
  const RECT wide{300, 200, 100, 400};
  struct Case {
    const char* what;
    UINT set;
    LPARAM value;
    // Reads the setting back as one number, so that the loop can treat colours, widths, flags and
    // margins alike.
    std::function<LRESULT()> read;
  } cases[] = {
      {"back colour", QDM_SETTEXTFRAMEBACKCOLOR, 0x0000FF, [&] { return LRESULT(colour(QDM_GETTEXTFRAMEBACKCOLOR)); }},
      {"border colour", QDM_SETTEXTFRAMEBORDERCOLOR, 0x00FF00,
       [&] { return LRESULT(colour(QDM_GETTEXTFRAMEBORDERCOLOR)); }},
      {"border width", QDM_SETTEXTFRAMEBORDERWIDTH, 45, width},
      {"double border", QDM_SETTEXTFRAMEOPTIONS, 0x40, [&] { return Send(QDM_GETTEXTFRAMEOPTIONS, frame, 0); }},
      {"margins", QDM_SETTEXTFRAMEMARGINS, reinterpret_cast<LPARAM>(&wide), margins},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for each case, since the redo at the end of a case leaves its setting in force
    // for the ones that follow.
    const LRESULT before = c.read();
    ASSERT_EQ(Send(c.set, frame, c.value), 2);
    const LRESULT after = c.read();
    // Without a visible change the checks after undo and redo would pass even if neither did
    // anything.
    ASSERT_NE(after, before);
    EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 37u) << "a text frame changed";
    EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
    EXPECT_EQ(c.read(), before);
    EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
    EXPECT_EQ(c.read(), after);
  }
}

TEST_F(ObjectTextUndo, AllAttributesSetAtOnceAreUndoneToWhatTheyWere) {
  path_ = Wide(WritePng("object_text_undo_attributes.png", 60, 30));
  ObjectInsertRequest r = Request(1, 1200, 800, 1000, 500);
  r.data = const_cast<char16_t*>(path_.c_str());
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r));
  ASSERT_NE(id, 0);
  // Filled from the object itself, so that only the three fields altered below differ when it is
  // sent back.
  ObjectInsertRequest changed{};
  changed.version = 3405;
  ASSERT_NE(Send(QDM_GETOBJECTATTRIBUTESEX, id, reinterpret_cast<LPARAM>(&changed)), 0);
  changed.x = 3000;
  changed.y = 2500;
  changed.distance_left = 90;
  // Position and distance go in with one message, so a single undo has to take all three back
  // together.
  ASSERT_EQ(Send(QDM_SETOBJECTATTRIBUTESEX, id, reinterpret_cast<LPARAM>(&changed)), 2);
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 21u) << "an image changed";
  const auto read = [&] {
    ObjectInsertRequest a{};
    a.version = 3405;
    EXPECT_NE(Send(QDM_GETOBJECTATTRIBUTESEX, id, reinterpret_cast<LPARAM>(&a)), 0);
    // Width and height are included although they were not altered, to show that setting, undo and
    // redo leave them alone.
    return std::vector<int32_t>{a.x, a.y, a.width, a.height, a.distance_left};
  };
  const std::vector<int32_t> after = read();
  EXPECT_EQ(after, (std::vector<int32_t>{3000, 2500, 1000, 500, 90}));
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_EQ(read(), (std::vector<int32_t>{1200, 800, 1000, 500, 0}));
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  EXPECT_EQ(read(), after);
}

}  // namespace
}  // namespace objects_test
