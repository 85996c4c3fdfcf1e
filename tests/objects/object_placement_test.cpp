// Where layout puts paragraph-anchored objects, the lines that mode-2 objects push down, and
// what the attribute, move and size messages change.
#include <gtest/gtest.h>

#include <cstring>

#include "objects/image_module.h"
#include "objects/object_anchor.h"
#include "objects_fixture.h"

namespace objects_test {
namespace {

// Fixture for checks on layout's results: it reads the edges and tops from the instance's line
// table and inserts objects without distances, so that an expected edge is a plain sum of column
// edge, indent and width.
class Placement : public ObjectsTest {
 protected:
  // The first line's column edges as layout left them.
  void ColumnOf(int32_t* left, int32_t* right) {
    // Lines are counted from 1, so Line(1) is the first line of the block.
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      *left = instance->first_block->Line(1).text_area_left;
      *right = instance->first_block->Line(1).text_area_right;
    });
  }
  // Anchors a 300 high mode-1 object to the first paragraph. The four distances are zeroed so that
  // the stored rectangle's edges can be compared with the column's directly. The answer is the
  // object's id, 0 if the insert failed.
  uint16_t InsertAligned(uint32_t alignment, int32_t width) {
    ObjectInsertRequest r = Request(1, 0, 0, width, 300, QDOF_PARAGRAPH | alignment);
    r.text_position = 0;
    r.distance_left = r.distance_top = r.distance_right = r.distance_bottom = 0;
    return static_cast<uint16_t>(Insert(QDOBJ_BARCODE, r));
  }
  // Adds up the block's top, the line's top within the block and the text's top within the line.
  // The sum is in the coordinates that a fixed object's y uses, so it can be passed to Request as
  // a position.
  int32_t LineTextTop(int line) {
    int32_t y = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const qd::LineEntry& l = instance->first_block->Line(static_cast<uint32_t>(line));
      y = qd::BlockTop(instance, instance->first_block) + l.top + l.text_top;
    });
    return y;
  }
};

TEST_F(Placement, AlignedObjectsKeepToTheColumnAndTheIndents) {
  Type(u"some text");
  // Going by the rectangles expected below, the first entry indents the left side by 720 and the
  // second the right side by 360.
  int indents[5] = {720, 360, 0x8000, -1, -1};
  ASSERT_EQ(Send(QDM_SETINDENTS, 0, reinterpret_cast<LPARAM>(indents)), 2);
  int32_t left = 0, right = 0;
  ColumnOf(&left, &right);
  // An 800 wide object must fit between the indents: 720 + 800 + 360 is 1880, so a column of more
  // than 2000 leaves room and neither aligned edge can be the result of clamping.
  ASSERT_GT(right - left, 2000);
  const uint16_t to_right = InsertAligned(QDOF_ALIGN_RIGHT, 800);
  const uint16_t to_left = InsertAligned(QDOF_ALIGN_LEFT, 800);
  // Centred in the column without a limit, this object would start 2500 before the column's left
  // edge, half of the 5000 it is too wide. The check below wants it to start at the edge itself,
  // without the left indent.
  const uint16_t too_wide = InsertAligned(QDOF_ALIGN_CENTER, right - left + 5000);
  ASSERT_NE(to_right, 0);
  ASSERT_NE(to_left, 0);
  ASSERT_NE(too_wide, 0);
  EXPECT_EQ(StoredRect(to_right).right, right - 360) << "ends at the column's right edge less the right indent";
  EXPECT_EQ(StoredRect(to_left).left, left + 720);
  EXPECT_EQ(StoredRect(too_wide).left, left) << "a centred object wider than the room starts at the column's edge";
}

