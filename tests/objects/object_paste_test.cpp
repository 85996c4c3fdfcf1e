// Pictures and text frames pasted as a host's user pastes them: a clipboard bitmap becomes a
// paragraph-anchored image, or takes the place the private record gives, or replaces the
// picture of the selected image; native data becomes a text frame or the selected frame's
// content. Each paste is one undo step; clearing or cutting a selected object deletes it as
// one step too.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects_fixture.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace objects_test {
namespace {

// Puts hand-made blocks on the clipboard, drives the editor with messages and reads the outcome
// back through its object list, raw text, stored rectangles and newest undo kind. The block
// builders feed PutOnClipboard, and the ObjectPaste fixture starts each test with the same
// two-line text, an owner callback and an empty undo history. Where a test checks an undo kind,
// the history was cleared just before the paste or deletion, so that step alone answers. The
// clipboard is state shared beyond one test, so teardown empties it.
UINT ObjectFormat() { return RegisterClipboardFormatW(u"QD Object Format"); }
// Registering a name that is already registered returns the same number, so these two can be
// called repeatedly, both to place data and to ask for it.
UINT NativeFormat() { return RegisterClipboardFormatW(u"QD32 Format"); }

// A w x h 24-bit bottom-up bitmap, each pixel (b, g, r) = (10, 20, 30).
HGLOBAL Dib(int w, int h) {
  // Rows of a bitmap are padded to a multiple of four bytes: 30 pixels need 90 bytes, and (90 + 3)
  // & ~3 gives 92, while 20 pixels need 60 and stay at 60.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  // Clipboard blocks have to be movable, hence the handle and the lock. Zeroing fills the padding
  // bytes, which the loops below skip. For 30 x 10 the block is 40 + 92 * 10 = 960 bytes.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + stride * h);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = w;
  header.biHeight = h;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  std::memcpy(bytes, &header, sizeof(header));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* at = bytes + sizeof(header) + stride * y + x * 3;
      at[0] = 10;
      at[1] = 20;
      at[2] = 30;
    }
  }
  GlobalUnlock(block);
  return block;
}

// Copies the bytes into a movable block, so the source can go away afterwards. The size must be
// above zero, because an empty movable block has no memory to lock.
HGLOBAL Block(const void* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  return block;
}

struct Placed {
  UINT format;
  HGLOBAL block;
};

// After a successful SetClipboardData the system owns the block, so callers must neither free nor
// reuse it. The return type has to stay void because ASSERT_TRUE returns without a value.
void PutOnClipboard(std::initializer_list<Placed> items) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  for (const Placed& item : items) SetClipboardData(item.format, item.block);
  CloseClipboard();
}

// Stands in for the host: it logs the message, then answers. The size reply and the copy must
// agree, since the copy writes sizeof(kData) bytes, "chart" plus its terminator, so 6, to the
// address in lparam.
LRESULT HostOwner(UINT message, WPARAM wparam, LPARAM lparam) {
  Owner().messages.push_back({message, wparam, lparam});
  static const char kData[] = "chart";
  switch (message) {
    case QDN_OBJECTCLIPBOARDSIZE: return sizeof(kData);
    case QDN_SAVEOBJECTDATA:
      std::memcpy(reinterpret_cast<void*>(lparam), kData, sizeof(kData));
      return 1;
    case QDN_CREATEOBJECTWINDOW: return 1;
    default: return 0;
  }
}

