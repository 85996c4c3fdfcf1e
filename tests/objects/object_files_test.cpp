// Positioned objects that travel with a file beyond the main text: those of header and footer
// windows in their section records, and those of an image inserted at the caret.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects_fixture.h"

namespace objects_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Saves documents with positioned objects, loads or inserts the bytes into another editor, and
// checks that each object returns in the right window with its place and content. The helpers take
// the window to ask, since the same queries go to the editors and to their header and footer
// windows. FirstSectionFlags and the offsets 8, 10 and 22 used in the tests read the saved bytes
// directly, so a change to the saved layout has to be carried into them too.
class ObjectFiles : public ObjectsTest {
 protected:
  HWND HeaderFooter(HWND editor, uint16_t kind_bit) {
    // The high word is 1 and the low word the kind bit, so 0x8000 is sent as 0x18000.
    return reinterpret_cast<HWND>(SendMessageW(editor, QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | kind_bit, 0));
  }
  HWND AddHeaderFooter(uint16_t kind_bit) {
    // An EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(Send(QDM_ADDHEADERFOOTER, 0, kind_bit), 2);
    return HeaderFooter(editor_, kind_bit);
  }
  std::vector<uint16_t> Ids(HWND window) {
    std::vector<uint16_t> ids;
    for (auto id = static_cast<uint16_t>(SendMessageW(window, QDM_GETNEXTOBJECT, 0, 0)); id != 0;
         id = static_cast<uint16_t>(SendMessageW(window, QDM_GETNEXTOBJECT, id, 0))) {
      ids.push_back(id);
    }
    return ids;
  }
  uint16_t InsertFixedImage(HWND window, int32_t x, int32_t y, int32_t w, int32_t h) {
    // The request holds only a pointer to the path, so the string is kept in a member that
    // outlives the call.
    path_ = Wide(WritePng("object_files.png", 40, 20));
    ObjectInsertRequest r = Request(1, x, y, w, h);
    r.data = const_cast<char16_t*>(path_.c_str());
    return static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r, window));
  }
  RECT Rect(HWND window, uint16_t id) {
    RECT rects[3] = {};
    EXPECT_EQ(SendMessageW(window, QDM_GETOBJECTRECTS, id, reinterpret_cast<LPARAM>(rects)), 1);
    // The message fills three rectangles. The third is the one that matches the position and size
    // given at insertion.
    return rects[2];
  }
  std::u16string FrameText(HWND window, uint16_t id) {
    auto frame = reinterpret_cast<HWND>(SendMessageW(window, QDM_GETOBJECTWINDOW, id, 0));
    if (frame == nullptr) return {};
    // Holds 63 characters and the terminator, so longer text is cut. The cast below relies on
    // wchar_t being 16 bits wide.
    wchar_t buffer[64] = {};
    SendMessageW(frame, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
    return reinterpret_cast<char16_t*>(buffer);
  }
  // The content flags of the image's first section record.
  static uint16_t FirstSectionFlags(const Bytes& image) {
    uint32_t trailer = 0;
    // The text pieces start at byte 14, and their number stands at byte 2. The fields are read
    // with memcpy because they need not be aligned.
    size_t at = 14;
    uint16_t pieces = 0;
    std::memcpy(&pieces, image.data() + 2, 2);
    for (uint16_t i = 0; i < pieces; ++i) {
      uint32_t header = 0;
      std::memcpy(&header, image.data() + at, 4);
      // The low word is the number of units less one, and the high word tells their width: 2 means
      // two bytes, anything else one. A header of 0x00020003 gives 4 units of 2 bytes, so the step
      // is 4 + 8 = 12. A record with its own 4-byte length in front follows each piece.
      at += 4 + ((header & 0xFFFF) + 1) * ((header >> 16) == 2 ? 2 : 1);
      uint32_t record = 0;
      std::memcpy(&record, image.data() + at, 4);
      at += 4 + record;
    }
    uint16_t objects = 0;
    std::memcpy(&objects, image.data() + 8, 2);
    if (objects != 0) {
      // Behind the document-level objects: each record is its head and its length after it.
      uint32_t offset = 0;
      // Byte 10 holds the offset of the first object record, which replaces the position reached
      // after the pieces.
      std::memcpy(&offset, image.data() + 10, 4);
      at = offset;
      for (uint16_t i = 0; i < objects; ++i) {
        uint32_t after = 0;
        // The head is 36 bytes long and holds at byte 22 the length of what follows it. A value of
        // 100 makes the whole record 136 bytes.
        std::memcpy(&after, image.data() + at + 22, 4);
        at += 36 + after;
      }
    }
    std::memcpy(&trailer, image.data() + at + 4, 4);
    at += 8 + trailer + 2;  // the trailer, then the section count
    uint16_t flags = 0;
    // The walk now stands at the first section record, whose flags lie 8 bytes in.
    std::memcpy(&flags, image.data() + at + 8, 2);
    return flags;
  }
  std::u16string path_;
};

