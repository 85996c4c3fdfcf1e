// The OLE object module bridge with its stand-in, and the system class of host-drawn objects.
#include <gtest/gtest.h>

#include <cstdlib>

#include "objects_fixture.h"

namespace objects_test {
namespace {

using OleModule = ObjectsTest;

// The refusing mode has to come first: once the insert in mode 0 has loaded the module, its
// absence could no longer be checked.
TEST_F(OleModule, OnlyHostModesZeroAndTwoOfferOleObjects) {
  Send(QDM_SETHOSTMODE, 1);
  // The refusal is silent: the insert answers 0 and no error is left behind.
  EXPECT_EQ(Insert(QDOBJ_OLE, Request(0, 0, 0, 500, 500)), 0);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(GetModuleHandleW(u"qd34_obj.dll"), nullptr) << "the module is not even loaded";
  Send(QDM_SETHOSTMODE, 0);
  EXPECT_EQ(Insert(QDOBJ_OLE, Request(0, 0, 0, 500, 500)), 1) << "the module's answer";
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_NE(GetWindowLongPtrW(editor_, 8), 0) << "the module's procedure stands in front of the editor";
}

TEST_F(OleModule, AWrongVersionIsRefusedAndLeavesNothingBehind) {
  setenv("QD_FAKE_OLE_VERSION", "148", 1);
  EXPECT_EQ(Insert(QDOBJ_OLE, Request(0, 0, 0, 500, 500)), 0);
  // Unset before the checks, so the setting covers just the one insert and cannot reach later
  // tests.
  unsetenv("QD_FAKE_OLE_VERSION");
  EXPECT_EQ(TakeError(), Public(QDERR_OLE_MODULE_VERSION));
  EXPECT_EQ(GetWindowLongPtrW(editor_, 8), 0);
  EXPECT_EQ(GetModuleHandleW(u"qd34_obj.dll"), nullptr);
}

TEST_F(OleModule, AMissingModuleIsReportedOnlyWhereOleObjectsAreOffered) {
  setenv("QD_FAKE_OLE_REFUSE", "1", 1);
  EXPECT_EQ(Insert(QDOBJ_OLE, Request(0, 0, 0, 500, 500)), 0);
  EXPECT_EQ(TakeError(), Public(QDERR_OLE_MODULE_MISSING));
  // The variable stays set for both inserts, so the host mode alone decides whether an error is
  // reported.
  Send(QDM_SETHOSTMODE, 3);
  EXPECT_EQ(Insert(QDOBJ_OLE, Request(0, 0, 0, 500, 500)), 0);
  EXPECT_EQ(TakeError(), 0u);
  unsetenv("QD_FAKE_OLE_REFUSE");
}

TEST_F(OleModule, AWindowWithoutOleObjectsNeverLoadsTheModule) {
  HWND other = Create(nullptr, RECT{10, 320, 410, 500}, 8);
  ASSERT_NE(other, nullptr);
  DestroyWindow(other);
  // GetModuleHandleW answers for the whole process, so this also needs earlier tests to have let
  // go of the module.
  EXPECT_EQ(GetModuleHandleW(u"qd34_obj.dll"), nullptr);
}

TEST(StaticClass, ShowsItsTextAndLetsTheMouseThrough) {
  HWND window = CreateWindowExW(0, u"static", u"label", WS_POPUP, 0, 0, 80, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr) << "the class name compares without case";
  WCHAR text[16] = {};
  // The length returned leaves out the terminating null.
  EXPECT_EQ(GetWindowTextW(window, text, 16), 5);
  EXPECT_EQ(std::u16string(text), u"label");
  // With this answer the system offers the mouse message to the windows of the same thread lying
  // underneath.
  EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTTRANSPARENT);
  DestroyWindow(window);
}

}  // namespace
}  // namespace objects_test
