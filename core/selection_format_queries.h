// The character-format queries of the selection: baseline, text and background colours,
// language, and the effects with spacing and scaling. They read the selection's common
// format, in which values that differ carry their not-set markers.
#pragma once

#include "core/editor_instance.h"

namespace qd {

// Answers QDM_GETBASELINE, QDM_GETTEXTCOLORS, QDM_GETTEXTLANGUAGE and QDM_GETCHAREFFECTS;
// false for any other message.
bool HandleSelectionFormatQuery(UINT message, WPARAM wparam, LPARAM lparam, const CEditorInstance* instance,
                                LRESULT* result);

}  // namespace qd
