// HandleTextFrameMessage: the host reads and sets a frame's colours, border and margins
// through its owner, names the frame that formatting goes to, and moves the focus into a
// frame or out of it.
#include "core/hosted_mode.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "layout/scrolling.h"
#include "objects/object_lifetime.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "objects/selected_object.h"
#include "objects/text_frame_focus.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace qd {

namespace {

constexpr uint32_t kOwnerBackground = 0x50000000;
constexpr uint32_t kAutomaticColour = 0x40000000;
constexpr WPARAM kStyleBorderOn = 8;
constexpr WPARAM kStyleBorderOff = 4096;
constexpr uint32_t kBehaviour2DoubleBorder = 0x80000;
constexpr LPARAM kDoubleBorderOff = 0x20000000;
constexpr LPARAM kOptionDoubleBorder = 0x40;

// Id 0, an unknown id, another kind of object and one that is no longer live all give null, which
// the callers answer with 0.
HWND FrameWindow(uint16_t id) {
  ObjectRecord r{};
  if (id == 0 || GetObjectEntry(id, &r) == 0 || GetObjectKind(r) != kKindTextFrame || !IsLive(r)) return nullptr;
  return r.window;
}

// Only the low word of wParam counts; when it is 0, the selected object stands in. That object
// need not be a text frame, so the result still goes through FrameWindow.
uint16_t FrameId(const CEditorInstance* instance, WPARAM wparam) {
  const auto id = static_cast<uint16_t>(wparam & 0xFFFF);
  if (id != 0) return id;
  return instance->selected_object_window ? GetObjectIdFromWindow(instance->selected_object_window) : 0;
}

// A set message that changed the frame tells the host.
LRESULT Changed(HWND window, CEditorInstance* instance, uint16_t id, HWND frame, LRESULT answer) {
  // An answer of 2 means the frame changed. Other answers pass through unaltered, without a notice
  // to the host.
  if (answer == 2) {
    QueueNotification(instance, QDN_TEXTFRAMECHANGED, id, 1);
    GiveObjectRepaintNotice(window, instance, frame);
  }
  return answer;
}

LRESULT SetCurrentTextFrame(HWND window, CEditorInstance* instance, LPARAM lparam) {
  if (lparam == 0) {
    instance->current_text_frame = nullptr;
    return 1;
  }
  // Tested on the full value before the cast to a low word, which would turn -1 into id 65535.
  // Here the editor itself becomes the current target.
  if (lparam == -1) {
    instance->current_text_frame = window;
    return 1;
  }
  const HWND frame = FrameWindow(static_cast<uint16_t>(lparam & 0xFFFF));
  // Only a frame whose direct parent is this window can be named; otherwise the previous choice
  // stays.
  if (frame == nullptr || GetParent(frame) != window) return 0;
  instance->current_text_frame = frame;
  return 1;
}

LRESULT ActivateTextFrame(HWND window, CEditorInstance* instance, LPARAM lparam) {
  if (lparam == 0) {
    // The focus returns to the editor only if a frame was active, but the answer is 1 either way.
    if (LeaveTextFrame(window, instance)) SetControlFocus(window, instance);
    return 1;
  }
  const HWND frame = FrameWindow(static_cast<uint16_t>(lparam & 0xFFFF));
  if (frame == nullptr) return 0;
  // A window that is not visible takes part only when this behaviour bit is set.
  if (!IsWindowVisible(window) && !(instance->behaviour_options & 0x200000)) return 0;
  const HWND parent = GetParent(frame);
  const HWND focused = GetFocusedWindow(instance);
  // The frame is accepted when its parent is the focused window, shares a parent with the focused
  // window, or is this editor.
  if (parent != focused && GetParent(parent) != GetParent(focused) && parent != window) return 0;
  SetControlFocus(frame, instance);
  (void)ScrollChildRectIntoView(window, instance, frame, POINT{0, 0});
  return 1;
}

// Finds the frame first, so every message here answers 0 when there is none. The setters send the
// matching editor message to the frame and pass the result through Changed.
LRESULT FrameMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const uint16_t id = FrameId(instance, wparam);
  const HWND frame = FrameWindow(id);
  if (frame == nullptr) return 0;
  switch (message) {
    case QDM_GETTEXTFRAMEBACKCOLOR: return SendMessageW(frame, QDM_GETBACKCOLOR, 0, lparam);
    case QDM_SETTEXTFRAMEBACKCOLOR: {
      auto colour = static_cast<uint32_t>(lparam);
      // The owner's background is put in before the test for automatic, so an owner with an
      // automatic background passes that on to the frame.
      if (colour == kOwnerBackground) colour = instance->background_color;
      const LRESULT a = SendMessageW(frame, QDM_SETBACKCOLOR, colour == kAutomaticColour, static_cast<LPARAM>(colour));
      // The frame's nonzero answer becomes 2, the value on which Changed notifies the host; 0
      // becomes 1.
      return Changed(window, instance, id, frame, a != 0 ? 2 : 1);
    }
    case QDM_GETTEXTFRAMEBORDERWIDTH: {
      auto* width = reinterpret_cast<uint16_t*>(lparam);
      if (width == nullptr) return 0;
      // The border style decides first: with it off the reported width is 0, and the frame is not
      // asked for its width.
      const LRESULT style = SendMessageW(frame, QDM_GETSTYLEOPTIONS, 0, 0);
      *width = (style & kStyleBorderOn) ? static_cast<uint16_t>(SendMessageW(frame, QDM_GETFRAME, 0, 0)) : 0;
      return 1;
    }
    case QDM_SETTEXTFRAMEBORDERWIDTH:
      // The style message comes first and its result is dropped; the answer of QDM_SETFRAME alone
      // decides whether the host is notified. Null goes in place of the margins, as only the width
      // is being set.
      SendMessageW(frame, QDM_SETSTYLEOPTIONS, lparam != 0 ? kStyleBorderOn : kStyleBorderOff, 0);
      return Changed(window, instance, id, frame, SendMessageW(frame, QDM_SETFRAME, static_cast<WPARAM>(lparam), 0));
    case QDM_GETTEXTFRAMEMARGINS:
      if (lparam == 0) return 0;
      SendMessageW(frame, QDM_GETFRAME, 0, lparam);
      return 1;
    case QDM_SETTEXTFRAMEMARGINS: {
      const auto* rect = reinterpret_cast<const RECT*>(lparam);
      if (rect == nullptr) return 0;
      // The rectangle is unpacked into the four-value order of QDM_SETFRAME. The -1 in wParam
      // takes the place of a width, as only margins are being set.
      const int32_t margins[4] = {rect->left, rect->top, rect->right, rect->bottom};
      return Changed(window, instance, id, frame,
                     SendMessageW(frame, QDM_SETFRAME, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(margins)));
    }
    case QDM_GETTEXTFRAMEBORDERCOLOR: return SendMessageW(frame, QDM_GETBORDERCOLOR, 0, lparam);
    case QDM_SETTEXTFRAMEBORDERCOLOR:
      return Changed(window, instance, id, frame,
                     SendMessageW(frame, QDM_SETBORDERCOLOR, static_cast<uint32_t>(lparam) == kAutomaticColour, lparam));
    case QDM_GETTEXTFRAMEOPTIONS: {
      DWORD second = 0;
      SendMessageW(frame, QDM_GETBEHAVIOROPTIONS, 0, reinterpret_cast<LPARAM>(&second));
      // 64 is the same bit that the setter tests, so an answer can be handed back to it: 64 turns
      // the double border on, and 32, lacking that bit, turns it off.
      return (second & kBehaviour2DoubleBorder) ? 64 : 32;
    }
    case QDM_SETTEXTFRAMEOPTIONS: {
      // Turning the double border off has its own value; sending 0 would not carry the request.
      const LPARAM bits = (lparam & kOptionDoubleBorder) ? static_cast<LPARAM>(kBehaviour2DoubleBorder) : kDoubleBorderOff;
      const LRESULT a = SendMessageW(frame, QDM_SETBEHAVIOROPTIONS, 0, bits);
      return Changed(window, instance, id, frame, a != 0 ? 2 : 1);
    }
    default: return 0;
  }
}

}  // namespace

// The two messages split off here take their frame from lParam, where 0 and, for the current
// frame, -1 have special meanings. The others name it in wParam.
LRESULT HandleTextFrameMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case QDM_SETCURRENTTEXTFRAME: return SetCurrentTextFrame(window, instance, lparam);
    case QDM_ACTIVATETEXTFRAME: return ActivateTextFrame(window, instance, lparam);
    default: return FrameMessage(window, message, wparam, lparam, instance);
  }
}

}  // namespace qd
