// The image messages with the image control stand-in, and the image module's error form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "objects/image_module.h"
#include "qdwin/gdi.h"
#include "objects_fixture.h"

namespace objects_test {
namespace {

using ImageMessages = ObjectsTest;

// Each setting packs two values into its low and high word, and 0xFFFF in a word keeps what is
// stored there. After 80 and 90, sending 150 with 0xFFFF above it replaces only the 80, so 150 and
// 90 come back.
TEST_F(ImageMessages, SaveSettingsKeepWhatTheHostLeavesAtFFFF) {
  const auto id = static_cast<uint16_t>(InsertPng(10, 10));
  ASSERT_NE(id, 0);
  EXPECT_EQ(Send(QDM_SETIMAGESAVESETTINGS, id, 80 | 90 << 16), 1);
  EXPECT_EQ(Send(QDM_SETIMAGESAVESETTINGS, id, static_cast<LPARAM>(150 | 0xFFFFu << 16)), 1);
  EXPECT_EQ(Send(QDM_GETIMAGESAVESETTINGS, id), 90 << 16 | 150);
  EXPECT_EQ(Send(QDM_SETIMAGESAVEFORMAT, id, 2), 1);
  EXPECT_EQ(Send(QDM_GETIMAGESAVEFORMAT, id), 2);
}

TEST_F(ImageMessages, FilterListsJoinWithABarAndLeaveTheModuleUnloaded) {
  // Rules out a module loaded by something earlier, so that the same check at the end speaks for
  // the calls in between.
  ASSERT_EQ(GetModuleHandleW(u"qd34_ic.dll"), nullptr);
  // The list comes as global memory that the caller frees, here and for the split form below.
  auto* joined = reinterpret_cast<WCHAR*>(Send(QDM_GETIMAGEFILTERS, 2));
  ASSERT_NE(joined, nullptr);
  const std::u16string text(joined);
  EXPECT_EQ(std::count(text.begin(), text.end(), u'|'), 1) << "two filters, one bar";
  // The string copy stops at the first zero, so text.size() is the index of that zero and the next
  // one is the second zero.
  EXPECT_EQ(joined[text.size() + 1], 0) << "the string still ends with two zeros";
  GlobalFree(joined);
  auto* split = reinterpret_cast<WCHAR*>(Send(QDM_GETIMAGEFILTERS, 0));
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(std::u16string(split).find(u'|'), std::u16string::npos);
  GlobalFree(split);
  // A list number that is not known answers 0, so there is no block to free.
  EXPECT_EQ(Send(QDM_GETIMAGEFILTERS, 7), 0);
  EXPECT_EQ(GetModuleHandleW(u"qd34_ic.dll"), nullptr) << "no image: the module went again";
}

TEST_F(ImageMessages, ASignatureFieldWithoutDataShowsThePlaceholder) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_SIGNATURE, Request(0, 0, 0, 2000, 600)));
  ASSERT_NE(id, 0);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, id), QDOBJ_SIGNATURE);
  const RECT r = StoredRect(id);
  // No picture supplies a size, so the width from the request is what gets stored.
  EXPECT_EQ(r.right - r.left, 2000);
}

// A refused insertion leaves nothing behind: the error is set, the text is still empty and id 1 is
// still free.
TEST_F(ImageMessages, AnImageWithoutAPictureIsRefused) {
  const std::u16string missing = u"/nonexistent/picture.png";
  EXPECT_EQ(Send(QDM_INSERTIMAGE, 0, reinterpret_cast<LPARAM>(missing.c_str())), 0);
  EXPECT_EQ(TakeError(), Public(0x206));
  EXPECT_EQ(Length(), 0);
  EXPECT_EQ(Send(QDM_GETFREEOBJECTID, 0), 1);
}

TEST_F(ImageMessages, FileNamesComeFromTheObjectThenFromItsWindow) {
  const std::string path = WritePng("objects_named.png", 4, 4);
  const std::u16string wide = Wide(path);
  const auto id = static_cast<uint16_t>(Send(QDM_INSERTIMAGE, 0, reinterpret_cast<LPARAM>(wide.c_str())));
  ASSERT_NE(id, 0);
  WCHAR buffer[260] = {};
  EXPECT_EQ(Send(QDM_GETIMAGEFILENAME, id, reinterpret_cast<LPARAM>(buffer)), 1);
  EXPECT_EQ(std::u16string(buffer), wide) << "the window's own name";
  // Until now the object had no name of its own and the window's path was the answer; a name
  // stored here takes precedence over it.
  EXPECT_EQ(Send(QDM_SETIMAGEFILENAME, id, reinterpret_cast<LPARAM>(u"stored.png")), 1);
  EXPECT_EQ(Send(QDM_GETIMAGEFILENAME, id, reinterpret_cast<LPARAM>(buffer)), 1);
  EXPECT_EQ(std::u16string(buffer), u"stored.png");
}

