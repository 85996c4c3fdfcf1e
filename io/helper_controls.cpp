/*
 * Both kinds of helper are built by one routine and told apart later only by their control id,
 * which decides how a load treats their size. A load checks the id, then the image, and only then
 * touches the control: it sets the wanted width, loads, reads the extents, puts the sizing back
 * and empties the control. The extents must be read before the last two steps, while the text
 * still stands at that width.
 */
#include "io/helper_controls.h"

#include <cstring>

#include "core/document_reset.h"
#include "core/editor_instance.h"
#include "io/document_load.h"
#include "io/native_checker.h"
#include "layout/document_extent.h"
#include "layout/twips_mapping.h"
#include "qd34.h"
#include "qdwin/windows.h"

extern "C" HWND CreateWrenfoldW(HWND parent, UINT id, const RECT* rect, const void* source_or_font);

namespace qd {
namespace {

constexpr int kHelperHeight = 32000;
constexpr int kMeasuringTwips = 3200000;  // 32000 twips at zoom 100, times 100
constexpr uint16_t kHelperCallerVersion = 3405;
constexpr uint32_t kFilterAutoSize = 11;

int HorizontalDpi(HWND window, const CEditorInstance* instance) {
  HDC dc = GetDC(window);
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  if (dc != nullptr) ReleaseDC(window, dc);
  // A dpi of zero or less becomes 96, so that no width worked out from it collapses to nothing.
  return dpi > 0 ? dpi : 96;
}

HWND CreateHelper(HWND parent, UINT id, const RECT& rect, uint32_t style_options) {
  HWND helper = CreateWrenfoldW(parent, id, &rect, parent);
  if (helper == nullptr) return nullptr;
  SendMessageW(helper, QDM_ENABLEUNDO, 0, 0);
  SendMessageW(helper, QDM_SETVIEWMODE, 0, 0x800);
  // Only the filter helper sizes itself; the measuring helper keeps a fixed width, which
  // LoadHelperControl has to put back by hand.
  if (id == kFilterHelperId) {
    int32_t no_limits[4] = {};
    SendMessageW(helper, QDM_SETAUTOSIZE, kFilterAutoSize, reinterpret_cast<LPARAM>(no_limits));
  }
  SendMessageW(helper, QDM_SETSTYLEOPTIONS, style_options, 0);
  SendMessageW(helper, QDM_SETBEHAVIOROPTIONS, 0x40012, 0);
  SendMessageW(helper, QDM_SUPPRESSNOTIFICATIONS, 1, 0);
  return helper;
}

int MeasuringWidth(int dpi) {
  // At 96 dpi this is 96 * 3200000 / 144000 = 2133 pixels. The product is formed in 64 bits
  // because it passes the 32-bit range from 672 dpi on.
  const int width = static_cast<int>(static_cast<int64_t>(dpi) * kMeasuringTwips / 144000);
  return width < kHelperHeight ? width : kHelperHeight;
}

// Bits 16-21 the error's number, 24-29 its area; the class is dropped.
LRESULT PackHelperResult(ErrorCode error) {
  // Success is 1, a bit that no packed error can set. Error 44416 is 0xAD80: its low six bits are
  // 0 and the next six 0x36, so the answer is 0x36000000.
  if (error == kOk) return 1;
  return static_cast<LRESULT>((static_cast<uint32_t>(error & 0x3F) << 16) |
                              (static_cast<uint32_t>((error >> 6) & 0x3F) << 24));
}

}  // namespace

HWND CreateFilterHelperControl(HWND parent) {
  return CreateHelper(parent, kFilterHelperId, RECT{-200, -32000, -100, -100}, 0x11001);
}

HWND CreateMeasuringControl(HWND window, const CEditorInstance* instance) {
  const int width = static_cast<int>(static_cast<int64_t>(HorizontalDpi(window, instance)) * kMeasuringTwips / 144000);
  return CreateHelper(window, kMeasuringHelperId, RECT{-width, -32000, 0, 0}, 0x1001);
}

LRESULT LoadHelperControl(HWND window, CEditorInstance* instance, HGLOBAL image, uint8_t* size_record,
                          ErrorCode* error) {
  *error = kOk;
  const auto id = static_cast<UINT>(GetDlgCtrlID(window));
  if (id != kMeasuringHelperId && id != kFilterHelperId) {
    *error = kErrorNotHelperControl;
    return PackHelperResult(*error);
  }
  uint64_t checked = 0;
  uint16_t version = 0;
  *error = CheckNativeData(image, &checked, &version);
  if (*error != kOk) return PackHelperResult(*error);
  int32_t width = 0;
  // The width is the 32-bit value at byte 8 of the record, so a record that is passed must hold at
  // least 16 bytes; the results go back to bytes 8 and 12.
  if (size_record != nullptr) std::memcpy(&width, size_record + 8, sizeof(width));
  const int dpi = HorizontalDpi(window, instance);
  const bool resize = width >= 1;
  const UINT redraw = IsWindowVisible(window) ? 0 : SWP_NOREDRAW;
  if (resize) {
    // Automatic sizing is switched off while a width is imposed, and back on after the measuring.
    if (id == kFilterHelperId) {
      int32_t no_limits[4] = {};
      SendMessageW(window, QDM_SETAUTOSIZE, 0, reinterpret_cast<LPARAM>(no_limits));
    }
    // The width comes in twips: 14400 at 96 dpi gives 14400 * 9600 / 144000 = 960 pixels.
    SetWindowPos(window, nullptr, 0, 0, MulDiv(width, dpi * 100, 144000), kHelperHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | redraw);
  }
  LoadSaveRequest request{};
  request.caller_version = kHelperCallerVersion;
  request.file = UINT64_MAX;
  request.format = QDFORMAT_NATIVE;
  void* locked = GlobalLock(image);
  request.memory = reinterpret_cast<ULONGLONG>(locked);
  *error = locked != nullptr ? LoadDocumentByFormat(window, instance, &request, QDFORMAT_NATIVE) : kErrorNotHelperControl;
  if (locked != nullptr) GlobalUnlock(image);
  // After a failed load the record keeps the host's values.
  if (*error == kOk && size_record != nullptr) {
    const int32_t widest = GetDocumentExtent(instance, '+');
    const int32_t height = GetDocumentExtent(instance, '&');
    std::memcpy(size_record + 8, &widest, sizeof(widest));
    std::memcpy(size_record + 12, &height, sizeof(height));
  }
  if (resize) {
    if (id == kFilterHelperId) {
      int32_t no_limits[4] = {};
      SendMessageW(window, QDM_SETAUTOSIZE, kFilterAutoSize, reinterpret_cast<LPARAM>(no_limits));
    } else {
      SetWindowPos(window, nullptr, 0, 0, MeasuringWidth(dpi), kHelperHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | redraw);
    }
  }
  (void)ResetDocument(window, instance);
  // The reset and this call also follow a failed load, so the helper does not carry a half-read
  // document into its next use.
  SendMessageW(window, QDM_SETFONTNAME, 10, 0);
  return PackHelperResult(*error);
}

}  // namespace qd
