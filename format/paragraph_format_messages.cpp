// The paragraph format messages: the get family reads the merged format of the selection
// into the host's buffers, the set family turns each message into one change over the
// selected paragraphs, opens the paragraph and tabs dialogs, and ends every change in layout
// and the content notice.
//
// Both catch their own errors and report them; a failed message answers 0. A null lParam
// where a buffer is expected is not written through.
#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "dialogs/open_dialog.h"
#include "format/format_change.h"
#include "format/list_messages.h"
#include "format/paragraph_format_ops.h"
#include "format/tab_stops.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "undo/undo_data.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourDialogOpen = 0x100;
constexpr uint16_t kLastShownPage = 255;

// The page the paragraph dialog ended on, shared by every window of the process; used only on
// the editor thread inside the message road's critical section.
int32_t g_last_paragraph_dialog_page = 0;

// ---- get replies ----

int16_t ReplyPosition(const CEditorInstance* instance, WPARAM wparam, int16_t position) {
  // A non-zero wParam asks for twips, the stored unit; zero asks for pixels.
  if (wparam != 0 || position == 0) return position;
  return static_cast<int16_t>(TabPositionToPixels(instance, position));
}

// Converts the tabs in place and writes them in the layout the message asks for. The array is the
// caller's scratch answer, not a stored format.
void WriteTabReply(const CEditorInstance* instance, UINT message, WPARAM wparam, LPARAM lparam,
                   TabStop tabs[kTabStopCount]) {
  // This comes before the conversion, while an empty stop can still be recognised by
  // kEmptyTabPosition; a pixel conversion would turn that mark into an ordinary number.
  ClearEmptyTabStops(tabs);
  for (int i = 0; i < kTabStopCount; ++i) tabs[i].position = ReplyPosition(instance, wparam, tabs[i].position);
  if (message == QDM_GETTABS) {
    auto* entries = reinterpret_cast<TabEntry*>(lparam);
    // A TabEntry has a type and a position only, so the leader is not reported by this message.
    for (int i = 0; i < kTabStopCount; ++i) entries[i] = TabEntry{tabs[i].type, tabs[i].position};
  } else if (message == QDM_GETTABPOSITIONS || message == QDM_GETTABTYPES) {
    auto* values = reinterpret_cast<int32_t*>(lparam);
    // The host's buffer must have room for fourteen 32-bit integers.
    for (int i = 0; i < kTabStopCount; ++i) values[i] = message == QDM_GETTABTYPES ? tabs[i].type : tabs[i].position;
  } else {
    // Fourteen stops of 4 bytes fill the public 56-byte tab set, leaders included.
    std::memcpy(reinterpret_cast<void*>(lparam), tabs, sizeof(TabStop) * kTabStopCount);
  }
}

void WriteGetReply(const CEditorInstance* instance, UINT message, WPARAM wparam, LPARAM lparam,
                   ParagraphFormatAnswer* answer) {
  // Without a buffer the host still gets the return value computed from the merge.
  if (lparam == 0) return;
  const ParagraphAttributes& a = answer->attributes;
  switch (message) {
    case QDM_GETTABS:
    case QDM_GETTABPOSITIONS:
    case QDM_GETTABTYPES:
    case QDM_GETTABSTOPS: WriteTabReply(instance, message, wparam, lparam, answer->tabs); break;
    case QDM_GETINDENTS: {
      // The order is the one QDM_SETINDENTS reads back, so a host can get, alter one value and
      // set.
      const int32_t values[5] = {a.left_indent, a.right_indent, a.first_line_indent, a.space_before, a.space_after};
      std::memcpy(reinterpret_cast<void*>(lparam), values, sizeof(values));
      break;
    }
    case QDM_GETPARAFRAME: {
      // Width goes in the low half and distance in the high half. The casts to 16 unsigned bits
      // stop a sign from spreading: width 15 with the mixed distance -1 gives 0xFFFF000F.
      const uint32_t value = static_cast<uint16_t>(a.frame_line_width) | static_cast<uint32_t>(static_cast<uint16_t>(a.frame_distance)) << 16;
      std::memcpy(reinterpret_cast<void*>(lparam), &value, sizeof(value));
      break;
    }
    case QDM_GETPARACOLORS: {
      // Background first, then frame line, matching the order QDM_SETPARACOLORS expects.
      const uint32_t colors[2] = {a.background_color, a.frame_line_color};
      std::memcpy(reinterpret_cast<void*>(lparam), colors, sizeof(colors));
      break;
    }
    // The other get messages answer through the return value alone.
    default: break;
  }
}