TEST_F(Placement, ModeTwoObjectsPushLinesBothFixedAndAnchored) {
  Type(u"first\nsecond");
  // Both tops are read before an object exists. They are the baselines for every comparison below.
  const int32_t first_top = LineTextTop(1);
  const int32_t second_top = LineTextTop(2);
  // A paragraph-anchored mode-2 object in the second paragraph pushes its own line only.
  ObjectInsertRequest anchored = Request(2, 0, 0, 600, 900, QDOF_PARAGRAPH);
  // In the typed text the paragraph mark is at offset 5 and the second paragraph starts at 6, so 7
  // lies inside that paragraph and not at its start.
  anchored.text_position = 7;
  anchored.distance_left = anchored.distance_top = anchored.distance_right = anchored.distance_bottom = 0;
  ASSERT_NE(Insert(QDOBJ_BARCODE, anchored), 0) << std::hex << TakeError();
  EXPECT_EQ(LineTextTop(1), first_top) << "an object anchored after the line does not push it";
  // The object is 900 high and has no distances, so the line moves down by about that much. The 30
  // is slack for the difference between the object's top and the text's top.
  EXPECT_GE(LineTextTop(2), second_top + 900 - 30) << "its own line goes below it";
  // A fixed mode-2 object over the first line pushes it.
  ObjectInsertRequest fixed = Request(2, 0, first_top, 600, 400);
  fixed.distance_left = fixed.distance_top = fixed.distance_right = fixed.distance_bottom = 0;
  ASSERT_NE(Insert(QDOBJ_DRAWING, fixed), 0) << std::hex << TakeError();
  Send(QDM_SETZOOM, 100, 1);
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->first_block->line_count += 0; });
  EXPECT_GT(LineTextTop(1), first_top) << "a fixed mode-2 object pushes the line it covers";
}

// Joining two paragraphs snaps the second one's paragraph anchor back to the start of the
// first, before an object character of the first: the anchors stay in position order, which
// the lookups of the object characters rely on.
TEST_F(Placement, AnAnchorSnappedBackBeforeAnObjectCharacterKeepsTheOrder) {
  Type(u"ab\ncd");
  ObjectInsertRequest character = Request(0, 0, 0, 300, 300);
  // Offset 1 lies between a and b, so the object character pushes b, the mark and the second
  // paragraph up by one. That is why the paragraph anchor below uses 4, the new offset of c.
  character.text_position = 1;
  const auto inline_id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, character));
  ASSERT_NE(inline_id, 0) << std::hex << TakeError();
  ObjectInsertRequest anchored = Request(2, 0, 0, 600, 900, QDOF_PARAGRAPH);
  anchored.text_position = 4;
  anchored.distance_left = anchored.distance_top = anchored.distance_right = anchored.distance_bottom = 0;
  ASSERT_NE(Insert(QDOBJ_BARCODE, anchored), 0) << std::hex << TakeError();
  // The literal is split because a hex escape takes as many hex digits as follow it: written in
  // one piece, \x01b would be the single character 0x1B.
  ASSERT_EQ(RawText(), u"a\x01" u"b\ncd");
  Select(4, 3);  // the paragraph mark only
  Type(u"\b");
  ASSERT_EQ(RawText(), u"a\x01" u"bcd");
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    const auto& anchors = instance->first_block->anchors;
    ASSERT_EQ(anchors.size(), 2u);
    // Equal positions are allowed, a falling order is not. The paragraph anchor was the later of
    // the two before the join and has to come first after it, ahead of the object character's
    // anchor.
    EXPECT_LE(anchors[0].position, anchors[1].position);
    EXPECT_EQ(anchors[0].kind, qd::kAnchorToParagraph);
  });
  const int32_t before = StoredRect(inline_id).left;
  // The caret goes between a and the object character, so the three typed letters shift the object
  // to the right. If layout no longer found the object by its position, its stored rectangle would
  // stay where it was.
  Select(1, 1);
  Type(u"xyz");
  EXPECT_GT(StoredRect(inline_id).left, before) << "layout still finds the object character";
}

// Attributes through QDM_GET/SETOBJECTATTRIBUTES(EX); moving and sizing by message.

