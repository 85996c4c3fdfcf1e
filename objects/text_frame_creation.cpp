// Creating text frame windows (see text_frame_creation.h).
#include "objects/text_frame_creation.h"

#include <algorithm>
#include <cstring>

#include "core/editor_window.h"
#include "core/instance_access.h"
#include "core/notifications.h"
#include "core/record_initializers.h"
#include "format/style_references.h"
#include "format/style_sheet.h"
#include "io/filter_settings.h"
#include "layout/formatting_device.h"
#include "layout/units.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {

namespace {

constexpr uint32_t kStyleCopied = 0x150036;
constexpr uint32_t kStyleFrameAlways = 9;
constexpr uint32_t kStyleNoLimit = 0x40;
constexpr uint32_t kStyleDeferred = 0xC00000;
constexpr uint32_t kBehaviourCopied = 0xED00B7;
constexpr uint32_t kBehaviourInactiveFrame = 0x20000;
constexpr uint32_t kBehaviour2Copied = 0x500FD;
constexpr uint16_t kStateCopied = 0x7;
constexpr uint32_t kStyleNoDisplay = 0x80;
constexpr uint16_t kViewScrollsHorizontally = 0x8000;
constexpr uint16_t kViewScrollsVertically = 0x4000;
constexpr int kMinimumCreationPixels = 500;
constexpr WPARAM kNewFrameBorder = 15;
// In the order QDM_SETFRAME takes them: left, top, right, bottom.
constexpr int32_t kNewFrameMargins[4] = {114, 57, 114, 57};
constexpr WORD kFrameDataVersion = 1200;
// Marks a colour that the stored frame did not carry; the matching set message is then not sent.
constexpr uint32_t kNotSet = 0x80000000;
constexpr uint32_t kAutomatic = 0x40000000;
constexpr uint16_t kMarginNotSet = 0xFFFF;
constexpr WPARAM kBorderOn = 8;
constexpr WPARAM kBorderOff = 4096;
constexpr LPARAM kDoubleBorder = 0x80000;
constexpr uint16_t kDoubleBorderStyle = 0x40;
// Where the load leaves the frame border's colour and style in the settings record.
constexpr size_t kSettingsBorderColor = 390;
// Byte offset into DocumentSettings, so a change to that record's layout must be matched here and
// in the colour offset above.
constexpr size_t kSettingsBorderStyle = 394;

// Runs on the new frame's locked instance before any stored data is loaded, so that settings
// carried by the data can replace the owner's.
void CopyOwnerSettings(HWND frame, CEditorInstance* c, const CEditorInstance* p) {
  // The three option words are replaced whole: owner bits outside the mask are dropped, and so is
  // whatever the frame had. In state_bits, by contrast, only the masked low three bits come from
  // the owner and the frame keeps the rest.
  c->style_options = (p->style_options & kStyleCopied) | kStyleFrameAlways;
  c->behaviour_options = (p->behaviour_options & kBehaviourCopied) | kBehaviourInactiveFrame;
  c->behaviour_options2 = p->behaviour_options2 & kBehaviour2Copied;
  c->state_bits = static_cast<uint16_t>((c->state_bits & ~kStateCopied) | (p->state_bits & kStateCopied));
  c->font_options = p->font_options;
  c->extra_options = p->extra_options;
  c->caret_width = p->caret_width;
  c->caret_width_in_fields = p->caret_width_in_fields;
  c->background_color = p->background_color;
  c->language_code = p->language_code;
  c->host_mode = p->host_mode;
  c->top_control_window = p->top_control_window;
  // The old atom is released only when the duplicate is a different one; releasing an identical
  // atom would leave the field naming something already given up.
  const uint16_t device = DuplicateDeviceAtom(p->formatting_device, c->formatting_device);
  if (device != c->formatting_device) {
    ReleaseDeviceAtom(c->formatting_device);
    c->formatting_device = device;
  }
  c->check_callback = p->check_callback;
  c->allowed_operations = p->allowed_operations;
  c->dialog_unit = p->dialog_unit;
  c->resolution_override = p->resolution_override;
  c->screen_resolution = p->screen_resolution;
  c->border_color = p->border_color;
  // The frame borrows the owner's sheet; only the owner frees it.
  if (p->style_sheet != nullptr) {
    // The frame's own sheet is freed before its pointer is overwritten, as nothing would refer to
    // it afterwards. The style references are reset once the owner's sheet is in place.
    FreeStyleSheet(frame, c);
    c->style_sheet = p->style_sheet;
    ResetStyleReferences(c);
  }
}

// The room the owner's view gives, in twips at 100 percent; no limit where it scrolls.
SIZE LimitedSize(HWND owner, const CEditorInstance* instance, int32_t width, int32_t height, int dpi_x, int dpi_y) {
  RECT client{};
  GetClientRect(owner, &client);
  const bool unlimited = (instance->style_options & kStyleNoLimit) != 0;
  // Each direction is limited on its own. At 96 dpi a client width of 400 pixels is 6000 twips, so
  // a request of 9000 becomes 6000, unless the view scrolls horizontally or the no-limit style is
  // set.
  if (!unlimited && !(instance->view_mode & kViewScrollsHorizontally)) {
    width = std::min(width, PixelsToTwips(client.right, dpi_x, 100));
  }
  if (!unlimited && !(instance->view_mode & kViewScrollsVertically)) {
    height = std::min(height, PixelsToTwips(client.bottom, dpi_y, 100));
  }
  // A negative request becomes 0 here; the frame's minimum tracking size can still enlarge it
  // later.
  return SIZE{std::max(width, 0), std::max(height, 0)};
}

// The frame's stored document and the frame settings it carries (background, margins, border
// width, colour and style), as a loaded or pasted frame had them.
ErrorCode LoadFrameData(HWND frame, const ObjectInsertRequest& request) {
  // The load wants the start of a global block.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, request.data_length);
  if (block == nullptr) return QDERR_FRAME_DATA;
  void* bytes = GlobalLock(block);
  std::memcpy(bytes, request.data, request.data_length);
  DocumentSettings settings;
  InitFilterSettings(&settings);
  LoadSaveRequest load{};
  load.caller_version = kFrameDataVersion;
  load.file = UINT64_MAX;
  load.memory = reinterpret_cast<ULONGLONG>(bytes);
  load.format = QDFORMAT_NATIVE;
  load.settings = reinterpret_cast<ULONGLONG>(&settings);
  // SendMessageW returns only when the frame has handled the load. That lets the request and
  // settings live on the stack and the block be freed straight afterwards.
  const LRESULT loaded = SendMessageW(frame, QDM_LOAD, 0, reinterpret_cast<LPARAM>(&load));
  GlobalUnlock(block);
  GlobalFree(block);
  // A failed load stops before any frame setting is applied, and the caller destroys the window.
  if (loaded == 0) return QDERR_FRAME_DATA;
  if (settings.page_color != kNotSet) {
    // An automatic colour is signalled by a wParam of 1; for other colours wParam is 0 and lParam
    // carries the value.
    SendMessageW(frame, QDM_SETBACKCOLOR, settings.page_color == kAutomatic, static_cast<LPARAM>(settings.page_color));
  }
  int32_t margins[4];
  for (int i = 0; i < 4; ++i) {
    // Margins fall back one by one: stored values of 0xFFFF, 100, 0xFFFF, 0 become 114, 100, 114,
    // 0. A stored 0 is a real margin.
    margins[i] = settings.page_margins[i] == kMarginNotSet ? kNewFrameMargins[i] : settings.page_margins[i];
  }
  const auto width = static_cast<int16_t>(settings.trailer_value_2);
  // The border style is switched on or off explicitly, with a width of 0 meaning no border, before
  // the width and margins are sent.
  SendMessageW(frame, QDM_SETSTYLEOPTIONS, width != 0 ? kBorderOn : kBorderOff, 0);
  SendMessageW(frame, QDM_SETFRAME, static_cast<WPARAM>(width), reinterpret_cast<LPARAM>(margins));
  uint32_t colour = kNotSet;
  uint16_t style = 0;
  // Colour and style are copied out bytewise, which needs no alignment or matching field type at
  // these offsets.
  const auto* raw = reinterpret_cast<const uint8_t*>(&settings);
  std::memcpy(&colour, raw + kSettingsBorderColor, sizeof(colour));
  std::memcpy(&style, raw + kSettingsBorderStyle, sizeof(style));
  if (colour != kNotSet) SendMessageW(frame, QDM_SETBORDERCOLOR, colour == kAutomatic, static_cast<LPARAM>(colour));
  if (style & kDoubleBorderStyle) SendMessageW(frame, QDM_SETBEHAVIOROPTIONS, 0, kDoubleBorder);
  return kOk;
}

}  // namespace

