// Objects in native images: saved with the document, read back with their kinds, places,
// z-orders, names and content, and saved again to the same bytes; broken or unmakeable
// records.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "objects_fixture.h"

namespace objects_test {
namespace {

// The host of charts: its data, and whether it draws the chart itself (2085 answered 1).
struct ChartHost {
  // The bytes handed out when the editor saves a chart. Their size is also the answer to the size
  // question, so an empty vector means that the host has no data for the chart.
  std::vector<uint8_t> data;
  // With 1 the host draws the chart itself. With 0 it declines, and loading falls back to the
  // picture inside the chart's data.
  LRESULT create_answer = 1;
  // The byte size of the last metafile handed out, which a test compares with the length stored in
  // the record.
  uint32_t picture_size = 0;
  std::vector<uint8_t> loaded;
};

// The owner callback is a plain function without a context argument, so its state has to live in a
// static. SetUp resets it, otherwise one test's data would reach the next.
ChartHost& Host() {
  static ChartHost host;
  return host;
}

// Plays the host's side of the owner messages. Each message is logged before it is answered, so
// the tests can count requests even when the answer is 0.
LRESULT ChartOwner(UINT message, WPARAM wparam, LPARAM lparam) {
  Owner().messages.push_back({message, wparam, lparam});
  switch (message) {
    case QDN_OBJECTCLIPBOARDSIZE: return static_cast<LRESULT>(Host().data.size());
    case QDN_SAVEOBJECTDATA:
      // Copies as many bytes as the size message announced, so the data must not change between
      // the two messages.
      std::memcpy(reinterpret_cast<void*>(lparam), Host().data.data(), Host().data.size());
      return 1;
    case QDN_CREATEOBJECTWINDOW: return Host().create_answer;
    case QDN_GETOBJECTPICTURE: {
      // A 40 x 20 metafile, its size at offset 20 of the request.
      HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
      const RECT r{0, 0, 40, 20};
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      HENHMETAFILE metafile = CloseEnhMetaFile(dc);
      const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
      // A fixed block's handle is its address, so the metafile's bits can be written through it
      // without locking.
      HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
      GetEnhMetaFileBits(metafile, size, static_cast<BYTE*>(block));
      DeleteEnhMetaFile(metafile);
      std::memcpy(reinterpret_cast<uint8_t*>(lparam) + 20, &size, 4);
      Host().picture_size = size;
      return reinterpret_cast<LRESULT>(block);
    }
    case QDN_LOADOBJECTDATA: {
      const auto* bytes = reinterpret_cast<const uint8_t*>(lparam);
      // The length is taken from the host's current data, not from the message. A test that swaps
      // the data before a load must keep its size, or too few or too many bytes are read.
      Host().loaded.assign(bytes, bytes + Host().data.size());
      return 1;
    }
    default: return 0;
  }
}

class ObjectRecords : public ObjectsTest {
 protected:
  // The host is reset before the callback is installed, so the editor's first question already
  // meets fresh state.
  void SetUp() override {
    ObjectsTest::SetUp();
    Host() = ChartHost{};
    Send(QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&ChartOwner));
  }