// A set request with every field at its keep-value.
ObjectInsertRequest Keep() {
  // The fields not named below stay zero, and for them zero is the keep-value: flags, object bits,
  // z-order, width, height, scales and the data pointers.
  ObjectInsertRequest r{};
  r.version = 3405;
  // This field and the ones below cannot use zero as their keep-value, because zero is a real
  // setting for them: mode 0 is an object character, and 0 is an ordinary coordinate or distance.
  r.insertion_mode = 0xFFFF;
  r.x = r.y = 0x7FFFFFFF;
  r.distance_left = r.distance_top = r.distance_right = r.distance_bottom = -1;
  r.transparency = 0xFFFF;
  return r;
}

// Fixture for the attribute messages. Tests change an object with Set or MoveOrSize, read it back
// with Get and look in the host's log for the notices that the change caused.
class ObjectAttributesTest : public ObjectsTest {
 protected:
  // Starts from a zeroed record, so bytes the editor does not fill are the same in every answer
  // and two records can be compared with memcmp. For an unknown id the expectation fails and the
  // record comes back as zeros.
  ObjectInsertRequest Get(uint16_t id) {
    ObjectInsertRequest r{};
    EXPECT_EQ(Send(QDM_GETOBJECTATTRIBUTESEX, id, reinterpret_cast<LPARAM>(&r)), 1);
    return r;
  }
  // The answers the tests rely on are 2 when something changed, 1 when nothing did and 0 when the
  // request failed. An unknown id also answers 1, so 1 does not prove that the object exists.
  LRESULT Set(uint16_t id, const ObjectInsertRequest& r) {
    return Send(QDM_SETOBJECTATTRIBUTESEX, id, reinterpret_cast<LPARAM>(&r));
  }
  // Counts WM_NOTIFY entries whatever their code, so a result of 0 means that the host was told
  // nothing at all since the log was last reset.
  int Notices() {
    int n = 0;
    for (const qdtest::HostEvent& e : Log().events) n += e.message == WM_NOTIFY;
    return n;
  }
  // Width and height are passed as 0, so the picture's own size decides: 96 x 48 pixels at 15
  // twips each give 1440 x 720. The scale changes the shown size only, not these extents.
  uint16_t Image(uint16_t scale, uint16_t mode = 0, int32_t x = 0, int32_t y = 0) {
    // The path is kept in a member because the request holds only a pointer to its characters, and
    // because later requests in a test can name the same file again.
    path_ = Wide(WritePng("attributes_test.png", 96, 48));
    ObjectInsertRequest r = Request(mode, x, y, 0, 0);
    r.data = const_cast<char16_t*>(path_.c_str());
    r.horizontal_scale = r.vertical_scale = scale;
    return static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r));
  }
  LRESULT MoveOrSize(UINT message, uint16_t id, RECT rect) { return Send(message, id, reinterpret_cast<LPARAM>(&rect)); }
  std::u16string path_;
};

TEST_F(ObjectAttributesTest, KeepValuesChangeNothingAndUnknownIdsAnswerOne) {
  Type(u"Some text before the objects.");
  const auto image = Image(100);
  const auto fixed = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 400, 900, 600)));
  ASSERT_NE(image, 0);
  ASSERT_NE(fixed, 0);
  for (const uint16_t id : {image, fixed}) {
    const ObjectInsertRequest before = Get(id);
    Log() = qdtest::HostLog{};
    EXPECT_EQ(Set(id, Keep()), 1);
    // One more message goes through the editor before the notices are counted, so that any it puts
    // off until then are in the log as well.
    SendMessageW(editor_, WM_NULL, 0, 0);
    EXPECT_EQ(Notices(), 0);
    const ObjectInsertRequest after = Get(id);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);
  }
  EXPECT_EQ(Set(999, Keep()), 1);
  ObjectInsertRequest r{};
  // Reading an unknown id answers 0, unlike the set message just above, which answers 1 for the
  // same id.
  EXPECT_EQ(Send(QDM_GETOBJECTATTRIBUTESEX, 999, reinterpret_cast<LPARAM>(&r)), 0);
}

