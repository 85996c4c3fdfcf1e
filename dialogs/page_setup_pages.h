// What the four page setup pages share: finding the page data, the scope's records (edited,
// reference, margin reference), the start of a page (host texts, unit labels, the "Apply to"
// box), reading length fields, refusing with a message, and the messages every page answers
// alike.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/page_setup_dialog.h"

namespace qd {

inline constexpr int32_t kMixedLength = -1;

struct SetupPage {
  PageSetupPageData* data;
  int unit;
  const DialogHeader* header;
  bool hosted;
  UINT resolution;

  PageSetupDialogRecord& record() const { return data->record; }
  // The scope's edited record; its pointer may change when the columns page grows it.
  SectionFormat& edited() const { return *data->record.edited[ScopeSlot(data->record.scope)]; }
  const SectionFormat& reference() const { return *data->record.reference[ScopeSlot(data->record.scope)]; }
  const SectionFormat& margin_reference() const {
    return *data->record.margin_reference[ScopeSlot(data->record.scope)];
  }
};

// False when the page has no descriptor or a block is missing.
bool SetupPageOf(HWND page, SetupPage* out);


// Host texts (language 20000), the unit's name in the labels, and the "Apply to" box with
// the scope selected.
void StartSetupPage(HWND page, const SetupPage& p, const int* host_ids, int host_count, UINT host_base,
                    const int* unit_labels, int label_count, int scope_box);
// Stores the scope chosen in the box; true when it changed.
bool SetupScopeChosen(HWND page, const SetupPage& p, int scope_box);

// The value, or the reference value where it is mixed (-1).
inline int32_t OrReference(int32_t value, int32_t reference) { return value == kMixedLength ? reference : value; }
// A length field with its up-down: the value, empty with the reference shown when mixed.
void ShowSetupLength(HWND page, const SetupPage& p, int field, int updown, int32_t value, int32_t reference,
                     int32_t maximum, UINT flags = 0);
// 1 read (-1 for an empty field), 0 not a number.
int ReadSetupLength(HWND page, const SetupPage& p, int field, int32_t* value);

// Shows the message on the field and answers false.
bool RefuseSetupPage(HWND page, const SetupPage& p, UINT string_id, int field);

int ComboSelection(HWND page, int combo);
void SelectCombo(HWND page, int combo, int index);

// The page's answer to the messages all four pages answer alike (hosted pictures, colours,
// destroy, title rules, up-down steps, the IDOK protocol and the command report); true when
// answered. `store` validates and stores the page (false: refused).
using SetupStore = bool (*)(HWND page, const SetupPage& p);
bool AnswerSetupPageMessage(HWND page, UINT message, WPARAM wparam, LPARAM lparam, bool has, const SetupPage& p,
                            SetupStore store, INT_PTR* answer);

}  // namespace qd