TEST_F(ObjectFiles, HeaderAndFooterObjectsLoadBackAndSaveToTheSameBytes) {
  Type(u"body");
  HWND header = AddHeaderFooter(0x1);
  HWND even_footer = AddHeaderFooter(0x8000);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(even_footer, nullptr);
  Type(u"head", header);
  ASSERT_NE(InsertFixedImage(header, 300, 100, 900, 450), 0);
  const auto frame = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 2000, 50, 1800, 600), even_footer));
  ASSERT_NE(frame, 0);
  SendMessageW(reinterpret_cast<HWND>(SendMessageW(even_footer, QDM_GETOBJECTWINDOW, frame, 0)), QDM_TYPETEXT, 0,
               reinterpret_cast<LPARAM>(u"in the footer"));
  ASSERT_TRUE(Ids(editor_).empty()) << "the objects belong to their header and footer windows";

  const Bytes first = Save(editor_);
  ASSERT_FALSE(first.empty());
  // The comparison is for equality under the mask, so a bit for an object kind that was not
  // inserted fails the test as well.
  EXPECT_EQ(FirstSectionFlags(first) & 0x0F30, 0x0120) << "objects of kind 0 (0x100) and of kind 5 (0x20)";

  HWND other = Create(nullptr, RECT{10, 320, 410, 580}, 8);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(Load(other, first), 1) << std::hex << TakeError();
  HWND loaded_header = HeaderFooter(other, 0x1);
  HWND loaded_footer = HeaderFooter(other, 0x8000);
  ASSERT_NE(loaded_header, nullptr);
  ASSERT_NE(loaded_footer, nullptr);
  const std::vector<uint16_t> images = Ids(loaded_header);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(SendMessageW(loaded_header, QDM_GETOBJECTKIND, images[0], 0), QDOBJ_IMAGE);
  const RECT r = Rect(loaded_header, images[0]);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.right - r.left, 900);
  EXPECT_EQ(r.bottom - r.top, 450);
  const std::vector<uint16_t> frames = Ids(loaded_footer);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(SendMessageW(loaded_footer, QDM_GETOBJECTKIND, frames[0], 0), QDOBJ_TEXTFRAME);
  // Only the beginning is compared, so whatever the frame's text holds after it does not matter.
  EXPECT_EQ(FrameText(loaded_footer, frames[0]).substr(0, 13), u"in the footer");
  EXPECT_TRUE(Ids(other).empty());
  EXPECT_EQ(Text(loaded_header), u"head");
  // Saved again: the same records (loaded headers name the sheet's default style, so the
  // comparison is between two loaded documents).
  const Bytes second = Save(other);
  HWND third = Create(nullptr, RECT{10, 320, 410, 580}, 9);
  ASSERT_EQ(Load(third, second), 1) << std::hex << TakeError();
  EXPECT_EQ(Save(third), second);
}

TEST_F(ObjectFiles, InsertedDataBringsItsPositionedObjects) {
  Type(u"source");
  ASSERT_NE(InsertFixedImage(editor_, 1500, 2500, 1000, 500), 0);
  const auto frame = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 4000, 600, 2000, 800)));
  ASSERT_NE(frame, 0);
  SendMessageW(reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, frame)), QDM_TYPETEXT, 0,
               reinterpret_cast<LPARAM>(u"framed"));
  const Bytes image = Save(editor_);
  uint16_t objects = 0;
  // The same count at byte 8 that FirstSectionFlags reads.
  std::memcpy(&objects, image.data() + 8, 2);
  ASSERT_EQ(objects, 2) << "document-level records";

  HWND other = Create(nullptr, RECT{10, 320, 410, 580}, 8);
  SendMessageW(other, QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(u"target "));
  // One object of its own already: the inserted ones take other ids.
  ASSERT_NE(InsertFixedImage(other, 100, 100, 500, 500), 0);
  // Fixed memory is addressed by its handle, so the bytes can be copied in without locking. The
  // block remains the test's own and is freed after the message.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
  std::memcpy(block, image.data(), image.size());
  EXPECT_EQ(SendMessageW(other, QDM_INSERTDATA, reinterpret_cast<WPARAM>(block), 0), 2) << std::hex << TakeError();
  GlobalFree(block);
  EXPECT_EQ(Text(other).substr(0, 13), u"target source");
  const std::vector<uint16_t> ids = Ids(other);
  // The target's own image and the two that were inserted.
  ASSERT_EQ(ids.size(), 3u);
  int images = 0, frames = 0;
  for (uint16_t id : ids) {
    const RECT r = Rect(other, id);
    if (SendMessageW(other, QDM_GETOBJECTKIND, id, 0) == QDOBJ_TEXTFRAME) {
      ++frames;
      EXPECT_EQ(r.left, 4000);
      EXPECT_EQ(r.top, 600);
      EXPECT_EQ(FrameText(other, id).substr(0, 6), u"framed");
    } else if (r.left == 1500) {
      ++images;
      EXPECT_EQ(r.top, 2500);
      EXPECT_EQ(r.right - r.left, 1000);
    }
  }
  EXPECT_EQ(images, 1);
  EXPECT_EQ(frames, 1);
}

TEST_F(ObjectFiles, InsertedDataWhoseObjectsRunPastItIsRefusedWhole) {
  Type(u"source");
  ASSERT_NE(InsertFixedImage(editor_, 1500, 2500, 1000, 500), 0);
  Bytes image = Save(editor_);
  uint32_t offset = 0;
  std::memcpy(&offset, image.data() + 10, 4);
  // Written over the first object's length, this points far beyond the block. With the 36 bytes of
  // the head it comes to 0x80000014, which no longer fits a signed 32-bit number, so the bounds
  // check has to cope with that sum too.
  const uint32_t huge = 0x7FFFFFF0;
  std::memcpy(image.data() + offset + 22, &huge, 4);
  HWND other = Create(nullptr, RECT{10, 320, 410, 580}, 8);
  SendMessageW(other, QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(u"kept"));
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
  std::memcpy(block, image.data(), image.size());
  EXPECT_EQ(SendMessageW(other, QDM_INSERTDATA, reinterpret_cast<WPARAM>(block), 0) & 0xFFFF, 0);
  GlobalFree(block);
  // An insertion that failed only on reaching the objects would have left "source" in the text, so
  // the refusal has to come before the first change.
  EXPECT_EQ(Text(other), u"kept") << "nothing went in";
  EXPECT_TRUE(Ids(other).empty());
}

}  // namespace
}  // namespace objects_test
