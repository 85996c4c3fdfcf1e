// The list messages over the selection. A set message applies its kind and record to the
// selected paragraphs, carries a numbered change along its list, renumbers, lays out and
// tells the host; a record sent by the host also becomes the window's default.
#include "format/format_change.h"
#include "format/list_messages.h"

#include <cstring>

#include "core/errors.h"
#include "core/notifications.h"
#include "core/record_initializers.h"
#include "format/list_change.h"
#include "format/list_dialog.h"
#include "format/list_labels.h"
#include "format/list_numbering.h"
#include "format/paragraph_format_ops.h"
#include "format/selected_paragraphs.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {
namespace {


// A field that differs becomes its "mixed" value, and that value sticks: text positions 360, 720,
// 360 give 360, then -1, then -1 again, because 360 differs from -1 and writes it once more.
void MergePlace(const ListAttributes& r, ListAttributes* a) {
  if (a->level != r.level) a->level = 0;
  if (a->separator != r.separator) a->separator = 0;
  if (a->number_position != r.number_position) a->number_position = -1;
  if (a->text_position != r.text_position) a->text_position = -1;
}

// The font is compared over the whole fixed field, bytes behind the terminator included; a
// difference leaves an empty name.
void MergeBullets(const ListAttributes& r, ListAttributes* a) {
  if (a->bullet_size != r.bullet_size) a->bullet_size = 0;
  if (a->bullet_char != r.bullet_char) a->bullet_char = 0;
  if (std::memcmp(a->bullet_font, r.bullet_font, sizeof(a->bullet_font)) != 0) std::memset(a->bullet_font, 0, sizeof(a->bullet_font));
}

void MergeNumbers(const ListAttributes& r, ListAttributes* a) {
  if (a->numbering_type != r.numbering_type) a->numbering_type = 0;
  if (a->start_number != r.start_number) a->start_number = 0;
  // Each pair of bits is one setting, so it is kept or cleared as a unit. Flags 0x5 and 0x9 agree
  // in the restart pair and differ in the kind pair, which leaves 0x1. Bits outside both pairs
  // keep the value already in the answer.
  for (uint16_t pair : {kListRestartBits, kListKindBits}) {
    if ((a->list_flags & pair) != (r.list_flags & pair)) a->list_flags = static_cast<uint16_t>(a->list_flags & ~pair);
  }
  if (std::memcmp(a->number_prefix, r.number_prefix, sizeof(a->number_prefix)) != 0) std::memset(a->number_prefix, 0, sizeof(a->number_prefix));
  if (std::memcmp(a->number_suffix, r.number_suffix, sizeof(a->number_suffix)) != 0) std::memset(a->number_suffix, 0, sizeof(a->number_suffix));
}

// Copies the fields of one kind's first paragraph into the answer.
void TakeKindFields(const ListAttributes& r, int kind, ListAttributes* a) {
  // Any kind other than bullets or numbers has no fields of its own here and leaves the answer as
  // it is.
  if (kind == kListKindBullets) {
    a->bullet_size = r.bullet_size;
    a->bullet_char = r.bullet_char;
    std::memcpy(a->bullet_font, r.bullet_font, sizeof(a->bullet_font));
  } else if (kind == kListKindNumbers) {
    a->numbering_type = r.numbering_type;
    a->list_flags = r.list_flags;
    a->start_number = r.start_number;
    std::memcpy(a->number_prefix, r.number_prefix, sizeof(a->number_prefix));
    std::memcpy(a->number_suffix, r.number_suffix, sizeof(a->number_suffix));
  }
}

void ToShortRecord(const ListAttributes& r, ListFormatRecord* s) {
  std::memset(static_cast<void*>(s), 0, sizeof(*s));
  s->level = r.level;
  s->number_position = r.number_position;
  s->text_position = r.text_position;
  s->separator = r.separator;
  s->numbering_type = r.numbering_type;
  s->list_flags = r.list_flags;
  s->start_number = r.start_number;
  // The short record has room for one character on each side of the number, so a longer prefix or
  // suffix loses its tail.
  s->prefix_char = r.number_prefix[0];
  s->suffix_char = r.number_suffix[0];
  s->bullet_char = r.bullet_byte;
  s->bullet_size = r.bullet_size;
}

// Zeroing first gives every field that the short record cannot carry a defined value; the size and
// the font are then filled in by hand.
void FromShortRecord(const ListFormatRecord& s, ListAttributes* r) {
  std::memset(static_cast<void*>(r), 0, sizeof(*r));
  r->size = sizeof(ListAttributes);
  r->level = s.level;
  r->number_position = s.number_position;
  r->text_position = s.text_position;
  r->separator = s.separator;
  r->numbering_type = s.numbering_type;
  r->list_flags = s.list_flags;
  r->start_number = s.start_number;
  r->bullet_char = s.bullet_char;
  r->bullet_size = s.bullet_size;
  r->number_prefix[0] = s.prefix_char;
  r->number_suffix[0] = s.suffix_char;
  // The short record has no font field, so a bullet set through it gets this font.
  CopyToFixedField(r->bullet_font, kListFontLength, u"Symbol");
}

LRESULT FinishListChange(HWND window, CEditorInstance* instance, int kind, const ListAttributes& record,
                         const RECT& area, uint32_t outcome) {
  // The outcome packs two values: the error in the high word and the result in the low word.
  // 0x00000002 means changed and goes on; 0x00000001 is returned as 1 with no propagation,
  // renumbering or layout.
  const ErrorCode error = static_cast<ErrorCode>(outcome >> 16);
  if (error != kOk) ThrowError(error);
  if ((outcome & 0xFFFF) != 2) return static_cast<LRESULT>(outcome & 0xFFFF);
  // The order matters: the change must reach the rest of the list before the numbers are counted,
  // and the numbers must stand before the final step runs.
  ThrowIfError(PropagateListFormat(instance, kind, record, area));
  (void)RenumberLists(instance);
  return FinishFormatChange(window, instance);
}

LRESULT SetList(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const int kind = static_cast<int>(wparam & 0xFFFF);
  ListAttributes record;
  // No record from the host means the window's defaults are applied, and the last argument below
  // then keeps them from being stored again.
  if (lparam == 0) {
    record = WindowListDefaults(instance);
  } else if (message == QDM_SETLISTFORMAT) {
    FromShortRecord(*reinterpret_cast<const ListFormatRecord*>(lparam), &record);
  } else {
    // Copies a full ListAttributes, so the host must supply that many readable bytes, not the 26
    // of the short record.
    std::memcpy(&record, reinterpret_cast<const void*>(lparam), sizeof(record));
  }
  return ApplyListKind(window, instance, kind, record, lparam != 0);
}

}  // namespace