TEST_F(ObjectAttributesTest, ReadsBackWhatWasInserted) {
  const auto fixed = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 400, 900, 600, QDOF_NOT_SIZEABLE)));
  const ObjectInsertRequest r = Get(fixed);
  EXPECT_EQ(+r.insertion_mode, 1);
  // A fixed object belongs to no place in the text, so its text position reads back as -1.
  EXPECT_EQ(+r.text_position, -1);
  EXPECT_EQ(+r.x, 300);
  EXPECT_EQ(+r.y, 400);
  EXPECT_EQ(+r.width, 900);
  EXPECT_EQ(+r.height, 600);
  EXPECT_EQ(+r.host_kind, QDOBJ_BARCODE);
  EXPECT_EQ(r.flags & QDOF_NOT_SIZEABLE, static_cast<DWORD>(QDOF_NOT_SIZEABLE));
  EXPECT_EQ(+r.z_order, 1001);
}

// Movability is changed by a pair of bits, one that sets the lock and one that clears it. A
// request with neither leaves the lock alone, so a caller cannot unlock an object just by sending
// zero flags.
TEST_F(ObjectAttributesTest, MovableGroupNeedsItsSetBit) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 400, 900, 600, QDOF_NOT_MOVABLE)));
  ObjectInsertRequest r = Keep();
  r.flags = 0;  // no bit of the group: kept
  EXPECT_EQ(Set(id, r), 1);
  EXPECT_NE(Get(id).flags & QDOF_NOT_MOVABLE, 0u);
  r.flags = 0x40;  // the clear bit alone: movable
  EXPECT_EQ(Set(id, r), 2);
  EXPECT_EQ(+Get(id).flags & QDOF_NOT_MOVABLE, 0u);
}

// Objects in front of the text are numbered upwards from 1001 and those behind it from -1001,
// whatever their kind. The barcode and the drawing therefore share one sequence and the chart
// starts the other.
TEST_F(ObjectAttributesTest, ZOrders) {
  const auto first = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 100, 100, 500, 500)));
  const auto second = static_cast<uint16_t>(Insert(QDOBJ_DRAWING, Request(1, 200, 200, 500, 500)));
  ObjectInsertRequest back = Request(1, 300, 300, 500, 500);
  // This value only asks for a place behind the text. It is not stored as it stands: the object
  // reads back -1001.
  back.z_order = static_cast<INT>(0x80000000);
  const auto behind = static_cast<uint16_t>(Insert(QDOBJ_CHART, back));
  EXPECT_EQ(+Get(first).z_order, 1001);
  EXPECT_EQ(+Get(second).z_order, 1002);
  EXPECT_EQ(+Get(behind).z_order, -1001);
  // Lines below never go behind the text.
  ObjectInsertRequest r = Keep();
  r.insertion_mode = 2;
  r.z_order = -5;
  // The answer 2 comes from the new mode. The z-order of -5 in the same request is dropped, and
  // the object keeps its 1001.
  EXPECT_EQ(Set(first, r), 2);
  EXPECT_EQ(+Get(first).insertion_mode, 2);
  EXPECT_EQ(+Get(first).z_order, 1001);
}

TEST_F(ObjectAttributesTest, CharacterObjectBecomesParagraphAnchored) {
  Type(u"First paragraph\nSecond ");
  const auto fixed = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 100, 100, 500, 500)));
  const auto image = Image(100);
  ASSERT_NE(image, 0);
  // The first paragraph has 15 characters, its mark is at 15 and the seven characters of the
  // second fill 16 to 22, so an object character at the caret lands at 23.
  ASSERT_EQ(RawText().find(u'\x01'), 23u);
  // Drops the notices caused by typing and inserting, so that those counted below belong to the
  // change of mode.
  Log() = qdtest::HostLog{};
  ObjectInsertRequest r = Keep();
  r.insertion_mode = 1;
  r.flags = QDOF_PARAGRAPH;
  EXPECT_EQ(Set(image, r), 2);
  SendMessageW(editor_, WM_NULL, 0, 0);
  EXPECT_EQ(RawText().find(u'\x01'), std::u16string::npos);
  const ObjectInsertRequest after = Get(image);
  EXPECT_EQ(+after.insertion_mode, 1);
  EXPECT_NE(after.flags & QDOF_PARAGRAPH, 0u);
  // The second paragraph starts at offset 16 of the raw text, and the position read back is one
  // more than that. The object's old place at 23 no longer matters.
  EXPECT_EQ(+after.text_position, 17);  // the second paragraph's anchor
  // An object character that leaves the text is put on top of the objects already there: the fixed
  // one has 1001, so this one gets 1002.
  EXPECT_EQ(+after.z_order, Get(fixed).z_order + 1);
  EXPECT_GE(Log().Count(WM_NOTIFY, QDN_OBJECTLAYOUTCHANGED), 1);
  EXPECT_GE(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
}