bool IsParagraphGetMessage(UINT message) {
  switch (message) {
    case QDM_GETPARAALIGNMENT:
    case QDM_GETTABS:
    case QDM_GETLINESPACING:
    case QDM_GETINDENTS:
    case QDM_GETPARAFRAME:
    case QDM_GETPARAFLAGS:
    case QDM_GETTABPOSITIONS:
    case QDM_GETTABTYPES:
    case QDM_GETPARACOLORS:
    case QDM_GETTABSTOPS:
    case QDM_GETSTRUCTURELEVEL: return true;
    default: return false;  // the list messages belong to the list code
  }
}

// ---- set preparation ----

int16_t LineSpacingValue(WPARAM value, LPARAM exact) {
  const uint64_t v = value;
  if (exact != 0) return static_cast<int16_t>(std::clamp<uint64_t>(v, 20, 32000) | kExactLineSpacing);
  return static_cast<int16_t>(std::clamp<uint64_t>(v, 1, 10000));
}

// The counterpart of ReplyPosition: with wParam zero the host's pixels become twips.
int16_t SetPosition(const CEditorInstance* instance, WPARAM wparam, int16_t position) {
  return wparam != 0 ? position : TabPositionFromPixels(instance, position);
}

// Copies the host's tabs before changing them, so the host's own buffer is only read.
void ReadTabSet(const CEditorInstance* instance, UINT message, WPARAM wparam, LPARAM lparam,
                TabStop tabs[kTabStopCount]) {
  if (message == QDM_SETTABS) {
    const auto* entries = reinterpret_cast<const TabEntry*>(lparam);
    // A TabEntry carries no leader, so setting tabs this way resets the leader of every stop to
    // none.
    for (int i = 0; i < kTabStopCount; ++i) tabs[i] = TabStop{entries[i].type, entries[i].position, 0};
  } else {
    std::memcpy(tabs, reinterpret_cast<const void*>(lparam), sizeof(TabStop) * kTabStopCount);
  }
  // Positions are converted before the set is normalised, so that normalising works on twips, the
  // unit the formats store.
  for (int i = 0; i < kTabStopCount; ++i) tabs[i].position = SetPosition(instance, wparam, tabs[i].position);
  NormaliseTabSet(tabs);
}

// Runs a built-in dialog with the instance's dialog-open bit set, then gives the focus back.
LRESULT RunDialog(CEditorInstance* instance, int kind, bool hosted, void* values) {
  // The focus window is noted before the dialog opens, because opening it may move the focus.
  HWND focus = GetFocus();
  instance->behaviour_options |= kBehaviourDialogOpen;
  const LRESULT result = OpenDialog(instance, kind, 0, values);
  instance->behaviour_options &= ~kBehaviourDialogOpen;
  // In hosted mode the focus is left alone. Otherwise it returns only to a window that is still
  // visible after the dialog has ended.
  if (!hosted && focus != nullptr && IsWindowVisible(focus)) SetFocus(focus);
  return result;
}

// Lays the change out, tells the host and answers 2; 1 and errors pass through.
LRESULT FinishChange(HWND window, CEditorInstance* instance, uint32_t outcome) {
  // Unpacks the outcome of ApplyParagraphChange. An error is thrown, to be reported by the
  // handler's catch; an answer of 1 skips layout and notices because no paragraph changed.
  const ErrorCode error = static_cast<ErrorCode>(outcome >> 16);
  if (error != kOk) ThrowError(error);
  if ((outcome & 0xFFFF) != 2) return static_cast<LRESULT>(outcome & 0xFFFF);
  return FinishFormatChange(window, instance);
}

LRESULT Apply(HWND window, CEditorInstance* instance, uint32_t code, const ParagraphChange& change,
              const RECT* text_area) {
  return FinishChange(window, instance, ApplyParagraphChange(instance, code, change, text_area));
}

RECT TextAreaOrThrow(const CEditorInstance* instance) {
  RECT area{};
  ThrowIfError(GetTextAreaRect(instance, &area, true));
  return area;
}

