/*
 * Runs the page number dialog for one field of a header or footer window and writes the confirmed
 * choice back. The field's type data and the parent's section flags fill the dialog values; after
 * a modal OK, the field and the section are compared and changed separately. The parent window is
 * asked for the page before the dialog and again after a change, because the field texts are
 * rewritten from that answer. Each check ahead of the dialog ends with 0 and changes nothing.
 */
#include "fields/page_number_dialog_opener.h"

#include "core/focus_change.h"
#include "core/notifications.h"
#include "dialogs/open_dialog.h"
#include "dialogs/page_number_dialog.h"
#include "fields/field_data_table.h"
#include "fields/field_insert.h"
#include "fields/page_number_fields.h"
#include "fields/text_field_access.h"
#include "qd34.h"
#include "undo/undo_data.h"

namespace qd {
namespace {

constexpr int kFirstHeaderFooterId = 32778;
constexpr int kLastHeaderFooterId = 32783;
constexpr uint32_t kSectionContinues = 0x800;
constexpr LPARAM kContinueNumbering = 2048;
constexpr LPARAM kRestartNumbering = 1024;

bool PageOf(HWND parent, QDHEADERFOOTERPAGE* page) {
  *page = QDHEADERFOOTERPAGE{};
  return SendMessageW(parent, QDM_GETHEADERFOOTERPAGE, 0, reinterpret_cast<LPARAM>(page)) != 0;
}

}  // namespace

LRESULT OpenPageNumberFieldDialog(HWND window, CEditorInstance* instance, uint16_t field_id, bool hosted) {
  const int control = GetDlgCtrlID(window);
  if (control < kFirstHeaderFooterId || control > kLastHeaderFooterId) return 0;
  FieldTypeData data{};
  if (GetFieldTypeData(instance, field_id, &data) == 0) return 0;
  const uint8_t type = data.field_type;
  if (type != kFieldPageNumber && type != kFieldPageCount) return 0;
  HWND parent = GetParent(window);
  QDHEADERFOOTERPAGE page{};
  if (parent == nullptr || !PageOf(parent, &page)) return 0;
  const auto flags = static_cast<uint32_t>(SendMessageW(parent, QDM_GETSECTIONFLAGS, static_cast<WPARAM>(page.section), 0));
  if (flags == 0) return 0;
  PageNumberDialogValues values{};
  FillDialogHeader(window, instance, hosted, 0, &values.header);
  // The high half is the format, the low half the first page: 0x00050002 gives format 5 starting
  // at 2. Formats outside 3 to 7 become 3, and a start of 0 becomes 1.
  values.number_format = static_cast<uint16_t>(data.type_value >> 16);
  if (values.number_format < 3 || values.number_format > 7) values.number_format = 3;
  values.start_number = data.type_value & 0xFFFF;
  if (values.start_number == 0) values.start_number = 1;
  const bool continued = type == kFieldPageCount || (flags & kSectionContinues) != 0;
  values.continue_numbering = continued ? 1 : 0;
  values.show_page_number = type == kFieldPageNumber ? 1 : 0;
  values.field_id = field_id;
  values.section = page.section;
  HWND focus = GetFocus();
  // The bit is set only while OpenDialog runs; it has to be cleared before the hosted return
  // below.
  instance->behaviour_options |= kBehaviourFocusRedirected;
  const LRESULT result = OpenDialog(instance, QDDLG_PAGENUMBER, 0, &values);
  instance->behaviour_options &= ~kBehaviourFocusRedirected;
  if (hosted) return result;
  if (focus != nullptr && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  if (result != kDialogConfirmed) return result == kDialogCancelled ? 1 : 0;
  const uint32_t format = static_cast<uint32_t>(values.number_format) << 16;
  FieldTypeData chosen{};
  chosen.field_type = values.show_page_number != 0 ? static_cast<uint8_t>(kFieldPageNumber) : static_cast<uint8_t>(kFieldPageCount);
  chosen.type_value = values.show_page_number != 0 ? format | (values.start_number & 0xFFFF) : format;
  bool changed = false;
  // The comparison uses the stored value, not the defaults put in its place: a page number field
  // holding 0 comes back from an unedited OK as 0x00030001 and is written.
  if (chosen.field_type != type || chosen.type_value != data.type_value) {
    const uint32_t answer = SetFieldTypeData(window, instance, field_id, &chosen);
    // The high word carries the error; leaving here keeps undo data from being attached to a
    // change that failed.
    if ((answer >> 16) != 0) return 0;
    AttachUndoData(window, QDM_PAGENUMBERFIELDDIALOG, 0, &chosen, instance);
    changed = true;
  }
  if ((values.continue_numbering != 0) != ((flags & kSectionContinues) != 0)) {
    SendMessageW(parent, QDM_SETSECTIONFLAGS, static_cast<WPARAM>(page.section),
                 values.continue_numbering != 0 ? kContinueNumbering : kRestartNumbering);
    changed = true;
  }
  if (!changed) return 1;
  // The page is asked for again because a new continue choice can alter the number shown.
  if (PageOf(parent, &page)) (void)UpdatePageNumberFields(window, page.page_shown, page.pages_in_range);
  InvalidateRect(window, nullptr, FALSE);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return 2;
}

}  // namespace qd