TEST_F(ObjectAttributesTest, RightAlignmentEndsAtTheColumnEdge) {
  Type(u"Text");
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 100, 100, 500, 500)));
  int32_t right = 0;
  WithInstance(editor_, [&](qd::CEditorInstance* instance) { right = instance->first_block->Line(1).text_area_right; });
  ObjectInsertRequest r = Keep();
  r.flags = QDOF_ALIGN_RIGHT;
  EXPECT_EQ(Set(id, r), 2);
  const ObjectInsertRequest after = Get(id);
  // On a fixed object, alignment is carried out once and turned into an x value. The alignment
  // bits read back clear, so the object is an ordinary positioned one afterwards.
  EXPECT_EQ(after.x + 500, right);
  EXPECT_EQ(after.flags & 0xE, 0u);
}

TEST_F(ObjectAttributesTest, OlderRecordCarriesTheLowFlagWord) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 400, 900, 600, QDOF_NOT_MOVABLE)));
  // The older record is 62 bytes long and has room for only 16 flag bits, at offset 44. They are
  // copied out with memcpy because the buffer is plain bytes.
  uint8_t older[62] = {};
  EXPECT_EQ(Send(QDM_GETOBJECTATTRIBUTES, id, reinterpret_cast<LPARAM>(older)), 1);
  uint16_t flags = 0;
  std::memcpy(&flags, older + 44, 2);
  EXPECT_EQ(flags, Get(id).flags & 0xFFFF);
  const ObjectInsertRequest before = Get(id);
  EXPECT_EQ(Send(QDM_SETOBJECTATTRIBUTES, id, reinterpret_cast<LPARAM>(older)), 1);
  // All 32 bits are compared: setting the older record back must not clear the high flag word,
  // which that record cannot carry.
  EXPECT_EQ(+Get(id).flags, before.flags);
}

TEST_F(ObjectAttributesTest, ResizeAndScaleAnImage) {
  const auto id = Image(50);
  ASSERT_NE(id, 0);
  // The rectangle gives the shown size and the scale stays at 50, so the extents become twice the
  // rectangle: 2000 * 100 / 50 is 4000, and 1000 becomes 2000.
  EXPECT_EQ(MoveOrSize(QDM_RESIZEOBJECT, id, RECT{0, 0, 2000, 1000}), 2);
  ObjectInsertRequest r = Get(id);
  EXPECT_EQ(+r.width, 4000);
  EXPECT_EQ(+r.height, 2000);
  EXPECT_EQ(+r.horizontal_scale, 50);
  // Proportional scaling keeps equal scales equal; plain scaling may part them.
  EXPECT_EQ(MoveOrSize(QDM_SCALEOBJECTPROPORTIONAL, id, RECT{0, 0, 4000, 1000}), 2);
  r = Get(id);
  EXPECT_EQ(+r.horizontal_scale, 100);
  EXPECT_EQ(+r.vertical_scale, 100);
  // Against extents of 4000 x 2000 this rectangle asks for 100 % across and 50 % down. Plain
  // scaling stores both values, while the proportional message above took the larger one for both.
  EXPECT_EQ(MoveOrSize(QDM_SCALEOBJECT, id, RECT{0, 0, 4000, 1000}), 2);
  r = Get(id);
  EXPECT_EQ(+r.horizontal_scale, 100);
  EXPECT_EQ(+r.vertical_scale, 50);
  EXPECT_EQ(MoveOrSize(QDM_MOVEOBJECT, 999, RECT{0, 0, 10, 10}), 0);
}