TEST_F(ImageMessages, WithoutTheImageModuleAnImageIsRefusedWithItsError) {
  setenv("QD_FAKE_IC_REFUSE", "1", 1);
  const LRESULT id = InsertPng(10, 10);
  unsetenv("QD_FAKE_IC_REFUSE");
  EXPECT_EQ(id, 0);
  EXPECT_EQ(TakeError(), Public(QDERR_IMAGE_MODULE_MISSING));
  EXPECT_EQ(Length(), 0);
}

TEST_F(ImageMessages, TheImageWindowReportsItsSizeAtItsZoomDrawsAndEncodes) {
  const auto id = static_cast<uint16_t>(InsertPng(96, 48));
  ASSERT_NE(id, 0);
  HWND image = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, id));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(SendMessageW(image, qd::kImageGetSize, 0, 0), 96 | 48 << 16);
  EXPECT_EQ(SendMessageW(image, qd::kImageGetScale, 0, 0), 0);
  SendMessageW(image, qd::kImageSetZoom, 200, 0);
  // Zoom 200 doubles both sides of the 96 x 48 picture; the width is in the low word and the
  // height in the high word.
  EXPECT_EQ(SendMessageW(image, qd::kImageGetSize, 0, 0), 192 | 96 << 16);
  // The message is sent twice with this record: without a buffer it only reports the bytes needed
  // in buffer_size, and with one it writes the encoded picture there.
  qd::ImagePictureRecord record{};
  record.size = sizeof(record);
  record.minus_one = -1;
  ASSERT_EQ(SendMessageW(image, qd::kImagePicture, 0, reinterpret_cast<LPARAM>(&record)), 1);
  const uint32_t needed = record.buffer_size;
  // A PNG signature alone takes eight bytes, so a real picture needs more. This also keeps the
  // indexed reads below inside the buffer.
  ASSERT_GT(needed, 8u);
  std::vector<uint8_t> encoded(needed);
  record.buffer = encoded.data();
  ASSERT_EQ(SendMessageW(image, qd::kImagePicture, 0, reinterpret_cast<LPARAM>(&record)), 1);
  // A PNG begins with one non-letter byte and then the letters PNG, so the letters start at index
  // 1.
  EXPECT_EQ(encoded[1], 'P');
  EXPECT_EQ(encoded[2], 'N');
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 96, 48);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const RECT target{0, 0, 96, 48};
  EXPECT_EQ(SendMessageW(image, qd::kImageDraw, reinterpret_cast<WPARAM>(memory), reinterpret_cast<LPARAM>(&target)), 1);
  EXPECT_EQ(GetPixel(memory, 10, 10), RGB(0x80, 0x80, 0x80)) << "the picture's colour";
  // The device context gets its own bitmap back first, because a bitmap must not be deleted while
  // it is selected.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

class ImageReplacement : public ObjectsTest {
 protected:
  SIZE SizeOf(uint16_t id) {
    ObjectInsertRequest r{};
    r.version = 3405;
    EXPECT_NE(Send(QDM_GETOBJECTATTRIBUTESEX, id, reinterpret_cast<LPARAM>(&r)), 0);
    return SIZE{r.width, r.height};
  }
  // Id 0 both starts the walk and marks its end, so an empty document counts 0.
  int ObjectCount() {
    int n = 0;
    for (LRESULT id = Send(QDM_GETNEXTOBJECT, 0, 0); id != 0; id = Send(QDM_GETNEXTOBJECT, static_cast<WPARAM>(id), 0)) {
      ++n;
    }
    return n;
  }
};

