// Creating text frame windows (see text_frame_creation.h).
#include "objects/text_frame_creation.h"

#include <algorithm>

#include "core/editor_window.h"
#include "core/instance_access.h"
#include "core/notifications.h"
#include "format/style_references.h"
#include "format/style_sheet.h"
#include "layout/formatting_device.h"
#include "layout/units.h"
#include "qd34.h"
#include "qdwin/gdi.h"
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
constexpr int32_t kNewFrameMargins[4] = {114, 57, 114, 57};

void CopyOwnerSettings(HWND frame, CEditorInstance* c, const CEditorInstance* p) {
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
  if (!unlimited && !(instance->view_mode & kViewScrollsHorizontally)) {
    width = std::min(width, PixelsToTwips(client.right, dpi_x, 100));
  }
  if (!unlimited && !(instance->view_mode & kViewScrollsVertically)) {
    height = std::min(height, PixelsToTwips(client.bottom, dpi_y, 100));
  }
  return SIZE{std::max(width, 0), std::max(height, 0)};
}

}  // namespace

ErrorCode CreateTextFrameWindow(HWND owner, CEditorInstance* instance, const ObjectInsertRequest& request,
                                ObjectRecord* record, int source) {
  HDC dc = GetDC(owner);
  const int dpi_x = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  const int dpi_y = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(owner, dc);
  const SIZE twips = LimitedSize(owner, instance, request.width, request.height, dpi_x, dpi_y);
  int cx = TwipsToPixels(twips.cx, dpi_x, 100);
  int cy = TwipsToPixels(twips.cy, dpi_y, 100);
  const RECT creation{0, 0, std::max(cx, kMinimumCreationPixels), std::max(cy, kMinimumCreationPixels)};
  HWND frame = nullptr;
  const ErrorCode rc = CreateChildControl(owner, instance, kTextFrameObjectId, creation, &frame);
  if (rc != kOk) return rc;
  SetWindowLongPtrW(frame, GWL_STYLE, GetWindowLongPtrW(frame, GWL_STYLE) | WS_CLIPSIBLINGS);
  {
    LockedInstance nested(frame);
    if (!nested) {
      DestroyControlWindow(frame);
      return QDERR_INSERT_FAILED;
    }
    CopyOwnerSettings(frame, nested.get(), instance);
  }
  const uint32_t deferred = instance->style_options & kStyleDeferred;
  if (deferred != 0 && instance->host_mode != 4) SendMessageW(frame, QDM_SETSTYLEOPTIONS, deferred, 0);
  record->window = frame;
  record->horizontal_scale = record->vertical_scale = 100;
  record->flags = request.flags & 0x4300;
  record->width = twips.cx;
  record->height = twips.cy;
  record->transparency = static_cast<uint16_t>(std::min<uint32_t>(request.transparency, 255));
  if (source == 1) {
    SendMessageW(frame, QDM_SETFRAME, kNewFrameBorder, reinterpret_cast<LPARAM>(kNewFrameMargins));
    SendMessageW(frame, QDM_APPLYSTYLE, 1, 0);
  }
  MINMAXINFO limits{};
  SendMessageW(frame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  if (limits.ptMinTrackSize.x > cx) {
    cx = limits.ptMinTrackSize.x;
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
  nested->style_options = (nested->style_options & ~(kStyleNotificationsOff | kStyleNoDisplay)) | bits;
}

}  // namespace qd