TEST_F(ObjectAttributesTest, MovingAFixedObject) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 400, 900, 600)));
  SendMessageW(editor_, WM_NULL, 0, 0);
  Log() = qdtest::HostLog{};
  // Moving the object to where it already stands still answers 2 and reports changed content, but
  // the host gets no moved notice because the place is the same.
  EXPECT_EQ(MoveOrSize(QDM_MOVEOBJECT, id, StoredRect(id)), 2);
  SendMessageW(editor_, WM_NULL, 0, 0);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTMOVED), 0);
  Log() = qdtest::HostLog{};
  // The rectangle is 900 x 600 like the object's own, so this is a pure move by 300 across and 50
  // down.
  EXPECT_EQ(MoveOrSize(QDM_MOVEOBJECT, id, RECT{600, 450, 1500, 1050}), 2);
  SendMessageW(editor_, WM_NULL, 0, 0);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTMOVED), 1);
  const RECT now = StoredRect(id);
  EXPECT_EQ(now.left, 600);
  EXPECT_EQ(now.top, 450);
}

// New picture data through the attributes: the object takes the picture's size and keeps
// either its scales (the window follows the picture) or, with 0x80000, its shown size.
TEST_F(ObjectAttributesTest, NewImageDataTakesThePicturesSize) {
  const auto id = Image(100, 1, 600, 600);  // 96 x 48 pixels: 1440 x 720 twips
  ASSERT_NE(id, 0);
  auto window = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, id));
  const std::string file = WritePng("attributes_new.png", 192, 24);
  const std::u16string path = Wide(file);
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    // The character is read into an int so that a 0xFF byte in the file can be told from EOF.
    int c = 0;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  ASSERT_FALSE(bytes.empty());
  // One way of handing over the new picture and what must follow from it. Width and height are the
  // unscaled extents in twips, hs and vs the scales in percent, and the window's size is in
  // pixels. The second flag matters only together with memory.
  struct Case {
    const char* what;
    bool memory;
    bool second;
    DWORD flags;
    int32_t width, height;
    uint16_t hs, vs;
    int window_w, window_h;
  };
  // Each case starts again from the 96 x 48 picture at 100 %.
  for (const Case& c : {Case{"file, scales kept", false, false, 0, 2880, 360, 100, 100, 192, 24},
                        Case{"memory, scales kept", true, false, 0, 2880, 360, 100, 100, 192, 24},
                        Case{"second pointer", true, true, 0, 2880, 360, 100, 100, 192, 24},
                        Case{"shown size kept", false, false, 0x80000, 2880, 360, 50, 200, 96, 48}}) {
    ObjectInsertRequest back = Keep();
    back.data = const_cast<char16_t*>(path_.c_str());
    back.horizontal_scale = back.vertical_scale = 100;
    // Either 1 or 2 will do here, since in the first round the object may already be in the
    // starting state. Only a failure has to stop the test.
    ASSERT_NE(Set(id, back) & 0xFFFF, 0) << c.what;
    ASSERT_EQ(+Get(id).width, 1440) << c.what;
    SendMessageW(editor_, WM_NULL, 0, 0);
    Log() = qdtest::HostLog{};
    ObjectInsertRequest r = Keep();
    r.flags = c.flags;
    if (c.memory) {
      (c.second ? r.second_data : r.data) = bytes.data();
      // The length tells the two meanings of the pointer apart: with a length it points to the
      // file's bytes, with the zero left by Keep it points to a path.
      r.data_length = static_cast<DWORD>(bytes.size());
    } else {
      r.data = const_cast<char16_t*>(path.c_str());
    }
    EXPECT_EQ(Set(id, r), 2) << c.what;
    SendMessageW(editor_, WM_NULL, 0, 0);
    const ObjectInsertRequest now = Get(id);
    EXPECT_EQ(+now.width, c.width) << c.what;
    EXPECT_EQ(+now.height, c.height) << c.what;
    EXPECT_EQ(+now.horizontal_scale, c.hs) << c.what;
    EXPECT_EQ(+now.vertical_scale, c.vs) << c.what;
    EXPECT_EQ(now.flags & 0x80000, 0u) << c.what << ": the request's bit is not stored";
    RECT w{};
    GetWindowRect(window, &w);
    EXPECT_EQ(w.right - w.left, c.window_w) << c.what;
    EXPECT_EQ(w.bottom - w.top, c.window_h) << c.what;
    EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTSIZED), 1) << c.what;
    EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTMOVED), 0) << c.what;
  }
}

