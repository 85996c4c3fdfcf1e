// Between a StyleDescription (the host's view of one style) and a StyleFormat.
//
// ApplyStyleDescription changes a copy of a style's format by the fields that are set;
// GetStyleDescription fills a description, whose BSTRs then belong to the caller.
#pragma once

#include "core/errors.h"
#include "format/style_description.h"
#include "format/style_sheet.h"

namespace qd {

[[nodiscard]] ErrorCode ApplyStyleDescription(CEditorInstance* instance, const StyleDescription& description,
                                              StyleFormat* format, bool* changed);
[[nodiscard]] ErrorCode GetStyleDescription(const StyleNode& style, StyleDescription* description);
// Frees the three BSTRs a filled description holds and clears them.
void FreeStyleDescriptionStrings(StyleDescription* description);

}  // namespace qd