  // The native image comes back in a global block that the caller owns. Its bytes are copied out
  // and the block is freed here. A failed save is reported and gives an empty vector.
  std::vector<uint8_t> Save() {
    auto block = reinterpret_cast<HGLOBAL>(Send(QDM_SAVENATIVE, 0, 0));
    EXPECT_NE(block, nullptr);
    if (block == nullptr) return {};
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> bytes(data, data + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }
  LRESULT Load(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    // The block is locked a second time so that it stays in place while the editor reads it. The
    // two unlocks below match the two locks and must both run before the free.
    const LRESULT answer = Send(QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(GlobalLock(block)));
    GlobalUnlock(block);
    GlobalUnlock(block);
    GlobalFree(block);
    return answer;
  }
  uint16_t InsertImage(uint16_t mode, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags = 0) {
    path_ = Wide(WritePng("object_records.png", 48, 24));
    ObjectInsertRequest r = Request(mode, x, y, w, h, flags);
    r.data = const_cast<char16_t*>(path_.c_str());
    return static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r));
  }
  // The ids of the editor's live objects in list order.
  std::vector<uint16_t> Ids() {
    std::vector<uint16_t> ids;
    // Id 0 asks for the first object and is also the answer after the last one, so the walk ends
    // on it.
    for (auto id = static_cast<uint16_t>(Send(QDM_GETNEXTOBJECT, 0, 0)); id != 0;
         id = static_cast<uint16_t>(Send(QDM_GETNEXTOBJECT, id, 0))) {
      ids.push_back(id);
    }
    return ids;
  }
  ObjectInsertRequest Attributes(uint16_t id) {
    ObjectInsertRequest r{};
    r.version = 3405;
    EXPECT_NE(Send(QDM_GETOBJECTATTRIBUTESEX, id, reinterpret_cast<LPARAM>(&r)), 0);
    return r;
  }
  // The name is a BSTR that belongs to the caller, so it is copied and then freed. An object
  // without a name string gives an empty result.
  std::u16string Name(uint16_t id) {
    auto* name = reinterpret_cast<const char16_t*>(Send(QDM_GETOBJECTNAME, id));
    std::u16string out = name != nullptr ? std::u16string(name) : std::u16string();
    if (name != nullptr) SysFreeString(const_cast<BSTR>(reinterpret_cast<const WCHAR*>(name)));
    return out;
  }
  HWND ObjectWindow(uint16_t id) { return reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, id)); }
  // Reads through memcpy because the fields of an image can lie at odd offsets. The offset is not
  // checked, so it must lie inside the buffer.
  static uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
  }
  static uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  std::u16string path_;
};

TEST_F(ObjectRecords, EveryPlacementLoadsBackAndSavesToTheSameBytes) {
  Type(u"one\ntwo ");
  ASSERT_NE(InsertPng(96, 48), 0);
  Type(u" three");
  const uint16_t anchored = InsertImage(2, 300, 100, 1500, 900, QDOF_PARAGRAPH);
  ASSERT_NE(anchored, 0);
  const uint16_t fixed = InsertImage(1, 2000, 3000, 1200, 600);
  ASSERT_NE(fixed, 0);
  const uint16_t frame = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 4000, 500, 3000, 1500)));
  ASSERT_NE(frame, 0);
  // The frame's own window takes the typing message, so the text goes into the frame and not into
  // the document around it.
  SendMessageW(ObjectWindow(frame), QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(u"framed"));
  const std::u16string name = u"Picture one";
  Send(QDM_SETOBJECTNAME, fixed, reinterpret_cast<LPARAM>(name.c_str()));
  Send(QDM_SETOBJECTNUMBER, fixed, 77);

  const std::vector<uint8_t> first = Save();
  ASSERT_FALSE(first.empty());
  // The word at offset 8 counts the records kept for the whole document. The object character and
  // the paragraph-anchored image are not among them.
  EXPECT_EQ(U16(first, 8), 2) << "the fixed image and the frame are document-level records";
  ASSERT_NE(Load(first), 0);

  const std::vector<uint16_t> ids = Ids();
  ASSERT_EQ(ids.size(), 4u);
  int kinds[11] = {};
  for (uint16_t id : ids) ++kinds[Send(QDM_GETOBJECTKIND, id)];
  EXPECT_EQ(kinds[QDOBJ_IMAGE], 3);
  EXPECT_EQ(kinds[QDOBJ_TEXTFRAME], 1);
  int character = 0, paragraph = 0, positioned = 0;
  // Ids from before the load are not relied on. Each object is recognised by what it is: mode 0,
  // then the paragraph flag, then its kind, and whatever is left is the text frame.
  for (uint16_t id : ids) {
    const ObjectInsertRequest a = Attributes(id);
    if (a.insertion_mode == 0) {
      ++character;
      EXPECT_EQ(a.width, 1440);
      EXPECT_EQ(a.height, 720);
    } else if (a.flags & QDOF_PARAGRAPH) {
      ++paragraph;
      EXPECT_EQ(a.insertion_mode, 2);
      EXPECT_EQ(a.width, 1500);
      EXPECT_EQ(a.height, 900);
    } else if (Send(QDM_GETOBJECTKIND, id) == QDOBJ_IMAGE) {
      ++positioned;
      const RECT r = StoredRect(id);
      EXPECT_EQ(r.left, 2000);
      EXPECT_EQ(r.top, 3000);
      EXPECT_EQ(r.right - r.left, 1200);
      EXPECT_EQ(r.bottom - r.top, 600);
      EXPECT_EQ(Name(id), name);
      EXPECT_EQ(Send(QDM_GETOBJECTNUMBER, id), 77);
    } else {
      wchar_t buffer[32] = {};
      HWND window = ObjectWindow(id);
      ASSERT_NE(window, nullptr);
      SendMessageW(window, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(buffer));
      // Only the first six characters are compared, so anything the frame's text has after the
      // typed word does not matter.
      EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buffer)).substr(0, 6), u"framed");
      const RECT r = StoredRect(id);
      EXPECT_EQ(r.left, 4000);
      EXPECT_EQ(r.top, 500);
    }
  }
  EXPECT_EQ(character, 1);
  EXPECT_EQ(paragraph, 1);
  EXPECT_EQ(positioned, 1);
  // The first paragraph and its mark fill offsets 0 to 3 and the four characters of "two " fill 4
  // to 7, so the placeholder is at 8.
  EXPECT_EQ(RawText().find(char16_t{1}), 8u) << "the placeholder stands where it stood";
  EXPECT_EQ(Save(), first);
}