TEST_F(ObjectAttributesTest, PictureDataThatFailsToLoadChangesNothingAfter) {
  const auto id = Image(100, 1, 600, 600);
  ASSERT_NE(id, 0);
  const ObjectInsertRequest before = Get(id);
  const std::u16string missing = u"/nonexistent/attributes_missing.png";
  ObjectInsertRequest r = Keep();
  r.data = const_cast<char16_t*>(missing.c_str());
  r.distance_left = 444;  // a later change of the same request
  (void)TakeError();
  // The picture is handled before the rest of the request, so when it fails the new left distance
  // is not applied either.
  EXPECT_EQ(Set(id, r), 0);
  EXPECT_EQ(TakeError(), Public(QDERR_IMAGE_NO_SOURCE)) << "the image control's error";
  const ObjectInsertRequest after = Get(id);
  EXPECT_EQ(+after.width, +before.width);
  EXPECT_EQ(+after.height, +before.height);
  EXPECT_EQ(+after.distance_left, +before.distance_left);
  // The object still shows its old picture at its old size and takes new data afterwards.
  const std::u16string path = Wide(WritePng("attributes_after.png", 48, 48));
  r.data = const_cast<char16_t*>(path.c_str());
  // The same request is sent again with a readable file, so the distance of 444 that was held back
  // goes in now together with the picture: 48 pixels make 720 twips.
  EXPECT_EQ(Set(id, r), 2);
  EXPECT_EQ(+Get(id).width, 720);
  EXPECT_EQ(+Get(id).distance_left, 444);
}

TEST_F(ObjectAttributesTest, PictureDataIsForImagesOnly) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 400, 900, 600)));
  ASSERT_NE(id, 0);
  const std::u16string path = Wide(WritePng("attributes_barcode.png", 48, 48));
  ObjectInsertRequest r = Keep();
  r.data = const_cast<char16_t*>(path.c_str());
  // The data pointer is ignored for a barcode, and as all other fields are at their keep-values
  // the answer is that nothing changed.
  EXPECT_EQ(Set(id, r), 1);
  EXPECT_EQ(+Get(id).width, 900);
}

// Object bit 0 asks a signature field that shows a picture for its placeholder: drawn at the
// size the picture shows, scales back to 100; afterwards the field is sized by its extent.
TEST_F(ObjectAttributesTest, ASignatureFieldGoesBackToItsPlaceholder) {
  const std::u16string picture = Wide(WritePng("signature_picture.png", 96, 48));
  ObjectInsertRequest insert = Request(1, 600, 600, 0, 0);
  insert.data = const_cast<char16_t*>(picture.c_str());
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_SIGNATURE, insert));
  ASSERT_NE(id, 0);
  auto window = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, id));
  ASSERT_EQ(Get(id).object_bits & 1, 0) << "a picture, no placeholder";
  ObjectInsertRequest half = Keep();
  // The extents stay 1440 x 720 and only the shown size halves, to 720 x 360. This makes the size
  // that the placeholder must take over differ from the picture's own.
  half.horizontal_scale = half.vertical_scale = 50;
  ASSERT_EQ(Set(id, half), 2);
  SendMessageW(editor_, WM_NULL, 0, 0);
  Log() = qdtest::HostLog{};

  ObjectInsertRequest back = Keep();
  back.object_bits = 1;
  EXPECT_EQ(Set(id, back), 2);
  SendMessageW(editor_, WM_NULL, 0, 0);
  const ObjectInsertRequest now = Get(id);
  EXPECT_EQ(now.object_bits & 1, 1);
  EXPECT_EQ(+now.width, 720) << "the shown size";
  EXPECT_EQ(+now.height, 360);
  EXPECT_EQ(+now.horizontal_scale, 100);
  EXPECT_EQ(+now.vertical_scale, 100);
  EXPECT_EQ(SendMessageW(window, qd::kImageGetType, 0, 0), 7) << "the placeholder's metafile";
  RECT w{};
  GetWindowRect(window, &w);
  // The 720 x 360 twips are 48 x 24 pixels, the same window as under the picture at 50 %. The host
  // still gets one sized notice, because the extents and the scales changed.
  EXPECT_EQ(w.right - w.left, 48);
  EXPECT_EQ(w.bottom - w.top, 24);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTSIZED), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_OBJECTMOVED), 0);

  // Already the placeholder: nothing to do.
  Log() = qdtest::HostLog{};
  EXPECT_EQ(Set(id, back), 1);
  SendMessageW(editor_, WM_NULL, 0, 0);
  EXPECT_EQ(Notices(), 0);
  // A placeholder takes a new size as its extent.
  ObjectInsertRequest bigger = Keep();
  bigger.width = 2000;
  bigger.height = 1000;
  EXPECT_EQ(Set(id, bigger), 2);
  // Without a picture the request's width becomes the extent itself and the scale stays at 100.
  EXPECT_EQ(+Get(id).width, 2000);
  EXPECT_EQ(+Get(id).horizontal_scale, 100);
}

