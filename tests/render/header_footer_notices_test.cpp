// What a header window tells its owner reaches the host as the owner's own notice, with the
// header's section and kind as its parameter.
#include <gtest/gtest.h>

#include "qd34.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

class HeaderFooterNotices : public OneEditorTest {};

TEST_F(HeaderFooterNotices, TypingInAHeaderTellsTheHostOfItsChange) {
  ASSERT_NE(0, Send(QDM_SETVIEWMODE, 0x0103, 0));
  ASSERT_EQ(2, Send(QDM_ADDHEADERFOOTER, 0, 0x1));
  auto* header = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x1, 0));
  ASSERT_NE(nullptr, header);
  Log() = HostLog{};
  (void)SendMessageW(header, WM_CHAR, u'h', 1);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  int seen = 0;
  for (const HostEvent& e : Log().events) {
    if (e.message != WM_NOTIFY || e.code != QDN_CONTENTCHANGED || e.record.parameter == 0) continue;
    ++seen;
    EXPECT_EQ((1 << 16) | 0x1, e.record.parameter) << "section 1, the header";
    EXPECT_EQ(0u, e.record.value);
  }
  EXPECT_GE(seen, 1);
}

}  // namespace
}  // namespace qdtest