class ObjectPaste : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    Send(QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&HostOwner));
    Type(u"Some words\nand more");
    // Without this the typing done here would still be on the undo stack beneath the step a test
    // looks at.
    Send(QDM_CLEARUNDO, 0, 0);
    text_ = RawText();
  }
  // Clipboard contents outlive the editor window, so they are dropped here before the base class
  // tears down. If the clipboard can't be opened, that part is skipped.
  void TearDown() override {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    ObjectsTest::TearDown();
  }
  // Walks the objects by handing the last id back to get the next one; 0 both starts the walk and
  // ends it. With no objects the first answer is 0 and the list is empty.
  std::vector<uint16_t> Ids() {
    std::vector<uint16_t> ids;
    for (LRESULT id = Send(QDM_GETNEXTOBJECT, 0, 0); id != 0; id = Send(QDM_GETNEXTOBJECT, static_cast<WPARAM>(id), 0)) {
      ids.push_back(static_cast<uint16_t>(id));
    }
    return ids;
  }
  HWND WindowOf(uint16_t id) { return reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, id, 0)); }
  // The structure is zeroed and its version filled in before the message is sent. A failed call is
  // recorded as a test failure but the structure is still returned.
  ObjectInsertRequest Attributes(uint16_t id) {
    ObjectInsertRequest r{};
    r.version = 3405;
    EXPECT_NE(Send(QDM_GETOBJECTATTRIBUTESEX, id, reinterpret_cast<LPARAM>(&r)), 0);
    return r;
  }
  // The size an image of w x h pixels gets when inserted from a file.
  SIZE PictureSize(int w, int h) {
    // Measures by inserting a real PNG, reading its attributes and deleting it again, which spares
    // the tests a pixel conversion of their own. It clears the undo history at the end, so call it
    // before the step whose undo matters.
    const auto id = static_cast<uint16_t>(InsertPng(w, h, "object_paste.png"));
    EXPECT_NE(id, 0);
    const ObjectInsertRequest r = Attributes(id);
    EXPECT_EQ(Send(QDM_DELETEOBJECT, id), 2);
    Send(QDM_CLEARUNDO, 0, 0);
    return SIZE{r.width, r.height};
  }
  // Keeps the low 16 bits of the reply, which the tests compare with the kind of the newest step,
  // such as 19 for an inserted image.
  uint32_t UndoKind() { return static_cast<uint32_t>(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF); }
  // Returns at most 63 characters, as the 64 include the terminator, and an empty string if the
  // object has no window. The cast relies on wchar_t being 16 bits wide, as on Windows.
  std::u16string FrameText(uint16_t id) {
    HWND frame = WindowOf(id);
    if (frame == nullptr) return {};
    wchar_t buffer[64] = {};
    SendMessageW(frame, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
    return reinterpret_cast<char16_t*>(buffer);
  }
  // The document as a native image, as a text frame's content would travel.
  std::vector<uint8_t> NativeOf(HWND window) {
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = UINT64_MAX;
    request.format = 10;
    EXPECT_EQ(SendMessageW(window, QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)), 1);
    auto block = reinterpret_cast<HGLOBAL>(request.result);
    if (block == nullptr) return {};
    const auto* at = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> bytes(at, at + request.size);
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }
  // Raw text as it stood at the end of SetUp, the baseline for showing that a paste added no
  // character or that an undo removed it.
  std::u16string text_;
};

TEST_F(ObjectPaste, ABitmapWithoutARecordBecomesAParagraphImageAndOneUndoStep) {
  const SIZE expected = PictureSize(30, 10);
  Select(3, 3);
  PutOnClipboard({{CF_DIB, Dib(30, 10)}});
  EXPECT_EQ(Send(WM_PASTE, 1, 0), 2);
  const std::vector<uint16_t> ids = Ids();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, ids[0]), QDOBJ_IMAGE);
  const ObjectInsertRequest r = Attributes(ids[0]);
  EXPECT_EQ(r.insertion_mode, 3);
  EXPECT_NE(r.flags & 0x400, 0u) << "anchored to its paragraph";
  EXPECT_EQ(r.width, expected.cx);
  EXPECT_EQ(r.height, expected.cy);
  EXPECT_EQ(RawText(), text_) << "no character goes into the text";

  EXPECT_EQ(UndoKind(), 19u) << "an image inserted";
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(RawText(), text_);
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  // The ids are read again after the redo, so the test doesn't depend on the image coming back
  // under its earlier id.
  const std::vector<uint16_t> again = Ids();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(Attributes(again[0]).width, expected.cx);
  EXPECT_NE(Attributes(again[0]).flags & 0x400, 0u);
  EXPECT_EQ(RawText(), text_) << "the redo keeps the paragraph's text";
}