// What the bit leaves alone: an image; a field whose request brings a picture with it (a
// request read back from the placeholder still carries the bit); a picture field's own
// attributes set back, which do not carry it.
TEST_F(ObjectAttributesTest, ThePlaceholderBitLeavesPicturesItDoesNotAskFor) {
  const std::u16string picture = Wide(WritePng("signature_kept.png", 96, 48));
  const std::u16string other = Wide(WritePng("signature_other.png", 48, 48));
  struct Case {
    const char* what;
    uintptr_t kind;
    bool inserted_with_picture;
    bool read_back;  // the request starts from the object's own attributes, else keep-values
    bool bit;        // object bit 0 added to the request
    bool new_picture;
    LRESULT answer;
    int32_t width;  // 96 x 48 pixels: 1440, the other picture 720
  };
  // In the last row no bit is added, because the attributes read back from a placeholder already
  // carry it. The new picture wins over that bit, and over the old width of 1440 that was read
  // back with it.
  for (const Case& c : {Case{"image", QDOBJ_IMAGE, true, false, true, false, 1, 1440},
                        Case{"picture field read back", QDOBJ_SIGNATURE, true, true, false, false, 1, 1440},
                        Case{"picture field, new picture", QDOBJ_SIGNATURE, true, false, true, true, 2, 720},
                        Case{"placeholder read back, new picture", QDOBJ_SIGNATURE, false, true, false, true, 2, 720}}) {
    SCOPED_TRACE(c.what);
    // A field with a picture takes the picture's size. One without has none to take, so it is
    // given the same 1440 x 720 explicitly.
    ObjectInsertRequest insert = Request(1, 600, 600, c.inserted_with_picture ? 0 : 1440, c.inserted_with_picture ? 0 : 720);
    if (c.inserted_with_picture) insert.data = const_cast<char16_t*>(picture.c_str());
    const auto id = static_cast<uint16_t>(Insert(c.kind, insert));
    ASSERT_NE(id, 0);
    ObjectInsertRequest r = c.read_back ? Get(id) : Keep();
    if (c.bit) r.object_bits |= 1;
    if (c.new_picture) r.data = const_cast<char16_t*>(other.c_str());
    EXPECT_EQ(Set(id, r), c.answer);
    const ObjectInsertRequest now = Get(id);
    EXPECT_EQ(+now.width, c.width);
    EXPECT_EQ(now.object_bits & 1, 0);
    auto window = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, id));
    EXPECT_EQ(SendMessageW(window, qd::kImageGetType, 0, 0), 1) << "a PNG picture";
    Send(QDM_DELETEOBJECT, id);
  }
}

}  // namespace
}  // namespace objects_test
