// A character-format change over one range of a block, with the language rules: a run takes
// a new language only when it got no new font or its new font's character set is the
// language's; then the host's language callback (language 0), the re-check of the proofing
// marks and the date fields whose text depends on the language.
//
// What stays true: the runs of the range are those the selection's font indexes were
// collected for, one index per run in order, so run k of the range got the font of index k.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "format/char_format_ops.h"
#include "qdwin/gdi_text.h"

namespace qd {

struct CTextBlock;

// Whether a run whose new font is `font` (null: no font from the list) takes the language.
bool RunTakesLanguage(const LOGFONTW* font, uint16_t language);

// Applies every value of the change to block offsets from .. to (0-based, to exclusive), the
// language run by run, and merges equal neighbours. 0 or the run functions' error; failures
// of the host callbacks are reported and do not undo the change.
[[nodiscard]] ErrorCode ApplyRangeWithLanguage(HWND window, CEditorInstance* instance, CTextBlock* block,
                                               uint16_t from, uint16_t to, uint16_t* indexes, int index_count,
                                               const LOGFONTW* fonts, const CharChange& change);

}  // namespace qd