TEST_F(ObjectPaste, ThePrivateRecordGivesThePlaceOfThePastedImage) {
  // Mode 0 puts the image into the text as one character; mode 1 places it by coordinates, where
  // the paste adds 200 to both: 500, 700 becomes 700, 900.
  const struct {
    uint16_t mode;
    int32_t x, y;
    bool in_text;
  } cases[] = {{0, 0, 0, true}, {1, 500, 700, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ObjectInsertRequest record = Request(c.mode, c.x, c.y, 0, 0, 0x2);
    record.data = reinterpret_cast<void*>(uintptr_t{0xDEAD0000});  // the copier's pointer, never read
    record.data_length = 77;
    PutOnClipboard({{ObjectFormat(), Block(&record, sizeof(record))}, {CF_DIB, Dib(20, 20)}});
    Select(2, 2);
    EXPECT_EQ(Send(WM_PASTE, 1, 0), 2);
    const std::vector<uint16_t> ids = Ids();
    ASSERT_EQ(ids.size(), 1u);
    const uint16_t id = ids[0];
    EXPECT_EQ(Send(QDM_GETOBJECTKIND, id), QDOBJ_IMAGE);
    if (c.in_text) {
      EXPECT_EQ(RawText().size(), text_.size() + 1);
      // The character u'\x01' holds the image's place in the text, at index 2 because the caret
      // was set there.
      EXPECT_EQ(RawText()[2], u'\x01');
    } else {
      EXPECT_EQ(RawText(), text_);
      const RECT rect = StoredRect(id);
      EXPECT_EQ(rect.left, c.x + 200) << "beside its source";
      EXPECT_EQ(rect.top, c.y + 200);
      // The mask 0xE covers 0x2, 0x4 and 0x8. The record was built with 0x2, so a paste that took
      // it over unchanged would fail here.
      EXPECT_EQ(Attributes(id).flags & 0xE, 0u) << "alignment cleared";
    }
    EXPECT_EQ(UndoKind(), 19u);
    EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(RawText(), text_);
    EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
    ASSERT_EQ(Ids().size(), 1u);
    EXPECT_EQ(RawText().size(), text_.size() + (c.in_text ? 1 : 0));
    if (!c.in_text) {
      EXPECT_EQ(StoredRect(Ids()[0]).left, c.x + 200);
    }
    // The redo left the image in place. It is deleted and the history cleared so that the next
    // case again starts without objects and with the original text.
    ASSERT_EQ(Send(QDM_DELETEOBJECT, Ids()[0]), 2);
    Send(QDM_CLEARUNDO, 0, 0);
    ASSERT_EQ(RawText(), text_);
  }
}

TEST_F(ObjectPaste, PastingOntoASelectedImageReplacesItsPicture) {
  const SIZE expected = PictureSize(30, 10);
  ObjectInsertRequest r = Request(0, 0, 0, 0, 0);
  const std::u16string path = Wide(WritePng("object_paste_square.png", 20, 20));
  // The request holds a bare pointer into path, so the string must live until Insert has returned.
  r.data = const_cast<char16_t*>(path.c_str());
  r.text_position = 4;
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r));
  ASSERT_NE(id, 0);
  Send(QDM_CLEARUNDO, 0, 0);
  const std::u16string before = RawText();
  const ObjectInsertRequest old = Attributes(id);
  // The check after the paste means something only if the two widths differ; here the sources are
  // 20 and 30 pixels wide.
  ASSERT_NE(old.width, expected.cx);
  SelectObjectById(id);
  PutOnClipboard({{CF_DIB, Dib(30, 10)}});
  EXPECT_EQ(Send(WM_PASTE, 1, 0), 2);
  EXPECT_EQ(Ids(), std::vector<uint16_t>{id}) << "no new object";
  EXPECT_EQ(RawText(), before);
  EXPECT_EQ(Attributes(id).width, expected.cx);
  EXPECT_EQ(Attributes(id).height, expected.cy);

  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  ASSERT_EQ(Ids().size(), 1u);
  EXPECT_EQ(Attributes(Ids()[0]).width, old.width) << "the old picture's size back";
  EXPECT_EQ(RawText(), before);
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  ASSERT_EQ(Ids().size(), 1u);
  EXPECT_EQ(Attributes(Ids()[0]).width, expected.cx);
  EXPECT_EQ(RawText(), before) << "the redo puts the object over itself";
}