// The low word of wParam is the page to open, or 255 for the last one shown; a high word of 1
// selects hosted mode. The dialog is filled from the merged selection and its confirmed record is
// applied like a QDM_SETPARAFORMAT record.
LRESULT ParagraphDialog(HWND window, CEditorInstance* instance, WPARAM wparam) {
  const bool hosted = HIWORD(wparam) == 1;
  const bool reopen_last = LOWORD(wparam) == kLastShownPage;
  ParagraphFormatAnswer answer{};
  ErrorCode error = kOk;
  (void)GetSelectionParagraphFormat(instance, kParagraphDialogCode, &answer, &error);
  ThrowIfError(error);
  ParagraphAttributes& record = answer.attributes;
  record.text_area = TextAreaOrThrow(instance);
  DialogHeader header;
  FillDialogHeader(window, instance, hosted, reopen_last ? g_last_paragraph_dialog_page : LOWORD(wparam), &header);
  static_assert(offsetof(ParagraphAttributes, alignment) == sizeof(DialogHeader));
  // The header overlays the start of the record, and the assertion above proves that it ends where
  // alignment begins. No merged value is overwritten.
  std::memcpy(static_cast<void*>(&record), &header, sizeof(header));
  const LRESULT result = RunDialog(instance, QDDLG_PARAGRAPH, hosted, &record);
  // The page is remembered whatever the result was, so cancelling also keeps it, but only when the
  // host asked for the last page.
  if (reopen_last) g_last_paragraph_dialog_page = record.first_page;
  // A hosted call ends here with the dialog's own result: nothing is applied to the selection.
  if (hosted) return result;
  // Cancelling answers 1, the same as a change that altered nothing; any other unconfirmed result
  // answers 0.
  if (result != kDialogConfirmed) return result == kDialogCancelled ? 1 : 0;
  // The undo data is attached before the paragraphs are changed.
  AttachUndoData(window, QDM_PARAGRAPHDIALOG, 0, &record, instance);
  ParagraphChange change;
  InitParagraphChange(&change);
  // Marks for mixed values that the user left alone travel along in the record, and the apply step
  // skips them.
  change.record = record;
  // The null area makes ApplyRecord check the indents against the text_area stored in the record
  // above.
  return Apply(window, instance, QDM_SETPARAFORMAT, change, nullptr);
}

LRESULT TabsDialog(HWND window, CEditorInstance* instance, WPARAM wparam) {
  const bool hosted = HIWORD(wparam) == 1;
  ParagraphFormatAnswer answer{};
  ErrorCode error = kOk;
  (void)GetSelectionParagraphFormat(instance, QDM_GETTABSTOPS, &answer, &error);
  ThrowIfError(error);
  const RECT area = TextAreaOrThrow(instance);
  TabsDialogValues values;
  FillDialogHeader(window, instance, hosted, 0, &values.header);
  std::memcpy(values.tabs, answer.tabs, sizeof(values.tabs));
  ClearEmptyTabStops(values.tabs);
  // The width is held between 0 and 32767, the largest positive 16-bit number.
  values.text_width = std::clamp<int32_t>(area.right - area.left, 0, 0x7FFF);
  const LRESULT result = RunDialog(instance, QDDLG_TABS, hosted, &values);
  if (hosted) return result;
  if (result != kDialogConfirmed) return result == kDialogCancelled ? 1 : 0;
  AttachUndoData(window, QDM_TABSDIALOG, 1, values.tabs, instance);
  ParagraphChange change;
  InitParagraphChange(&change);
  std::memcpy(change.tabs, values.tabs, sizeof(change.tabs));
  // The change gets a normalised copy, while the undo data above received the tabs as the dialog
  // returned them.
  NormaliseTabSet(change.tabs);
  return Apply(window, instance, QDM_TABSDIALOG, change, nullptr);
}

