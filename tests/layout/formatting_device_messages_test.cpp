// The formatting-device messages, called on a test window with an instance built here (the
// editor-window road is not needed for what they do).
#include <gtest/gtest.h>

#include <string>

#include "core/message_families.h"
#include "device_fixture.h"
#include "layout/formatting_device.h"
#include "layout/formatting_device_messages.h"
#include "qd34.h"

namespace {

using layout_test::DeviceTest;

// Calls the message handler directly with the fixture's instance. As the tests below show, setting
// a device answers 2 for a change, 1 when the device is already set and 0 for a refusal.
class DeviceMessages : public DeviceTest {
 protected:
  void TearDown() override {
    // The validator is set outside the instance and would stay in force for later tests.
    qd::SetDocumentFontValidator(nullptr);
    // Must come before the base TearDown, which frees the instance holding the atom. Tests that
    // delete the atom themselves put formatting_device back to 2 first, so it is not released
    // twice here.
    qd::ReleaseDeviceAtom(instance_->formatting_device);
    DeviceTest::TearDown();
  }
  LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam) {
    return qd::HandleFormattingDeviceMessage(window_, message, wparam, lparam, instance_);
  }
  LRESULT SetDevice(WPARAM kind, const WCHAR* name) {
    return Send(QDM_SETFORMATTINGDEVICE, kind, reinterpret_cast<LPARAM>(name));
  }
};

int g_validations = 0;
// The count is a global because a plain function pointer cannot capture one; tests reset it before
// use. The result 2 is passed on as the answer to QDM_DEFAULTPRINTERCHANGED.
LRESULT CountingValidator(HWND, qd::CEditorInstance*, LPARAM) {
  ++g_validations;
  return 2;
}
// A validator can refuse in two ways, by throwing an error code or by returning 0. Only the thrown
// one leaves a pending error.
LRESULT ThrowingValidator(HWND, qd::CEditorInstance*, LPARAM) { qd::ThrowError(0x2345); }
LRESULT RefusingValidator(HWND, qd::CEditorInstance*, LPARAM) { return 0; }

// The name is a valid printer, so the refusal comes from the kind alone.
TEST_F(DeviceMessages, KindFourAnswersZeroAndChangesNothing) {
  EXPECT_EQ(SetDevice(4, u"Draft Printer"), 0);
  EXPECT_EQ(instance_->formatting_device, 2);
  EXPECT_EQ(instance_->notifications.count, 0);
  EXPECT_EQ(qd::TakePendingError(), 0u);
}

TEST_F(DeviceMessages, AnUnknownPrinterIsRefused) {
  EXPECT_EQ(SetDevice(3, u"NoSuchPrinter"), 0);
  EXPECT_EQ(qd::TakePendingError(), QDERR_PUBLIC(QDERR_PRINTER_UNAVAILABLE));
  EXPECT_EQ(instance_->formatting_device, 2) << "the old device is kept";
  // FindAtomW adds no reference, so 0 means that the refused name left no atom behind.
  EXPECT_EQ(FindAtomW(u"NoSuchPrinter"), 0);
}

TEST_F(DeviceMessages, ANamedPrinterChangesOnceAndHoldsOneReference) {
  g_validations = 0;
  qd::SetDocumentFontValidator(CountingValidator);
  EXPECT_EQ(SetDevice(3, u"Draft Printer"), 2);
  EXPECT_TRUE(Queued(QDN_CHARFORMATCHANGED));
  EXPECT_EQ(g_validations, 1);
  qd::ClearNotificationQueue(&instance_->notifications);

  // Setting the same printer again must not keep a second reference to its atom, which the
  // DeleteAtom below would reveal.
  EXPECT_EQ(SetDevice(3, u"Draft Printer"), 1);
  EXPECT_FALSE(Queued(QDN_CHARFORMATCHANGED));
  EXPECT_EQ(g_validations, 1) << "no change, no validation";
  const ATOM atom = FindAtomW(u"Draft Printer");
  EXPECT_EQ(instance_->formatting_device, atom);
  // Deleting lowers the atom's count by one, and the name vanishes only at zero. Had the repeated
  // call kept another reference, FindAtomW would still find it.
  DeleteAtom(atom);
  EXPECT_EQ(FindAtomW(u"Draft Printer"), 0) << "exactly one reference was held";
  instance_->formatting_device = 2;
  EXPECT_EQ(qd::TakePendingError(), 0u);
}