TEST_F(ObjectPaste, AClipboardWithoutAPictureInsertsNothing) {
  ObjectInsertRequest record = Request(1, 0, 0, 0, 0);
  // Eight bytes can't hold even the 40-byte bitmap header, so the format is present but yields no
  // picture. The valid record beside it must not be enough to create an object.
  PutOnClipboard({{ObjectFormat(), Block(&record, sizeof(record))}, {CF_DIB, GlobalAlloc(GMEM_MOVEABLE, 8)}});
  Send(QDM_PASTEFORMAT, 8, 0);
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(CountChildren(editor_), 0) << "the image window made for the paste is gone";
  EXPECT_EQ(RawText(), text_);
}

TEST_F(ObjectPaste, NativeDataBecomesATextFrameOrTheSelectedFramesContent) {
  // Typing over the full selection replaces the fixture's text, so the native data holds just
  // these words. The document is then emptied and given "Body", which keeps the frame's text
  // distinct from the text around it.
  Select(0, static_cast<int>(Length()));
  Type(u"framed words");
  const std::vector<uint8_t> native = NativeOf(editor_);
  // Stops here if the save failed, because Block below needs at least one byte.
  ASSERT_FALSE(native.empty());
  Select(0, static_cast<int>(Length()));
  Send(WM_CLEAR, 1, 0);
  Type(u"Body");
  Send(QDM_CLEARUNDO, 0, 0);
  ObjectInsertRequest record = Request(1, 1000, 800, 3000, 1200);
  PutOnClipboard({{ObjectFormat(), Block(&record, sizeof(record))}, {NativeFormat(), Block(native.data(), native.size())}});
  EXPECT_EQ(Send(QDM_PASTEFORMAT, 7, 0), 2);
  std::vector<uint16_t> ids = Ids();
  ASSERT_EQ(ids.size(), 1u);
  const uint16_t frame = ids[0];
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, frame), QDOBJ_TEXTFRAME);
  EXPECT_EQ(FrameText(frame).substr(0, 12), u"framed words");
  // The record's 1000 plus the same shift of 200 that a pasted image gets.
  EXPECT_EQ(StoredRect(frame).left, 1200);
  EXPECT_EQ(UndoKind(), 35u) << "a text frame inserted";
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  ASSERT_EQ(Ids().size(), 1u);
  EXPECT_EQ(FrameText(Ids()[0]).substr(0, 12), u"framed words");

  // Into a selected frame: its content is replaced, nothing new is made.
  const uint16_t target = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 600, 3000, 3000, 1200)));
  ASSERT_NE(target, 0);
  // The old text makes the replacement visible: had the paste gone in behind it, the first 12
  // characters would start with "old".
  SendMessageW(WindowOf(target), QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(u"old"));
  SelectObjectById(target);
  // The clipboard still holds the record and native data from the first paste. With the target
  // selected the object count must stay at 2, the redone frame and the target itself.
  EXPECT_EQ(Send(QDM_PASTEFORMAT, 2, 0) & 0xFFFF, 2);
  EXPECT_EQ(Ids().size(), 2u);
  EXPECT_EQ(FrameText(target).substr(0, 12), u"framed words");
}

