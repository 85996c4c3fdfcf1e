/*
 * Decides what becomes of each notice that the footnote editing window sends to its owner. The
 * code is taken from the high word of wparam and runs through a chain of tests in which the first
 * match decides: the owner acts on some codes itself, then come those queued or sent on to the
 * host, then the dropped ones, and the rest is queued with its value. The footnote range list
 * supplies the editor's handle, its page and the numbers of the footnotes it shows.
 */
#include "fields/footnote_notices.h"

#include "core/child_notices.h"
#include "core/editor_instance.h"
#include "core/notifications.h"
#include "fields/footnote_area.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_list.h"
#include "layout/reformat_driver.h"
#include "layout/scrolling.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr uint32_t kDeliverAsOwn = 0x4000;

bool Between(uint16_t code, uint16_t first, uint16_t last) { return code >= first && code <= last; }

bool Ignored(uint16_t code) {
  return Between(code, 1796, 1797) || Between(code, 1801, 1803) || code == 1807 || Between(code, 1816, 1818) ||
         code == 1826 || code == 1827 || Between(code, 1836, 1838) || Between(code, 1844, 1846) ||
         Between(code, 1850, 1852) || Between(code, 1859, 1861) || code == 1868 || code == 1869 ||
         code == 1879 || code == 1880 || code == 1883 || code == 1884 || code == 1886 || code == 1891 ||
         Between(code, 1896, 1900) || Between(code, 1909, 1913) || Between(code, 1921, 1926);
}

// Opens the editor on the page of footnote n, the caret at the start of its text.
void OpenOnFootnote(HWND window, CEditorInstance* instance, const RangeFieldList& list, int n) {
  // The number counts from 1 and is checked before it becomes an index; the opener gets the
  // entry's id, not the number.
  if (n < 1 || n > list.count) return;
  (void)OpenFootnoteEditor(window, instance, list.entries[n - 1].id, nullptr, true);
}

}  // namespace

bool IsFootnoteEditWindowOf(const CEditorInstance* instance, HWND child) {
  const RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
  // The list's handle is null while no editor exists, so a null child would match without the
  // first test.
  return child != nullptr && list != nullptr && list->edit_window == child;
}

LRESULT OnFootnoteWindowNotify(HWND window, CEditorInstance* instance, WPARAM wparam, HWND child) {
  RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
  if (list == nullptr || list->edit_window != child) return 0;
  const auto code = static_cast<uint16_t>((wparam >> 16) & 0xFFFF);
  const auto value = static_cast<uint16_t>(wparam & 0xFFFF);
  if (code < 1792 || code > 1928) return 0;
  if (Between(code, 1792, 1795) || code == 1809) {
    (void)ScrollChildRectIntoView(window, instance, child, POINT{list->anchor_x, list->anchor_y});
    return 0;
  }
  if (code == 1808 || code == 1839) {
    // With no page being edited there is no editor to place, and the costly full layout is
    // skipped.
    if (list->edit_page == 0) return 0;
    // The area's height follows the editor's texts: the pages are laid out again.
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatAll);
    // This must follow the layout, so that the editor is placed by the new pages and not by the
    // old ones.
    PositionFootnoteEditor(list, window, instance, nullptr);
    return 0;
  }
  if (code == 1870) {
    RECT dirty{};
    // An update rectangle counts only when the child reports one and it has some width or height.
    if (SendMessageW(child, QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&dirty)) != 0 &&
        (dirty.right > dirty.left || dirty.bottom > dirty.top)) {
      (void)AccumulateDirtyRect(window, instance, &dirty, child, false, 0, 0);
    }
    return 0;
  }
  if (code == QDN_FOOTNOTENEXT) {
    // With footnotes 3 to 5 of 9 in the editor, next opens on 6 and previous on 2. At either end
    // of the list nothing happens.
    if (list->edit_last != 0 && list->edit_last < list->count) OpenOnFootnote(window, instance, *list, list->edit_last + 1);
    return 0;
  }
  if (code == QDN_FOOTNOTEPREVIOUS) {
    if (list->edit_first > 1) OpenOnFootnote(window, instance, *list, list->edit_first - 1);
    return 0;
  }
  if (IsChildNoticeQueuedWithoutValue(code)) {
    QueueNotificationEx(instance, code, 0, 0, kDeliverAsOwn);
    return 0;
  }
  // Sent at once, so the host's answer goes back to the child; queued notices answer 0 before the
  // host has seen them.
  if (IsChildNoticeSentAtOnce(code)) return SendNotification(window, code, value, 0);
  if (code == 1862) return SendNotification(window, code, 0, 0);
  if (Ignored(code)) return 0;
  QueueNotificationEx(instance, code, value, 0, kDeliverAsOwn);
  return 0;
}

}  // namespace qd