// Creates the child control, gives it the owner's settings, fills the record, then applies either
// the new-frame look or the stored data, and sizes the window last. Failures after creation
// destroy the window again.
ErrorCode CreateTextFrameWindow(HWND owner, CEditorInstance* instance, const ObjectInsertRequest& request,
                                ObjectRecord* record, int source) {
  HDC dc = GetDC(owner);
  // Without a DC the conversion falls back to 96 dpi, where one pixel is 15 twips.
  const int dpi_x = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  const int dpi_y = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(owner, dc);
  const SIZE twips = LimitedSize(owner, instance, request.width, request.height, dpi_x, dpi_y);
  int cx = TwipsToPixels(twips.cx, dpi_x, 100);
  int cy = TwipsToPixels(twips.cy, dpi_y, 100);
  // The control is created at no less than 500 by 500 pixels, whatever its final size. A 200 by
  // 100 frame starts at 500 by 500 and gets its own size from SetWindowPos at the end.
  const RECT creation{0, 0, std::max(cx, kMinimumCreationPixels), std::max(cy, kMinimumCreationPixels)};
  HWND frame = nullptr;
  const ErrorCode rc = CreateChildControl(owner, instance, kTextFrameObjectId, creation, &frame);
  if (rc != kOk) return rc;
  // Keeps the frame from drawing over sibling windows that lie above it.
  SetWindowLongPtrW(frame, GWL_STYLE, GetWindowLongPtrW(frame, GWL_STYLE) | WS_CLIPSIBLINGS);
  {
    // The lock covers only the copying of settings and is released before the messages below are
    // sent to the frame.
    LockedInstance nested(frame);
    if (!nested) {
      DestroyControlWindow(frame);
      return QDERR_INSERT_FAILED;
    }
    CopyOwnerSettings(frame, nested.get(), instance);
  }
  const uint32_t deferred = instance->style_options & kStyleDeferred;
  // These bits are not part of kStyleCopied, so they reach the frame as a message once the other
  // settings are in place. Host mode 4 leaves them out.
  if (deferred != 0 && instance->host_mode != 4) SendMessageW(frame, QDM_SETSTYLEOPTIONS, deferred, 0);
  record->window = frame;
  record->horizontal_scale = record->vertical_scale = 100;
  // Only the request flags within this mask reach the record.
  record->flags = request.flags & 0x4300;
  record->width = twips.cx;
  record->height = twips.cy;
  // Limited before narrowing to 16 bits: 300 becomes 255, and 65536 also becomes 255 rather than
  // wrapping to 0.
  record->transparency = static_cast<uint16_t>(std::min<uint32_t>(request.transparency, 255));
  // Source 1 ignores stored data. Another source without data leaves the frame with just the
  // settings copied from the owner.
  if (source == 1) {
    SendMessageW(frame, QDM_SETFRAME, kNewFrameBorder, reinterpret_cast<LPARAM>(kNewFrameMargins));
    SendMessageW(frame, QDM_APPLYSTYLE, 1, 0);
  } else if (request.data != nullptr && request.data_length != 0) {
    const ErrorCode loaded = LoadFrameData(frame, request);
    if (loaded != kOk) {
      // The record gives up the handle before the window is destroyed, so the caller is not left
      // with a dead one.
      record->window = nullptr;
      DestroyControlWindow(frame);
      return loaded;
    }
  }
  MINMAXINFO limits{};
  // Asked only after border, margins and content are set, since the frame's answer may depend on
  // them. The zeroed structure means an answer that is not filled in enlarges nothing.
  SendMessageW(frame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  if (limits.ptMinTrackSize.x > cx) {
    cx = limits.ptMinTrackSize.x;
    // The record follows the enlarged window: at 96 dpi a minimum of 40 pixels over a cx of 20
    // stores 600 twips. When no enlargement is needed, the exact twips stay and pick up no
    // rounding.
    record->width = PixelsToTwips(cx, dpi_x, 100);
  }
  if (limits.ptMinTrackSize.y > cy) {
    cy = limits.ptMinTrackSize.y;
    record->height = PixelsToTwips(cy, dpi_y, 100);
  }
  SetWindowPos(frame, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  return kOk;
}

void SetTextFrameFlags(HWND window, uint32_t bits) {
  if (window == nullptr || GetDlgCtrlID(window) != kTextFrameObjectId) return;
  LockedInstance nested(window);
  if (!nested) return;
  // Passing 0 just clears the two bits. The argument is not masked, so other style bits in it are
  // set as well.
  nested->style_options = (nested->style_options & ~(kStyleNotificationsOff | kStyleNoDisplay)) | bits;
}

}  // namespace qd