TEST_F(ObjectPaste, ClearingASelectedObjectDeletesItAsOneUndoStep) {
  const auto chart = static_cast<uint16_t>(Insert(QDOBJ_CHART, Request(1, 500, 700, 2000, 1000)));
  ObjectInsertRequest inline_request = Request(0, 0, 0, 0, 0);
  const std::u16string path = Wide(WritePng("object_paste_inline.png", 20, 20));
  inline_request.data = const_cast<char16_t*>(path.c_str());
  inline_request.text_position = 4;
  const auto image = static_cast<uint16_t>(Insert(QDOBJ_IMAGE, inline_request));
  ASSERT_NE(chart, 0);
  ASSERT_NE(image, 0);
  Send(QDM_CLEARUNDO, 0, 0);
  const std::u16string with_image = RawText();
  // The chart is positioned by coordinates and the image sits in the text, so deleting the image
  // shortens the raw text by one character and deleting the chart leaves its length alone. Their
  // undo kinds differ too, 48 and 20.
  const struct {
    uint16_t id;
    uint32_t kind;
  } cases[] = {{chart, 48}, {image, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::u16string before = RawText();
    SelectObjectById(c.id);
    EXPECT_EQ(Send(WM_CLEAR, 1, 0), 2);
    EXPECT_EQ(Ids().size(), 1u);
    EXPECT_EQ(UndoKind(), c.kind) << "deleted";
    EXPECT_EQ(RawText().size(), before.size() - (c.id == image ? 1 : 0)) << "no text character besides its own";
    EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
    EXPECT_EQ(Ids().size(), 2u);
    EXPECT_EQ(RawText(), before);
    EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
    EXPECT_EQ(Ids().size(), 1u);
    EXPECT_EQ(RawText().size(), before.size() - (c.id == image ? 1 : 0));
    // Ends the case with the object restored, so the next one again finds both objects and the
    // full text.
    EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
    ASSERT_EQ(Ids().size(), 2u);
    Send(QDM_CLEARUNDO, 0, 0);
  }
  EXPECT_EQ(RawText(), with_image);
}

TEST_F(ObjectPaste, CuttingASelectedChartCopiesAndDeletesIt) {
  const auto chart = static_cast<uint16_t>(Insert(QDOBJ_CHART, Request(1, 500, 700, 2000, 1000)));
  ASSERT_NE(chart, 0);
  Send(QDM_CLEARUNDO, 0, 0);
  SelectObjectById(chart);
  Send(WM_CUT, 1, 0);
  EXPECT_TRUE(Ids().empty());
  EXPECT_TRUE(IsClipboardFormatAvailable(ObjectFormat()));
  EXPECT_EQ(UndoKind(), 48u);
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_EQ(Ids().size(), 1u);
  // The undo brought the chart back but left the clipboard as the cut filled it, so this paste
  // adds a second chart next to the restored one.
  EXPECT_EQ(Send(QDM_PASTEFORMAT, 10, 0), 2);
  const std::vector<uint16_t> ids = Ids();
  ASSERT_EQ(ids.size(), 2u);
  // This 700 is the source's left edge of 500 plus 200, not its top, which happens to be 700 as
  // well.
  EXPECT_EQ(StoredRect(ids[1]).left, 700);
}

TEST_F(ObjectPaste, ACutImageIsPastedBackWithItsPictureAndMode) {
  ObjectInsertRequest r = Request(0, 0, 0, 0, 0);
  const std::u16string path = Wide(WritePng("object_paste_cut.png", 24, 12));
  r.data = const_cast<char16_t*>(path.c_str());
  r.text_position = 4;
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r));
  ASSERT_NE(id, 0);
  const ObjectInsertRequest old = Attributes(id);
  Send(QDM_CLEARUNDO, 0, 0);
  SelectObjectById(id);
  Send(WM_CUT, 1, 0);
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(RawText(), text_);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_TRUE(IsClipboardFormatAvailable(ObjectFormat()));
  // The cut took the image's own character with it, so 8 counts in the original text. It differs
  // from the old position 4, which shows that the caret decides the place.
  Select(8, 8);
  EXPECT_EQ(Send(WM_PASTE, 1, 0), 2);
  const std::vector<uint16_t> ids = Ids();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(RawText()[8], u'\x01') << "in the text at the caret, as it was cut";
  EXPECT_EQ(Attributes(ids[0]).width, old.width);
  EXPECT_EQ(Attributes(ids[0]).height, old.height);
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_TRUE(Ids().empty()) << "the paste undone";
  // Cut and paste are separate steps, undone newest first, so the second undo returns the image to
  // index 4.
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  ASSERT_EQ(Ids().size(), 1u) << "the cut undone";
  EXPECT_EQ(RawText()[4], u'\x01');
}

}  // namespace
}  // namespace objects_test
