// Formatting-device values: atom references, device strings, setting a window's device and
// the process default.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/module_state.h"
#include "device_fixture.h"
#include "layout/formatting_device.h"
#include "qd34.h"
#include "qdwin/gdi.h"

namespace {

using layout_test::DeviceTest;

// Checks how a formatting device is named, opened and stored: 1 and 2 stand for themselves, and a
// printer is held as an atom whose references must balance. FindAtomW serves as the probe
// throughout, since it looks a name up without adding a reference. The two setter tests run a
// table of steps against one window or the process default, so each row starts from the device the
// rows above it left.
std::u16string Text(const WCHAR* text) { return std::u16string(text); }

// Deletes references of the name until it is gone; answers how many there were.
int DropAllReferences(const WCHAR* name) {
  int n = 0;
  // The name is looked up again after each delete, so n counts deletes: one reference gives one
  // pass, then FindAtomW answers 0 and n is 1. The limit of 100 ends the loop if the name never
  // goes away.
  for (ATOM atom = FindAtomW(name); atom != 0 && n < 100; atom = FindAtomW(name), ++n) DeleteAtom(atom);
  return n;
}

TEST(DeviceAtoms, DuplicateGivesAFurtherReference) {
  EXPECT_EQ(qd::DuplicateDeviceAtom(1, 2), 1);
  EXPECT_EQ(qd::DuplicateDeviceAtom(2, 1), 2);
  const ATOM atom = AddAtomW(u"Duplicate Test Printer");
  // An atom of 1 or 2 would be handed back as a plain value, and the reference counting below
  // would prove nothing.
  ASSERT_GE(atom, 3);
  EXPECT_EQ(qd::DuplicateDeviceAtom(atom, 2), atom);
  qd::ReleaseDeviceAtom(atom);
  EXPECT_EQ(FindAtomW(u"Duplicate Test Printer"), atom) << "one reference still held";
  qd::ReleaseDeviceAtom(atom);
  EXPECT_EQ(FindAtomW(u"Duplicate Test Printer"), 0);
  EXPECT_EQ(qd::DuplicateDeviceAtom(atom, 2), 2) << "an atom without a name gives the fallback";
  qd::ReleaseDeviceAtom(1);  // values below 3 hold nothing
  qd::ReleaseDeviceAtom(2);
}

TEST(DeviceStrings, ParseSplitsIntoThreeParts) {
  struct Case {
    const WCHAR* device;
    bool with_driver;
    const WCHAR* name;
    const WCHAR* driver;
    const WCHAR* port;
  };
  // Blanks after a comma are dropped, however many, while the blank inside "Office Laser" stays.
  const Case cases[] = {
      {u"Office Laser, winspool,  LPT1:", true, u"Office Laser", u"winspool", u"LPT1:"},
      {u"Office Laser", true, u"Office Laser", u"", u""},
      {u"A,B", true, u"A", u"B", u""},
      {u"A,B,C,D", true, u"A", u"B", u"D"},  // a third comma restarts the port
      {u"A,B,C", false, u"A", u"", u"C"},
      {nullptr, true, u"", u"", u""},
  };
  for (const Case& c : cases) {
    // The leading x makes an empty part visible: the comparison with "" holds only if the parser
    // wrote a terminator there.
    WCHAR name[qd::kDeviceNameCapacity] = {u'x'};
    WCHAR driver[qd::kDeviceNameCapacity] = {u'x'};
    WCHAR port[qd::kDeviceNameCapacity] = {u'x'};
    // With a null driver buffer the second part is skipped, not shifted: "A,B,C" still gives C as
    // the port.
    EXPECT_EQ(qd::ParseDeviceString(c.device, name, c.with_driver ? driver : nullptr, port), 0);
    EXPECT_EQ(Text(name), Text(c.name));
    if (c.with_driver) {
      EXPECT_EQ(Text(driver), Text(c.driver));
    }
    EXPECT_EQ(Text(port), Text(c.port));
  }
}

TEST_F(DeviceTest, CreateDeviceFromStringLeavesTheCallersStringAlone) {
  WCHAR device[] = u"Draft Printer, winspool, LPT2:";
  WCHAR before[sizeof device / sizeof device[0]];
  // The size includes the terminator, so a comma overwritten while splitting and a changed end
  // would both show.
  std::memcpy(before, device, sizeof device);
  HDC ic = qd::CreateDeviceFromString(device, 1);
  ASSERT_NE(ic, nullptr);
  EXPECT_EQ(std::memcmp(before, device, sizeof device), 0);
  DeleteDC(ic);

  // A read-only literal works too; null and empty mean the default printer.
  for (const WCHAR* text : {static_cast<const WCHAR*>(u"Office Laser"), static_cast<const WCHAR*>(nullptr),
                            static_cast<const WCHAR*>(u"")}) {
    HDC dc = qd::CreateDeviceFromString(text, 0);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    DeleteDC(dc);
  }
  EXPECT_EQ(qd::CreateDeviceFromString(u"NoSuchPrinter", 1), nullptr);

  std::u16string long_name(600, u'P');
  EXPECT_EQ(qd::CreateDeviceFromString(reinterpret_cast<const WCHAR*>(long_name.c_str()), 1), nullptr);
}

TEST_F(DeviceTest, SetFormattingDeviceResults) {
  struct Step {
    int64_t kind;
    const WCHAR* name;
    // 2 when the stored device changes, 1 when it stays as it was, 0 when the printer cannot be
    // opened.
    int result;
    qd::ErrorCode error;
    uint16_t device;  // 0: a printer atom
  };
  const Step steps[] = {
      {0, nullptr, 1, qd::kOk, 2},
      {2, nullptr, 1, qd::kOk, 2},
      {1, nullptr, 2, qd::kOk, 1},
      {3, nullptr, 1, qd::kOk, 1},
      {5, u"Draft Printer", 1, qd::kOk, 1},
      {-1, u"Draft Printer", 1, qd::kOk, 1},
      {3, u"NoSuchPrinter", 0, QDERR_PRINTER_UNAVAILABLE, 1},
      {3, u"Draft Printer", 2, qd::kOk, 0},
      {3, u"Draft Printer", 1, qd::kOk, 0},
      {2, nullptr, 2, qd::kOk, 2},
  };
  for (const Step& s : steps) {
    // A start value no row expects shows whether the call writes the error on success too.
    qd::ErrorCode error = 0xFFFF;
    EXPECT_EQ(qd::SetFormattingDevice(instance_, s.kind, s.name, &error), s.result) << "kind " << s.kind;
    EXPECT_EQ(error, s.error) << "kind " << s.kind;
    if (s.device != 0) {
      EXPECT_EQ(instance_->formatting_device, s.device) << "kind " << s.kind;
    } else {
      EXPECT_EQ(instance_->formatting_device, FindAtomW(u"Draft Printer"));
    }
  }
  // Draft Printer was set twice but released once, so the repeated setting must not have kept a
  // second reference.
  EXPECT_EQ(FindAtomW(u"Draft Printer"), 0) << "going back to 2 let the atom go";
}

TEST(DefaultFormattingDevice, AcceptsOnlyKnownKinds) {
  qd::ModuleState& state = qd::GetModuleState();
  const uint16_t saved = state.default_formatting_device;
  struct Step {
    int kind;
    const WCHAR* name;
    int result;
    int expected;  // -1: the atom of the name
  };
  // Refused rows must leave the printer atom in place. Cut to 16 bits, -65535 would read as 1 and
  // 65539 as 3, so both rows fail if the kind is narrowed before it is checked.
  const Step steps[] = {
      {1, nullptr, 1, 1},
      {2, u"ignored", 1, 2},
      {3, u"Default Test Printer", 1, -1},
      {3, nullptr, 0, -1},
      {0, nullptr, 0, -1},
      {-1, nullptr, 0, -1},
      {-65535, nullptr, 0, -1},
      {4, u"Default Test Printer", 0, -1},
      {65539, u"x", 0, -1},
      {1, nullptr, 1, 1},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(QDSetDefaultFormattingDevice(s.kind, s.name), s.result) << "kind " << s.kind;
    const int expected = s.expected == -1 ? FindAtomW(u"Default Test Printer") : s.expected;
    EXPECT_EQ(state.default_formatting_device, expected) << "kind " << s.kind;
    if (s.expected == -1) {
      // Without this, a lost atom and a stored 0 would compare equal.
      EXPECT_NE(expected, 0);
    }
  }
  EXPECT_EQ(FindAtomW(u"Default Test Printer"), 0) << "replacing the default deleted its atom";
  // Written directly, without the setter; the last step left 1, which holds no atom to release.
  state.default_formatting_device = saved;
}

TEST(DefaultFormattingDevice, TheSameNameAgainKeepsOneReference) {
  qd::ModuleState& state = qd::GetModuleState();
  const uint16_t saved = state.default_formatting_device;
  state.default_formatting_device = 2;
  ASSERT_EQ(QDSetDefaultFormattingDevice(3, u"Twice Printer"), 1);
  ASSERT_EQ(QDSetDefaultFormattingDevice(3, u"Twice Printer"), 1);
  // Counting also deletes the reference the default still names, so the saved value has to go back
  // straight after.
  EXPECT_EQ(DropAllReferences(u"Twice Printer"), 1);
  state.default_formatting_device = saved;
}

}  // namespace