TEST_F(ObjectRecords, WideObjectsAreClampedInTheHeadAndWholeInTheTrailer) {
  ASSERT_NE(InsertImage(1, 100, 100, 40000, 500), 0);
  const std::vector<uint8_t> image = Save();
  // The dword at offset 10 is the place of the first document-level record. The other offsets in
  // this test are counted from there.
  const uint32_t at = U32(image, 10);
  ASSERT_GT(at, 14u);
  const uint32_t trailer = U32(image, at);
  EXPECT_EQ(trailer, 44u) << "no strings: the bare trailer";
  // The head stores the width in a signed 16-bit field, so 40000 is cut to 32767. The full value
  // has to come from the trailer.
  EXPECT_EQ(U16(image, at + 14), 0x7FFF);
  const uint32_t after = U32(image, at + 22);
  // The head is 36 bytes long, and the length at its offset 22 covers the data and the trailer
  // behind it. With 100 bytes of data that length is 144, so the trailer starts at 36 + 144 - 44 =
  // 136. The full width is at its offset 18.
  EXPECT_EQ(U32(image, at + 36 + after - trailer + 18), 40000u);
  ASSERT_NE(Load(image), 0);
  const std::vector<uint16_t> ids = Ids();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(Attributes(ids[0]).width, 40000);
}

TEST_F(ObjectRecords, ABrokenTrailerLengthIsRefused) {
  ASSERT_NE(InsertImage(1, 100, 100, 1000, 500), 0);
  std::vector<uint8_t> image = Save();
  const uint32_t at = U32(image, 10);
  const uint32_t after = U32(image, at + 22);
  // One length is shorter than the 44 bytes of a bare trailer, the other is longer than everything
  // that follows the head.
  for (const uint32_t bad : {uint32_t{20}, after + 1}) {
    std::vector<uint8_t> broken = image;
    std::memcpy(broken.data() + at, &bad, 4);
    EXPECT_EQ(Load(broken), 0) << bad;
    EXPECT_TRUE(Ids().empty()) << bad;
  }
  // No trailer at all reads as zeros: the head's size.
  std::vector<uint8_t> bare = image;
  const uint32_t zero = 0;
  std::memcpy(bare.data() + at, &zero, 4);
  ASSERT_NE(Load(bare), 0);
  ASSERT_EQ(Ids().size(), 1u);
  // A width of 1000 fits the head's 16 bits, so nothing is lost when the trailer has no say.
  EXPECT_EQ(Attributes(Ids()[0]).width, 1000);
}