LRESULT ApplyListKind(HWND window, CEditorInstance* instance, int kind, ListAttributes record, bool remember) {
  // Takes exactly one kind. A combined answer from GetSelectionListAttributes, such as bullets and
  // numbers together, returns 0 here before anything is changed.
  if (kind != kListKindNone && kind != kListKindBullets && kind != kListKindNumbers && kind != kListKindOutline) return 0;
  TerminateListFields(&record);
  // Outline lists are stored as numbers with another flag, which is also what RenumberLists uses
  // to choose the counter table. Flags 0x5 become 0x9 for outline: the restart bit stays and the
  // kind bits are replaced.
  if (kind == kListKindOutline) {
    kind = kListKindNumbers;
    record.list_flags = static_cast<uint16_t>((record.list_flags & ~kListKindBits) | kListOutline);
  } else if (kind == kListKindNumbers) {
    record.list_flags = static_cast<uint16_t>((record.list_flags & ~kListKindBits) | kListNumbered);
  }
  // Happens after the kind and flags are settled, so the defaults receive the same values as the
  // paragraphs. It also precedes the change itself, so a later error does not take the new
  // defaults back.
  if (remember) UpdateDefaultListFormat(instance, kind, record);
  RECT area{};
  if (GetTextAreaRect(instance, &area, true) != kOk) ThrowError(kErrorListChangeRecord);
  return FinishListChange(window, instance, kind, record, area, ApplyListChange(instance, kind, record, area));
}

// HandleListMessage treats whatever it does not recognise as QDM_GETLISTATTRIBUTES, so messages
// should pass this test first.
bool IsListMessage(UINT message) {
  switch (message) {
    case QDM_GETLISTFORMAT:
    case QDM_SETLISTFORMAT:
    case QDM_GETLISTATTRIBUTES:
    case QDM_SETLISTATTRIBUTES:
    case QDM_LISTDIALOG: return true;
    default: return false;
  }
}

int GetSelectionListAttributes(CEditorInstance* instance, ListAttributes* answer, ErrorCode* error) {
  *error = kOk;
  int kinds = 0;
  ForEachSelectedParagraphRange(instance, [&](CTextBlock* block, uint16_t first, uint16_t last) {
    for (uint16_t i = first; i <= last; ++i) {
      ParagraphFormat format;
      if (!ReadListFormat(VisibleParagraph(block, i), &format)) {
        *error = kErrorReadParagraphFormat;
        return false;
      }
      ListAttributes r;
      const int kind = GetListAttributes(&format, &r);
      TerminateListFields(&r);
      // Zero stands for "no paragraph read yet", which relies on GetListAttributes returning a
      // nonzero kind for each paragraph.
      if (kinds == 0) {
        std::memcpy(answer, &r, sizeof(r));
      } else {
        MergePlace(r, answer);
        // Fields are merged only against paragraphs of the same kind. For numbers, bullets,
        // numbers: the second paragraph adds its bullet fields beside the number fields of the
        // first, and the third is merged with those number fields alone.
        if ((kinds & kind) == 0) TakeKindFields(r, kind, answer);
        else if (kind == kListKindBullets) MergeBullets(r, answer);
        else if (kind == kListKindNumbers) MergeNumbers(r, answer);
      }
      kinds |= kind;
    }
    return true;
  });
  return *error == kOk ? kinds : 0;
}

LRESULT HandleListMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (message == QDM_SETLISTFORMAT || message == QDM_SETLISTATTRIBUTES) {
    return SetList(window, message, wparam, lparam, instance);
  }
  if (message == QDM_LISTDIALOG) return OpenListDialog(window, instance, wparam);
  ListAttributes record;
  ErrorCode error = kOk;
  const int kinds = GetSelectionListAttributes(instance, &record, &error);
  ThrowIfError(error);
  // With no buffer the caller learns only the kinds; a read error has already been thrown by then.
  if (lparam == 0) return kinds;
  if (message == QDM_GETLISTFORMAT) {
    ToShortRecord(record, reinterpret_cast<ListFormatRecord*>(lparam));
  } else {
    std::memcpy(reinterpret_cast<void*>(lparam), &record, sizeof(record));
  }
  return kinds;
}

}  // namespace qd
