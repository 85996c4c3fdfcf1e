// What the object attributes pages share: finding the page data, the start of a page (its
// place in the host, host texts, unit labels), reading and showing numbers, refusing with a
// message, the transparency field of the colour pages, the colour boxes, and the messages
// every page answers alike.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/object_attributes_dialog.h"
#include "dialogs/single_dialog.h"  // IsChecked, EnableDialogItem

namespace qd {

struct ObjectPage {
  ObjectPageData* data;
  int unit;
  const DialogHeader* header;
  bool hosted;
  UINT resolution;

  ObjectDialogRecord& record() const { return data->record; }
};

// False when the page has no descriptor.
bool ObjectPageOf(HWND page, ObjectPage* out);


void StartObjectPage(HWND page, const ObjectPage& p, const int* host_ids, int host_count, UINT host_base,
                     const int* unit_labels, int label_count);

// Shows the message on the field and answers false.
bool RefuseObjectPage(HWND page, const ObjectPage& p, UINT string_id, int field);

// A number of the field (whole numbers, no sign): false when it holds none.
bool ReadWholeNumber(HWND page, int field, int32_t* value);
void ShowWholeNumber(HWND page, int updown, int field, int32_t value, int32_t minimum, int32_t maximum);

// A length field's value in twips: a field still showing `shown` gives `shown` itself, so
// that an untouched value does not drift through the unit's rounding. False when the field
// holds no number. `show_flags` are those the field was shown with (kFineScale), `read_flags`
// those of reading (kAllowMinus).
bool ReadShownLength(HWND page, int field, int unit, UINT show_flags, UINT read_flags, int32_t shown,
                     int32_t* value);

// The transparency field of the colour pages: 0..255 shown as a rounded percentage, which the
// page remembers; stored only when the field holds another number (above 100 taken as 100).
void ShowTransparency(HWND page, const ObjectPage& p, int updown, int field);
void StoreTransparency(HWND page, const ObjectPage& p, int field);

// The colour box's chosen colour; false when nothing is chosen.
bool ChosenColour(HWND page, int combo, COLORREF* colour);
// Opens the colour chooser of the Other button beside the combo; the chosen colour is put
// into the combo.
void ChooseOtherColour(HWND page, const ObjectPage& p, int combo, int button, int slot, UINT caption_id);

int ObjectComboSelection(HWND page, int combo);
void SelectObjectCombo(HWND page, int combo, int index);

// The answer to the messages every page answers alike (hosted pictures, colours, destroy,
// group titles, colour box items, up-down steps in the unit `unit_of` gives, the IDOK
// protocol and the command report); true when answered. `store` validates and stores.
using ObjectPageStore = bool (*)(HWND page, const ObjectPage& p);
using UpDownUnit = int (*)(const ObjectPage& p, int updown, UINT* flags);
bool AnswerObjectPageMessage(HWND page, UINT message, WPARAM wparam, LPARAM lparam, bool has, const ObjectPage& p,
                             ObjectPageStore store, UpDownUnit unit_of, INT_PTR* answer);

}  // namespace qd