TEST_F(ObjectRecords, AnObjectThatCannotBeMadeKeepsTheNextInStep) {
  ASSERT_NE(InsertPng(96, 48), 0);
  ASSERT_NE(InsertPng(48, 48, "second.png"), 0);
  std::vector<uint8_t> image = Save();
  // Spoil the first record's picture: the image control cannot read it.
  const uint8_t png[4] = {0x89, 'P', 'N', 'G'};
  // The search stops at the first PNG signature, which belongs to the first object's record.
  const auto first = std::search(image.begin(), image.end(), png, png + 4);
  ASSERT_NE(first, image.end());
  first[1] = 'X';
  ASSERT_NE(Load(image), 0);
  const std::vector<uint16_t> ids = Ids();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(Attributes(ids[0]).width, 720) << "the second picture";
  // A failed ASSERT inside the lambda leaves only the lambda. The -1 then stays in place and makes
  // the check at the end fail too.
  int32_t position = -1;
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    const qd::CTextBlock* b = instance->first_block;
    ASSERT_EQ(b->anchor_count(), 1);
    position = b->anchors[0].position;
  });
  // Position 2 and not 1 shows that the lost object's character still takes up its place in the
  // text. Otherwise the second object would have moved up.
  EXPECT_EQ(position, 2) << "the second placeholder's anchor";
}

TEST_F(ObjectRecords, AChartKeepsItsHostDataOrBecomesItsPicture) {
  std::ifstream png_file(WritePng("chart_picture.png", 32, 16), std::ios::binary);
  const std::vector<uint8_t> picture((std::istreambuf_iterator<char>(png_file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(picture.empty());
  // The host's data: three words (the picture lies behind the sum of the second and third).
  const uint32_t words[3] = {7, 12, 4};
  // The data is 16 bytes plus the picture. The words fill the first 12, four zero bytes follow,
  // and the picture starts at 12 + 4 = 16, the sum of the second and third words.
  Host().data.resize(16, 0);
  std::memcpy(Host().data.data(), words, 12);
  Host().data.insert(Host().data.end(), picture.begin(), picture.end());
  ObjectInsertRequest r = Request(1, 500, 700, 2000, 1000);
  const auto chart = static_cast<uint16_t>(Insert(QDOBJ_CHART, r));
  ASSERT_NE(chart, 0);
  const int asked = Owner().Count(QDN_SAVEOBJECTDATA);  // the undo record's image asked too
  const std::vector<uint8_t> image = Save();
  EXPECT_EQ(Owner().Count(QDN_SAVEOBJECTDATA), asked + 1);
  const uint32_t at = U32(image, 10);
  EXPECT_EQ(U16(image, at + 4), 0x8009);
  // The record's length is the host's data plus the bare 44-byte trailer, so the data is stored
  // whole and nothing is added to it.
  EXPECT_EQ(U32(image, at + 22), Host().data.size() + 44);

  ASSERT_NE(Load(image), 0);
  ASSERT_EQ(Ids().size(), 1u);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, Ids()[0]), QDOBJ_CHART);
  EXPECT_EQ(Host().loaded, Host().data) << "the host gets its data back";
  EXPECT_EQ(Save(), image);

  // The same image is loaded again, but now the host declines to draw the chart. The picture at
  // offset 16 of its data is used instead, shown at the chart's width of 2000.
  Host().create_answer = 0;
  ASSERT_NE(Load(image), 0);
  ASSERT_EQ(Ids().size(), 1u);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, Ids()[0]), QDOBJ_IMAGE) << "the picture behind the host's data";
  const RECT stored = StoredRect(Ids()[0]);
  EXPECT_EQ(stored.right - stored.left, 2000);
}

