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
  ASSERT_EQ(GetModuleHandleW(u"qd34_ic.dll"), nullptr);
  auto* joined = reinterpret_cast<WCHAR*>(Send(QDM_GETIMAGEFILTERS, 2));
  ASSERT_NE(joined, nullptr);
  const std::u16string text(joined);
  EXPECT_EQ(std::count(text.begin(), text.end(), u'|'), 1) << "two filters, one bar";
  EXPECT_EQ(joined[text.size() + 1], 0) << "the string still ends with two zeros";
  GlobalFree(joined);
  auto* split = reinterpret_cast<WCHAR*>(Send(QDM_GETIMAGEFILTERS, 0));
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(std::u16string(split).find(u'|'), std::u16string::npos);
  GlobalFree(split);
  EXPECT_EQ(Send(QDM_GETIMAGEFILTERS, 7), 0);
  EXPECT_EQ(GetModuleHandleW(u"qd34_ic.dll"), nullptr) << "no image: the module went again";
}

TEST_F(ImageMessages, ASignatureFieldWithoutDataShowsThePlaceholder) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_SIGNATURE, Request(0, 0, 0, 2000, 600)));
  ASSERT_NE(id, 0);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, id), QDOBJ_SIGNATURE);
  const RECT r = StoredRect(id);
  EXPECT_EQ(r.right - r.left, 2000);
}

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
  EXPECT_EQ(SendMessageW(image, qd::kImageGetSize, 0, 0), 192 | 96 << 16);
  qd::ImagePictureRecord record{};
  record.size = sizeof(record);
  record.minus_one = -1;
  ASSERT_EQ(SendMessageW(image, qd::kImagePicture, 0, reinterpret_cast<LPARAM>(&record)), 1);
  const uint32_t needed = record.buffer_size;
  ASSERT_GT(needed, 8u);
  std::vector<uint8_t> encoded(needed);
  record.buffer = encoded.data();
  ASSERT_EQ(SendMessageW(image, qd::kImagePicture, 0, reinterpret_cast<LPARAM>(&record)), 1);
  EXPECT_EQ(encoded[1], 'P');
  EXPECT_EQ(encoded[2], 'N');
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 96, 48);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const RECT target{0, 0, 96, 48};
  EXPECT_EQ(SendMessageW(image, qd::kImageDraw, reinterpret_cast<WPARAM>(memory), reinterpret_cast<LPARAM>(&target)), 1);
  EXPECT_EQ(GetPixel(memory, 10, 10), RGB(0x80, 0x80, 0x80)) << "the picture's colour";
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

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