// The new file is 30 x 10 like the wide image, so the wide image's stored size serves as the
// expected one and no twips need to be worked out. The two sizes have to differ beforehand for the
// comparison to mean anything.
TEST_F(ImageReplacement, TheSelectedImageTakesThePictureOfTheNamedFile) {
  const auto wide = static_cast<uint16_t>(InsertPng(30, 10, "replace_wide.png"));
  const auto square = static_cast<uint16_t>(InsertPng(20, 20, "replace_square.png"));
  ASSERT_NE(wide, 0);
  ASSERT_NE(square, 0);
  const SIZE wanted = SizeOf(wide);
  ASSERT_NE(SizeOf(square).cx, wanted.cx);
  const std::u16string text = RawText();
  SelectObjectById(square);
  // The insertions above may already have logged changes, so only a rise over this count shows
  // that the replacement reported one.
  const int changes = Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED);
  const std::u16string path = Wide(WritePng("replace_new.png", 30, 10));
  EXPECT_EQ(Send(QDM_REPLACEIMAGE, 0, reinterpret_cast<LPARAM>(path.c_str())), 2);
  EXPECT_EQ(SizeOf(square).cx, wanted.cx);
  EXPECT_EQ(SizeOf(square).cy, wanted.cy);
  EXPECT_EQ(ObjectCount(), 2) << "the same object, no new one";
  EXPECT_EQ(RawText(), text);
  Send(WM_NULL, 0, 0);
  EXPECT_GT(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), changes);
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(ImageReplacement, WithoutAFileNameThePictureComesFromTheClipboard) {
  const auto wide = static_cast<uint16_t>(InsertPng(30, 10, "replace_wide.png"));
  const auto square = static_cast<uint16_t>(InsertPng(20, 20, "replace_square.png"));
  ASSERT_NE(square, 0);
  // The clipboard's picture: the wide image's, copied through its window.
  SelectObjectById(wide);
  ASSERT_NE(Send(WM_COPY, 0, 0), 0);
  // The selection decides both steps: the wide image had to be selected for the copy, and the
  // square one has to be selected now to receive the picture.
  SelectObjectById(square);
  EXPECT_EQ(Send(QDM_REPLACEIMAGE, 0, 0), 2);
  EXPECT_EQ(SizeOf(square).cx, SizeOf(wide).cx);
  EXPECT_EQ(SizeOf(square).cy, SizeOf(wide).cy);
  // Empties the clipboard so that the picture does not carry over into later tests.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
}

TEST_F(ImageReplacement, OnlyASelectedImageIsReplacedAndAFailedLoadKeepsIt) {
  const auto image = static_cast<uint16_t>(InsertPng(20, 20, "replace_square.png"));
  const auto frame = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 200, 200, 2000, 1000)));
  ASSERT_NE(image, 0);
  ASSERT_NE(frame, 0);
  const SIZE before = SizeOf(image);
  const std::u16string path = Wide(WritePng("replace_new.png", 30, 10));
  const std::u16string missing = u"/nonexistent/picture.png";
  const struct {
    const char* what;
    uint16_t select;
    const char16_t* name;
    DWORD error;
  } cases[] = {
      {"nothing selected", 0, path.c_str(), 0},
      {"a text frame selected", frame, path.c_str(), 0},
      {"a file that does not load", image, missing.c_str(), Public(QDERR_IMAGE_NO_SOURCE)},
  };
  for (const auto& c : cases) {
    // A 0 leaves the selection untouched, so the case with nothing selected has to stay first in
    // the table.
    if (c.select != 0) SelectObjectById(c.select);
    (void)TakeError();
    // Only the low word has to be 0 for a refusal. A wrong selection sets no error, whereas a file
    // that fails to load does.
    EXPECT_EQ(Send(QDM_REPLACEIMAGE, 0, reinterpret_cast<LPARAM>(c.name)) & 0xFFFF, 0) << c.what;
    EXPECT_EQ(SizeOf(image).cx, before.cx) << c.what;
    EXPECT_EQ(SizeOf(image).cy, before.cy) << c.what;
    EXPECT_EQ(TakeError(), c.error) << c.what;
    EXPECT_EQ(ObjectCount(), 2) << c.what;
  }
}

// The expected codes hold the class in the top four bits, the high byte of the module's low word
// in the next six and the number in the last six. For 0x31002 the low word is 0x1002: class 11
// gives 0xB000, 0x10 shifted left by 6 gives 0x400 and the number is 2, together 0xB402.
TEST(ImageErrors, TheModulesErrorsTranslateIntoClassAreaAndNumber) {
  struct Case {
    uint32_t module_error;
    uint16_t code;
  } cases[] = {
      {0, 0},                          // no error is no error
      {0x30001, 0x4001},               // high word 3: the low word picks the class
      {0x30103, 0x1043},               // 259: class 1
      {0x31002, 0xB402},               // 4098: class 11
      {0x20005, 0x3005},               // any other high word: class 3
      {0x30050, 0x3010},               // a number above 63 keeps to its six bits
  };
  for (const Case& c : cases) EXPECT_EQ(qd::TranslateImageError(c.module_error), c.code) << std::hex << c.module_error;
}

}  // namespace
}  // namespace objects_test
