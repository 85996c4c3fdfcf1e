// The footnote messages: inserting, numbering, the ranges of references and texts, setting
// texts, and opening and closing the footnote editor.
#include <cstring>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "fields/footnote_area.h"
#include "fields/footnote_insert.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "layout/layout_requests.h"
#include "layout/pages.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr UINT kGetFootnoteNumbering = QDM_GETFOOTNOTENUMBERING;
constexpr UINT kSetFootnoteNumbering = QDM_SETFOOTNOTENUMBERING;
constexpr UINT kGetFootnoteRange = QDM_GETFOOTNOTERANGE;
constexpr UINT kSetFootnoteTexts = QDM_SETFOOTNOTETEXTS;
constexpr UINT kGetFootnoteTextRange = QDM_GETFOOTNOTETEXTRANGE;
constexpr UINT kGetFootnoteEditInfo = QDM_GETFOOTNOTEEDITINFO;

// The low word of lparam is the start number, the high word the format: 0x00040005 asks for start
// 5 and format 4. Each half is judged by itself, so a start of 0 or a format outside 3 to 7 leaves
// that setting alone while the other can still change.
LRESULT SetNumbering(HWND window, RangeFieldList* list, WPARAM wparam, LPARAM lparam) {
  const auto start = static_cast<uint16_t>(lparam & 0xFFFF);
  const auto format = static_cast<uint16_t>((lparam >> 16) & 0xFFFF);
  bool changed = false;
  if (start != 0 && start != static_cast<uint16_t>(list->start_number)) {
    list->start_number = static_cast<int16_t>(start);
    changed = true;
  }
  if (format >= 3 && format <= 7 && format != list->number_format) {
    list->number_format = format;
    changed = true;
  }
  if (!changed) return 0;
  // A new start or format affects the references from the first one on. Here they are only marked
  // for renumbering; both footnote windows get the same message, so that their own numbers keep in
  // step.
  list->renumber_from = 1;
  (void)SendToFootnoteWindows(list, kSetFootnoteNumbering, wparam, lparam);
  (void)window;
  return 1;
}

LRESULT FootnoteMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
  // Without a footnote list each of these messages answers 0.
  if (list == nullptr) return 0;
  switch (message) {
    case QDM_INSERTFOOTNOTE: {
      ErrorCode error = kOk;
      const uint32_t answer = InsertFootnote(window, instance, reinterpret_cast<const WCHAR*>(lparam), &error);
      if (error != kOk) ReportError(window, error);
      return answer;
    }
    case kGetFootnoteNumbering:
      // Packed the way the set message takes it: format 3 and start 1 give 0x00030001. The cast
      // keeps a negative start number from spilling into the format half.
      return (static_cast<LRESULT>(list->number_format) << 16) | static_cast<uint16_t>(list->start_number);
    case kSetFootnoteNumbering:
      return SetNumbering(window, list, wparam, lparam);
    case kGetFootnoteRange: {
      // The number counts from 1. Compared as a signed 64-bit value, 0 and oversized numbers fail
      // here, before n - 1 indexes the entries.
      const auto n = static_cast<int64_t>(wparam);
      if (lparam == 0 || n < 1 || n > list->count) return 0;
      const int32_t range[2] = {list->entries[n - 1].start, list->entries[n - 1].end};
      std::memcpy(reinterpret_cast<void*>(lparam), range, sizeof(range));
      return 1;
    }
    // The low word of wparam is the first footnote, the high word the last. A failed load skips
    // the layout, and the answer is 0 either way, so the sender cannot tell from it whether the
    // texts were replaced.
    case kSetFootnoteTexts:
      // The page's area follows the texts' new height.
      if (SetFootnoteTexts(list, static_cast<int>(wparam & 0xFFFF), static_cast<int>((wparam >> 16) & 0xFFFF),
                           reinterpret_cast<HGLOBAL>(lparam)) != 0) {
        (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatAll);
      }
      return 0;
    case QDM_EDITFOOTNOTE:
      // Zero closes the editor; otherwise the low 16 bits go to the opener as they are.
      if (wparam == 0) return CloseFootnoteEditor(list, window, nullptr, instance);
      return OpenFootnoteEditor(window, instance, static_cast<uint16_t>(wparam), nullptr, false) ? 1 : 0;
    case kGetFootnoteTextRange: {
      int32_t range[2] = {0, 0};
      if (lparam == 0 || list->text_window == nullptr) return 0;
      const auto n = static_cast<int>(wparam);
      // These positions count in the text window's document, not in the document of the window
      // that was asked.
      if (GetFootnoteTextRange(list->text_window, n, n, range) == 0) return 0;
      std::memcpy(reinterpret_cast<void*>(lparam), range, sizeof(range));
      return 1;
    }
    case kGetFootnoteEditInfo: {
      if (lparam != 0) {
        // The caller's buffer must hold all 13 integers. Only the first five are filled, and just
        // while a page is being edited; the others are written as zeros.
        int32_t info[13] = {};
        if (list->edit_page != 0) {
          int32_t pages = 0, restarted = 0, count = 0;
          info[0] = GetPageNumberInfo(instance, list->edit_page, &pages, &restarted, &count);
          info[1] = pages;
          info[2] = list->edit_section;
          info[3] = restarted;
          info[4] = count;
        }
        std::memcpy(reinterpret_cast<void*>(lparam), info, sizeof(info));
      }
      // Given even when lparam is 0, so a sender can ask only whether a page is being edited.
      return list->edit_page;
    }
    default:
      return 0;
  }
}

}  // namespace

// Exceptions end here instead of passing through the window procedure; they are reported and the
// message answers 0.
LRESULT HandleFootnoteMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  try {
    return FootnoteMessage(window, message, wparam, lparam, instance);
  } catch (const ErrorException& e) {
    ReportError(window, e.code);
  } catch (...) {
    ReportError(window, 0x3055);
  }
  return 0;
}

}  // namespace qd
