// Numbering of list paragraphs: the numbers are not part of a format but recomputed over the
// whole document into each paragraph entry's list number.
//
// What stays true after RenumberLists: a paragraph entry's list number is 0 exactly when it
// was 0 before (not numbered); every other numbered paragraph holds its number, counted per
// numbering type and level, restarted by a higher level or a restart flag.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "format/list_paragraphs.h"
#include "format/paragraph_format.h"

namespace qd {

constexpr uint16_t kListRestart = 0x1;
constexpr uint16_t kListContinue = 0x2;
constexpr uint16_t kListNumbered = 0x4;
constexpr uint16_t kListOutline = 0x8;
constexpr uint16_t kListRestartBits = 0x3;
constexpr uint16_t kListKindBits = 0xC;
constexpr int kListTypeNone = 1;
constexpr int kListTypeBulleted = 2;
constexpr int kListTypeDecimal = 3;
constexpr int kListTypeLast = 7;
constexpr int kListLevels = 10;

constexpr ErrorCode kErrorRenumberFormat = 0xA440;

inline bool IsNumberedType(int type) { return type >= kListTypeDecimal && type <= kListTypeLast; }
inline bool IsListLevel(int level) { return level >= 1 && level <= kListLevels; }

// Renumbers every numbered paragraph in one pass and clears the renumber request. A missing
// format is remembered and the walk goes on; the last such error is returned.
[[nodiscard]] ErrorCode RenumberLists(CEditorInstance* instance);

// The list number of the 1-based document paragraph (renumbered first when a renumbering is
// pending); 0 when it is not numbered or does not exist.
int GetParagraphListNumber(CEditorInstance* instance, uint32_t paragraph_number);

// The nearest paragraph before (backward) or after `from` at `level` whose list flags have a
// bit of `flag_mask` and whose list number is not 0: its number, its format and where it is;
// 0 when there is none.
int FindGoverningListNumber(ListParagraph from, int level, uint16_t flag_mask, bool backward,
                            ParagraphFormat* format, ListParagraph* found);

}  // namespace qd
