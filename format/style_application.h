// Keeping runs in step with their styles.
//
// Runs store their formats themselves and point at a style; MergeStyleIntoRun decides per
// attribute whether a run takes the style's value or keeps its own (direct formatting).
// Not built yet: ApplyStyle, ApplyFollowingStyle and ReapplyStyles.
#pragma once

#include "core/errors.h"
#include "format/style_sheet.h"
#include "store/char_run.h"

namespace qd {

// True when any byte of the run changed; a run whose font id is unknown stays as it is.
bool MergeStyleIntoRun(CharRun* run, const StyleFormat& old_format, const StyleFormat& new_format, uint16_t device,
                       bool force, const StyleFormat& base_format);
// Brings every run that uses a modified style (or sits in a paragraph whose style was
// modified) up to date; runs before the change is committed, while backups still exist.
[[nodiscard]] ErrorCode ReapplyModifiedStyles(HWND window, CEditorInstance* instance, StyleSheet* sheet);

}  // namespace qd
