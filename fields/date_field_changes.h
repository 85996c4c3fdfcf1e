// Date form fields after a formatting change: a date field's language decides how its date
// reads, so a change of the runs under it marks the field changed and the text is written
// again when the message's form-field changes are flushed.
//
// Least form of the form fields: a field is marked in the window's field data table; no
// date text is rewritten yet.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;
struct CTextBlock;

inline constexpr uint8_t kFieldTypeDate = 17;
inline constexpr uint32_t kBehaviourFormFieldsPending = 0x2000000;
inline constexpr uint32_t kBehaviourFormFieldFlushRunning = 0x4000000;
inline constexpr uint32_t kBehaviourFormFieldFlushDue = 0x8000000;

// Marks the date fields whose runs lie in block offsets from .. to (0-based, to exclusive);
// true when one was marked changed.
bool MarkDateFieldsChanged(CEditorInstance* instance, CTextBlock* block, int from, int to);

}  // namespace qd
