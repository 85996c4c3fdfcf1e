// The page-layout pair, the printer DC pair, the refusals of QDM_DRAWTODC and the printer
// settings a failing print dialog must leave alone, all through the window's messages.
#include <gtest/gtest.h>

#include <string>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "layout/editor_window_fixture.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "printing_fixture.h"
#include "render_test_support.h"

namespace {

class PrintMessages : public rendertest::PrintingWindowTest {
 protected:
  void ManyLines() {
    std::u16string text;
    for (int i = 0; i < 80; ++i) text += u"A line of text\n";
    SetText(text.c_str());
  }
  template <typename T>
  T Read(T qd::CEditorInstance::*field) {
    T value{};
    WithInstance([&](qd::CEditorInstance* instance) { value = instance->*field; });
    return value;
  }
  template <typename T>
  void Write(T qd::CEditorInstance::*field, T value) {
    WithInstance([&](qd::CEditorInstance* instance) { instance->*field = value; });
  }
};

// A state of 16 bytes stores the scroll positions and gets them back; one of 8 bytes or less
// leaves them out. Both keep the view mode and the two style bits.
TEST_F(PrintMessages, PageLayoutStateSavesWhatItsSizeHolds) {
  struct Case {
    WORD size;
    bool stores_scroll;
  };
  const Case cases[] = {{16, true}, {8, false}, {6, false}};
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0400, nullptr), 1);
  ManyLines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Write(&qd::CEditorInstance::scroll_y, int32_t{600});
    const uint32_t style = Read(&qd::CEditorInstance::style_options);
    QDPAGELAYOUTSTATE state{};
    state.size = c.size;
    state.scroll_x = state.scroll_y = -7;
    ASSERT_EQ(Send(QDM_BEGINPAGELAYOUT, 0, &state), 1);
    // The record is packed: its fields are copied before they are compared.
    const WORD view_mode = state.view_mode;
    const DWORD style_bits = state.style_bits;
    const INT scroll_x = state.scroll_x, scroll_y = state.scroll_y;
    EXPECT_EQ(view_mode, 0x0400);
    EXPECT_EQ(style_bits, style & 0x80000080u);
    EXPECT_EQ(scroll_y, c.stores_scroll ? 600 : -7);
    EXPECT_EQ(scroll_x, c.stores_scroll ? 0 : -7);
    EXPECT_EQ(Send(QDM_GETVIEWMODE, 0, nullptr) & 0x0F00, 0x0100);
    EXPECT_EQ(Read(&qd::CEditorInstance::style_options) & 0x80000080u, 0x80000080u);
    Write(&qd::CEditorInstance::scroll_y, int32_t{1234});
    ASSERT_EQ(Send(QDM_ENDPAGELAYOUT, 0, &state), 1);
    EXPECT_EQ(Send(QDM_GETVIEWMODE, 0, nullptr) & 0x0F00, 0x0400);
    EXPECT_EQ(Read(&qd::CEditorInstance::style_options), style);
    if (c.stores_scroll) {
      EXPECT_EQ(Read(&qd::CEditorInstance::scroll_y), 600);
    }
  }
  EXPECT_EQ(qd::TakePendingError(), 0u);
}

// A window already in page view is left alone: its scroll position survives a page query.
TEST_F(PrintMessages, PageViewKeepsItsScrollAcrossPageCount) {
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, nullptr), 1);
  ManyLines();
  Write(&qd::CEditorInstance::scroll_y, int32_t{480});
  EXPECT_GE(Send(QDM_GETPAGECOUNT, 0, nullptr), 1);
  EXPECT_EQ(Read(&qd::CEditorInstance::scroll_y), 480);
  EXPECT_EQ(Send(QDM_GETVIEWMODE, 0, nullptr) & 0x0F00, 0x0100);
}

TEST_F(PrintMessages, DrawToDcRefusesTwoViewModeCombinations) {
  SetText(u"Alpha");
  rendertest::Canvas canvas(200, 100);
  QDDRAWREQUEST request{};
  request.target = RECT{0, 0, 50, 20};
  const uint16_t mode = Read(&qd::CEditorInstance::view_mode);
  for (uint16_t extra : {uint16_t{0x4002}, uint16_t{0x8001}}) {
    SCOPED_TRACE(extra);
    Write(&qd::CEditorInstance::view_mode, static_cast<uint16_t>(mode | extra));
    EXPECT_EQ(Send(QDM_DRAWTODC, reinterpret_cast<WPARAM>(canvas.dc()), &request), 0);
    EXPECT_EQ(qd::TakePendingError(), QDERR_PUBLIC(QDERR_DRAWTODC_VIEW_MODE));
  }
  Write(&qd::CEditorInstance::view_mode, mode);
  EXPECT_EQ(Send(QDM_DRAWTODC, reinterpret_cast<WPARAM>(canvas.dc()), &request) >> 16, 1);
  EXPECT_EQ(qd::TakePendingError(), 0u);
}

// The display has no printer DC; the default printer has one, which the pair deletes again.
TEST_F(PrintMessages, PrinterDcFollowsTheFormattingDevice) {
  struct Case {
    uint16_t device;
    bool has_dc;
  };
  const Case cases[] = {{1, false}, {2, true}};
  const uint16_t device = Read(&qd::CEditorInstance::formatting_device);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Write(&qd::CEditorInstance::formatting_device, c.device);
    auto* dc = reinterpret_cast<HDC>(Send(QDM_GETPRINTERDC, 0, nullptr));
    EXPECT_EQ(dc != nullptr, c.has_dc);
    EXPECT_EQ(Send(QDM_DELETEPRINTERDC, reinterpret_cast<WPARAM>(dc), nullptr), 0);
  }
  Write(&qd::CEditorInstance::formatting_device, device);
}

// A dialog that fails (here: its printer cannot be opened) must not take away the settings
// the last dialog left in the window; the window frees them once, when it is destroyed.
TEST_F(PrintMessages, FailingDialogKeepsTheSavedPrinterSettings) {
  SetText(u"Alpha");
  QDPRINTREQUEST request{};
  request.document_name = u"printing-messages-test";
  request.show_dialog = 1;
  request.zoom = 100;
  QDPRINTDIALOGANSWER answer{};
  answer.action = 1;
  answer.copies = 1;
  QDSetPrintDialogAnswer(&answer);
  ASSERT_EQ(Send(QDM_PRINT, 0, &request), 1);
  const HGLOBAL saved = Read(&qd::CEditorInstance::printer_devmode);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(GlobalSize(saved), SIZE_T{220});

  answer.device = u"No Such Printer,none,none";
  QDSetPrintDialogAnswer(&answer);
  request.keep_settings = 1;
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 0);
  EXPECT_EQ(qd::TakePendingError(), QDERR_PUBLIC(QDERR_PRINT_DIALOG));
  EXPECT_EQ(Read(&qd::CEditorInstance::printer_devmode), saved);
  EXPECT_EQ(GlobalSize(saved), SIZE_T{220}) << "the saved DEVMODE was freed";

  // The kept settings still print.
  QDSetPrintDialogAnswer(nullptr);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
  EXPECT_EQ(qd::TakePendingError(), 0u);
}

}  // namespace