// The first switch takes the messages whose parameters are plain words and the two dialogs; the
// second takes those whose lParam points to a buffer. A new message that reads a buffer belongs
// below the null check between them.
LRESULT ParagraphSet(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  ParagraphChange change;
  InitParagraphChange(&change);
  switch (message) {
    case QDM_SETPARAALIGNMENT:
      if (wparam < 1 || wparam > 4) return 1;  // no such alignment: nothing to change
      // The public numbers 1 to 4 become the stored 0 to 3.
      change.word = static_cast<uint32_t>(wparam - 1);
      return Apply(window, instance, message, change, nullptr);
    case QDM_SETPARAFLAGS:
    case QDM_SETPARADIRECTION:
      change.word = static_cast<uint32_t>(wparam);
      return Apply(window, instance, message, change, nullptr);
    case QDM_SETSTRUCTURELEVEL:
      // No range check is needed here: ApplyStructureLevel ignores a level it does not accept, and
      // the answer is then 1.
      change.word = static_cast<uint32_t>(wparam);
      return Apply(window, instance, message, change, nullptr);
    case QDM_SETLINESPACING:
      change.record.line_spacing = LineSpacingValue(wparam, lparam);
      return Apply(window, instance, message, change, nullptr);
    case QDM_SETPARAFRAME:
      change.record.frame_flags = static_cast<uint32_t>(wparam);
      // The packing is that of the QDM_GETPARAFRAME buffer, so 0xFFFF000F means width 15 and
      // distance -1, which leaves the distance alone.
      change.record.frame_line_width = static_cast<int16_t>(lparam & 0xFFFF);
      change.record.frame_distance = static_cast<int16_t>((lparam >> 16) & 0xFFFF);
      return Apply(window, instance, message, change, nullptr);
    case QDM_PARAGRAPHDIALOG: return ParagraphDialog(window, instance, wparam);
    case QDM_TABSDIALOG: return TabsDialog(window, instance, wparam);
    case QDM_SETLEFTINDENT: {
      // 0 moves to the next position and 1 to the previous one; other numbers change nothing.
      if (wparam > 1) return 1;
      change.word = static_cast<uint32_t>(wparam);
      // The neighbours' starts are read before the change, so every selected paragraph steps
      // against the same two positions.
      GetNeighbourTextStarts(instance, &change.neighbour_starts[0], &change.neighbour_starts[1]);
      const RECT area = TextAreaOrThrow(instance);
      return Apply(window, instance, message, change, &area);
    }
    default: break;
  }
  // The rest read a buffer.
  if (lparam == 0) return 0;
  switch (message) {
    case QDM_SETTABS:
    case QDM_SETTABSTOPS:
      ReadTabSet(instance, message, wparam, lparam, change.tabs);
      return Apply(window, instance, message, change, nullptr);
    case QDM_SETINDENTS: {
      const auto* values = reinterpret_cast<const int32_t*>(lparam);
      ParagraphAttributes& r = change.record;
      r.left_indent = values[0];
      r.right_indent = values[1];
      r.first_line_indent = values[2];
      r.space_before = values[3];
      r.space_after = values[4];
      // The current text area is needed for the checks in ApplyIndents, which changes nothing when
      // the area is empty.
      r.text_area = TextAreaOrThrow(instance);
      return Apply(window, instance, message, change, &r.text_area);
    }
    case QDM_SETTABPOSITIONS:
    case QDM_SETTABTYPES:
      std::memcpy(change.integers, reinterpret_cast<const void*>(lparam), sizeof(change.integers));
      return Apply(window, instance, message, change, nullptr);
    case QDM_SETPARAFORMAT:
      // The host's record is taken whole, and its values are checked later, when ApplyRecord
      // applies them to each paragraph.
      std::memcpy(static_cast<void*>(&change.record), reinterpret_cast<const void*>(lparam), sizeof(change.record));
      return Apply(window, instance, message, change, nullptr);
    case QDM_SETPARACOLORS: {
      const auto* colors = reinterpret_cast<const uint32_t*>(lparam);
      change.record.background_color = colors[0];
      change.record.frame_line_color = colors[1];
      return Apply(window, instance, message, change, nullptr);
    }
    default: return 0;  // the list messages belong to the list code
  }
}

}  // namespace

LRESULT HandleParagraphGetMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                  CEditorInstance* instance) {
  // List messages have one handler for both get and set, reached through the set road.
  if (IsListMessage(message)) return HandleParagraphSetMessage(window, message, wparam, lparam, instance);
  if (!IsParagraphGetMessage(message)) return 0;
  ErrorCode error = kOk;
  try {
    ParagraphFormatAnswer answer{};
    const LRESULT result = GetSelectionParagraphFormat(instance, message, &answer, &error);
    // An error returned through the variable falls out of the try block and meets the caught ones
    // at the single ReportError below.
    if (error == kOk) {
      WriteGetReply(instance, message, wparam, lparam, &answer);
      return result;
    }
  } catch (const ErrorException& e) {
    error = e.code;
  }
  ReportError(window, error);
  return 0;
}

// Every error thrown on the set road ends here, so no ErrorException leaves the message handler.
LRESULT HandleParagraphSetMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                  CEditorInstance* instance) {
  try {
    if (IsListMessage(message)) return HandleListMessage(window, message, wparam, lparam, instance);
    return ParagraphSet(window, message, wparam, lparam, instance);
  } catch (const ErrorException& e) {
    ReportError(window, e.code);
    return 0;
  }
}

}  // namespace qd