TEST_F(DeviceMessages, AChangeTheFontsDoNotSurviveIsUndoneAndReported) {
  struct Case {
    qd::DocumentFontValidator validator;
    uint32_t error;
  };
  const Case cases[] = {
      {ThrowingValidator, QDERR_PUBLIC(0x2345)},
      {RefusingValidator, 0},
  };
  for (const Case& c : cases) {
    // From a named printer to another: the first one's atom must come back intact.
    qd::SetDocumentFontValidator(nullptr);
    // No validator is installed for this step, so the change goes through and gives the refusals
    // below a named printer to return to.
    ASSERT_EQ(SetDevice(3, u"Draft Printer"), 2);
    const ATOM draft = instance_->formatting_device;
    qd::ClearNotificationQueue(&instance_->notifications);

    qd::SetDocumentFontValidator(c.validator);
    EXPECT_EQ(SetDevice(3, u"Office Laser"), 0) << "failure, not 2";
    EXPECT_EQ(qd::TakePendingError(), c.error);
    EXPECT_EQ(instance_->formatting_device, draft);
    EXPECT_FALSE(Queued(QDN_CHARFORMATCHANGED));
    EXPECT_EQ(FindAtomW(u"Office Laser"), 0) << "the refused device holds nothing";
    EXPECT_EQ(SetDevice(1, nullptr), 0) << "to the display fails the same way";
    qd::TakePendingError();
    EXPECT_EQ(instance_->formatting_device, draft);
    // Drops the reference the instance holds. A refusal that had added one without giving it back
    // would keep the name findable.
    DeleteAtom(draft);
    EXPECT_EQ(FindAtomW(u"Draft Printer"), 0) << "one reference left after both refusals";
    instance_->formatting_device = 2;
  }
}

TEST_F(DeviceMessages, GetReportsKindAndName) {
  WCHAR buffer[64] = {};
  // Devices 1 and 2 can be stored directly because they are not atoms: string atoms start at
  // 0xC000, so a named printer never collides with them.
  instance_->formatting_device = 1;
  EXPECT_EQ(Send(QDM_GETFORMATTINGDEVICE, 64, reinterpret_cast<LPARAM>(buffer)), 1);

  instance_->formatting_device = 2;
  EXPECT_EQ(Send(QDM_GETFORMATTINGDEVICE, 64, reinterpret_cast<LPARAM>(buffer)), 2);
  EXPECT_EQ(std::u16string(buffer), u"Office Laser,winspool,LPT1:");
  // Without a buffer the kind is still reported for the default printer, unlike for a named one
  // below.
  EXPECT_EQ(Send(QDM_GETFORMATTINGDEVICE, 0, 0), 2);

  ASSERT_EQ(SetDevice(3, u"Draft Printer"), 2);
  EXPECT_EQ(Send(QDM_GETFORMATTINGDEVICE, 0, 0), 0) << "a named printer needs a buffer";
  EXPECT_EQ(Send(QDM_GETFORMATTINGDEVICE, 64, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_EQ(std::u16string(buffer), u"Draft Printer");
  WCHAR small[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
  // Six characters of room hold five of the name and the terminator.
  EXPECT_EQ(Send(QDM_GETFORMATTINGDEVICE, 6, reinterpret_cast<LPARAM>(small)), 3);
  EXPECT_EQ(std::u16string(small), u"Draft") << "cut to the buffer, terminated";
}

TEST_F(DeviceMessages, DefaultPrinterChangedRebuildsTheCacheForDevice2Only) {
  g_validations = 0;
  qd::SetDocumentFontValidator(CountingValidator);
  HDC first = qd::AcquireFormattingIC(2);
  // Releasing the context does not empty the cache: its device is still 2 afterwards, which is the
  // state the message has to deal with.
  ASSERT_TRUE(qd::ReleaseFormattingIC(first));
  ASSERT_EQ(qd::GetFormattingICCacheState().device, 2);

  instance_->formatting_device = 1;
  EXPECT_EQ(Send(QDM_DEFAULTPRINTERCHANGED, 0, 0), 0);
  EXPECT_EQ(qd::GetFormattingICCacheState().device, 2) << "a display window changes nothing";
  EXPECT_EQ(g_validations, 0);

  instance_->formatting_device = 2;
  // Replaces the default printer behind the cache's back; the cached context still belongs to the
  // old one until the message arrives.
  QdTestLoadProfileText(u"[windows]\ndevice=Draft Printer,winspool,LPT2:\n");
  EXPECT_EQ(Send(QDM_DEFAULTPRINTERCHANGED, 0, 0), 2) << "the validator's answer";
  EXPECT_EQ(g_validations, 1);
  // The message only empties the cache. The context for the new printer is made by the next
  // AcquireFormattingIC.
  EXPECT_EQ(qd::GetFormattingICCacheState().device, 0);
  HDC second = qd::AcquireFormattingIC(2);
  EXPECT_EQ(qd::GetFormattingICCacheState().device, 2);
  EXPECT_EQ(qd::GetFormattingICCacheState().context, second);
  WCHAR name[64] = {};
  EXPECT_EQ(Send(QDM_GETFORMATTINGDEVICE, 64, reinterpret_cast<LPARAM>(name)), 2);
  EXPECT_EQ(std::u16string(name), u"Draft Printer,winspool,LPT2:");
  qd::ReleaseFormattingIC(second);
}

}  // namespace