TEST_F(ObjectRecords, AChartAskedToBeAnImageIsStoredAsTheHostsPicture) {
  Host().data.assign(8, 0x5A);
  const auto chart = static_cast<uint16_t>(Insert(QDOBJ_CHART, Request(1, 500, 700, 2000, 1000)));
  ASSERT_NE(chart, 0);
  uint8_t options[40] = {};
  options[6] = 0x80;  // charts as images
  const int asked = Owner().Count(QDN_SAVEOBJECTDATA);
  // Sent directly because Save passes no options.
  auto block = reinterpret_cast<HGLOBAL>(Send(QDM_SAVENATIVE, reinterpret_cast<WPARAM>(options), 0));
  ASSERT_NE(block, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  const std::vector<uint8_t> image(bytes, bytes + GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  EXPECT_EQ(Owner().Count(QDN_SAVEOBJECTDATA), asked) << "no host data";
  EXPECT_EQ(Owner().Count(QDN_GETOBJECTPICTURE), 1);
  ASSERT_NE(Host().picture_size, 0u);
  const uint32_t at = U32(image, 10);
  EXPECT_EQ(U16(image, at + 4), 0x8000) << "an image";
  // The metafile takes the place of the host's data, and the 44 bytes on top are the trailer.
  EXPECT_EQ(U32(image, at + 22), Host().picture_size + 44) << "the picture only";

  ASSERT_NE(Load(image), 0);
  ASSERT_EQ(Ids().size(), 1u);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, Ids()[0]), QDOBJ_IMAGE);
}

TEST_F(ObjectRecords, AnObjectsChangesAreUndoneAndRedone) {
  const uint16_t id = InsertImage(1, 1200, 800, 1000, 500);
  ASSERT_NE(id, 0);
  RECT moved{3000, 2000, 4000, 2500};
  ASSERT_NE(Send(QDM_MOVEOBJECT, id, reinterpret_cast<LPARAM>(&moved)), 0);
  ASSERT_EQ(StoredRect(id).left, 3000);
  // The low word names the step that the next undo would take back.
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 21u) << "an image changed";
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_EQ(StoredRect(id).left, 1200);
  EXPECT_EQ(StoredRect(id).top, 800);
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  EXPECT_EQ(StoredRect(id).left, 3000);

  ASSERT_EQ(Send(QDM_SETOBJECTNAME, id, reinterpret_cast<LPARAM>(u"first")), 1);
  // The second name comes straight after the first. The checks below need each of them, and the
  // number, to be a step of its own.
  ASSERT_EQ(Send(QDM_SETOBJECTNAME, id, reinterpret_cast<LPARAM>(u"second")), 1);
  ASSERT_EQ(Send(QDM_SETOBJECTNUMBER, id, 42), 1);
  // Steps come off in reverse order: this undo takes the number from 42 back to 0, the next one
  // takes the name from second back to first.
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_EQ(Send(QDM_GETOBJECTNUMBER, id), 0);
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  auto name = reinterpret_cast<const WCHAR*>(Send(QDM_GETOBJECTNAME, id));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name), u"first");
  SysFreeString(const_cast<WCHAR*>(name));
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  name = reinterpret_cast<const WCHAR*>(Send(QDM_GETOBJECTNAME, id));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name), u"second");
  SysFreeString(const_cast<WCHAR*>(name));
}

TEST_F(ObjectRecords, AnObjectOnThePageIsUndoneAndRedone) {
  const uint16_t id = InsertImage(1, 1200, 800, 1000, 500);
  ASSERT_NE(id, 0);
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 19u) << "an image inserted";
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  // The redo makes the object again, so it is looked up through the list instead of by the id it
  // had before.
  ASSERT_EQ(Ids().size(), 1u);
  const RECT r = StoredRect(Ids()[0]);
  EXPECT_EQ(r.left, 1200);
  EXPECT_EQ(r.top, 800);
  EXPECT_EQ(r.right - r.left, 1000);
  EXPECT_EQ(r.bottom - r.top, 500);
}

