// The launcher's rules that hold for every kind.
#include "dialog_test_support.h"
#include "dialogs/open_dialog.h"

namespace dialogtest {
namespace {

// Calls OpenDialog without an editor instance to fix what it answers when no dialog comes up: zero
// for a missing record or a kind that cannot open in the asked mode, and the cancelled code when a
// modal dialog finds no template.
class OpenDialogRules : public DialogTest {};

TEST_F(OpenDialogRules, KindsThatOpenNothingAnswerZero) {
  EXPECT_EQ(qd::OpenDialog(nullptr, qd::QDDLG_COLOR, 0, nullptr), 0) << "no record";
  // The header has to come first, since the launcher gets only an address; the zeroed bytes behind
  // it stand in for the values of whichever kind is asked for.
  struct {
    qd::DialogHeader header;
    uint8_t values[600];
  } record{};
  record.header.owner = parent_;
  const struct {
    int kind;
    int32_t hosted;
  } cases[] = {
      {0, 0}, {2, 0}, {4, 0}, {5, 0}, {7, 1}, {12, 0}, {14, 0}, {20, 1}, {29, 0}, {33, 0}, {39, 0}, {-1, 0},
      {30, 0},  // find and replace: modeless only
      {32, 0},  // symbol: modeless only
      {36, 1},  // document part: modal only
  };
  const UINT windows = QdTestCountWindows();
  for (const auto& c : cases) {
    record.header.hosted = c.hosted;
    EXPECT_EQ(qd::OpenDialog(nullptr, c.kind, 0, &record), 0) << "kind " << c.kind;
  }
  EXPECT_EQ(QdTestCountWindows(), windows) << "and no window was made";
}

TEST_F(OpenDialogRules, AMissingTemplateCancelsAModalDialogAndMakesNoHostedOne) {
  qd::ColorDialogValues values{};
  values.header.owner = parent_;
  values.color = 0x123456;
  values.target = 32;
  qd::SetModuleInstanceForTesting(nullptr);  // no module: no templates anywhere
  EXPECT_EQ(qd::OpenDialog(nullptr, qd::QDDLG_COLOR, 0, &values), qd::kDialogCancelled);
  EXPECT_EQ(values.color, 0x123456u);
  values.header.hosted = 1;
  // A hosted call answers with a window handle, so the failure is 0 here and not the cancelled
  // code.
  EXPECT_EQ(qd::OpenDialog(nullptr, qd::QDDLG_COLOR, 0, &values), 0);
}

}  // namespace
}  // namespace dialogtest
