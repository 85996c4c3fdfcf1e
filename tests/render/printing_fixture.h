// An editor window for the printing tests: no pending error, the spool log and the scripted
// print dialog answer reset around each test, messages sent with a pointer lParam.
#pragma once

#include "core/errors.h"
#include "layout/editor_window_fixture.h"
#include "qd34.h"
#include "qdwin/test_gdi.h"

namespace rendertest {

class PrintingWindowTest : public layout_test::EditorWindowTest {
 protected:
  void SetUp() override {
    EditorWindowTest::SetUp();
    QdTestResetSpoolLog();
    (void)qd::TakePendingError();
  }
  void TearDown() override {
    QDSetPrintDialogAnswer(nullptr);
    EditorWindowTest::TearDown();
  }
  LRESULT Send(UINT message, WPARAM wparam, const void* lparam) {
    return SendMessageW(window_, message, wparam, reinterpret_cast<LPARAM>(lparam));
  }
};

}  // namespace rendertest