TEST_F(ObjectRecords, ADeletedChartComesBackFromItsImage) {
  // The second and third words add up to 12, the end of the data, so there is no picture behind
  // the words and the chart can only come back through the host.
  const uint32_t words[3] = {1, 12, 0};
  Host().data.assign(reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words) + 12);
  const auto chart = static_cast<uint16_t>(Insert(QDOBJ_CHART, Request(1, 700, 900, 2000, 1000, QDOF_NOT_MOVABLE)));
  ASSERT_NE(chart, 0);
  // QDOF_NOT_MOVABLE does not keep the object from being deleted.
  ASSERT_EQ(Send(QDM_DELETEOBJECT, chart), 2);
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 48u) << "a chart deleted";
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  ASSERT_EQ(Ids().size(), 1u);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, Ids()[0]), QDOBJ_CHART);
  EXPECT_EQ(Host().loaded, Host().data);
  const RECT r = StoredRect(Ids()[0]);
  EXPECT_EQ(r.left, 700);
  EXPECT_EQ(r.top, 900);
}

TEST_F(ObjectRecords, ObjectDataGoesBackToTheHost) {
  const auto chart = static_cast<uint16_t>(Insert(QDOBJ_CHART, Request(1, 700, 900, 2000, 1000)));
  ASSERT_NE(chart, 0);
  Host().data = {1, 2, 3, 4};
  EXPECT_EQ(Send(QDM_UNDOOBJECTDATA, chart, reinterpret_cast<LPARAM>(Host().data.data())), 1);
  EXPECT_EQ(Host().loaded, Host().data);
  ASSERT_EQ(Owner().Count(QDN_LOADOBJECTDATA), 1);
  for (const OwnerMessage& m : Owner().messages) {
    if (m.message == QDN_LOADOBJECTDATA) {
      // The high word of wparam is the kind and the low word the object's id, so one callback can
      // serve several objects.
      EXPECT_EQ(m.wparam, static_cast<WPARAM>(QDOBJ_CHART) << 16 | chart);
    }
  }
  EXPECT_EQ(Send(QDM_UNDOOBJECTDATA, 999, reinterpret_cast<LPARAM>(Host().data.data())), 0) << "no such object";
}

// Message 2077: the host is about to change a chart's data; the undo step keeps the data the
// host hands over now, and its redo gives that data back through QDN_LOADOBJECTDATA.
TEST_F(ObjectRecords, AnnouncedDataChangesKeepTheObjectsData) {
  const auto chart = static_cast<uint16_t>(Insert(QDOBJ_CHART, Request(1, 700, 900, 2000, 1000)));
  ASSERT_NE(chart, 0);
  // Removes the step of the insertion, so that the only one left to undo is the one that message
  // 2077 opens.
  Send(QDM_CLEARUNDO, 0, 0);
  Host().data = {5, 6, 7, 8};
  Send(2077, chart, 0);
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 49u) << "a chart changed";
  EXPECT_EQ(Owner().Count(QDN_SAVEOBJECTDATA), 1) << "asked for its data once, when the step opened";
  const std::vector<uint8_t> kept = Host().data;
  // The host's data now differs from the kept bytes but has the same length, because the callback
  // copies as many bytes as the host currently holds.
  Host().data = {9, 9, 9, 9};
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  ASSERT_EQ(Ids().size(), 1u);
  // Cleared after the undo so that the comparison below can only be met by bytes that the redo
  // hands over.
  Host().loaded.clear();
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  EXPECT_EQ(Host().loaded, kept) << "the redo hands back the data kept at 2077";
}

TEST_F(ObjectRecords, AnnouncedDataChangesOfNoObjectAreNotRecorded) {
  const auto chart = static_cast<uint16_t>(Insert(QDOBJ_CHART, Request(1, 700, 900, 2000, 1000)));
  ASSERT_NE(chart, 0);
  const struct {
    const char* what;
    WPARAM id;
    std::vector<uint8_t> data;
  } cases[] = {
      {"no object selected", 0, {1, 2}},
      {"no such object", 999, {1, 2}},
      {"the host has no data for it", chart, {}},
  };
  for (const auto& c : cases) {
    // The insertion is a step as well. Without clearing it here, the undo below would find that
    // one and answer 1.
    Send(QDM_CLEARUNDO, 0, 0);
    Host().data = c.data;
    Send(2077, c.id, 0);
    EXPECT_EQ(Send(QDM_UNDO, 0, 0), 0) << c.what;
  }
}

}  // namespace
}  // namespace objects_test
