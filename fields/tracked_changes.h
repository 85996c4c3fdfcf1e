// Tracked changes: user edits recorded as insertions and deletions of the current user while
// tracking is on, and accepting or rejecting them.
#pragma once

#include <cstdint>

#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct RangeFieldEntry;

constexpr uint32_t kEditTrackAfterFirst = 0x20000000;  // the insertion's change starts one later

// Whether an insertion at the block offset may cut the change: always outside tables, in a
// table only when the change lies in one cell.
bool IsTrackedChangeWithinOneCell(const CEditorInstance* instance, const RangeFieldEntry& change,
                                  const CTextBlock* block, int offset);
// 1 recorded (or already recorded), 0 nothing recorded: the text is to change for real; -1
// the change could not be recorded, so the edit must be refused.
int RecordTrackedChange(CEditorInstance* instance, int32_t position, int count, uint32_t edit_flags);
// After a tracked insertion: cuts the text out of changes it must not join and records it.
void TrackInsertedText(CEditorInstance* instance, CTextBlock* block, int offset, int count, uint32_t edit_flags);
// After a tracked deletion of s..e: the parts that the same author had inserted are deleted
// for real instead of staying as deletions. The characters removed.
int RemoveCancelledChanges(CEditorInstance* instance, int32_t s, int32_t e);
// QDM_ACCEPTCHANGE: 1 when something was done; failures are thrown (0xA053, 0xA054, 0x3055).
int AcceptTrackedChange(HWND window, CEditorInstance* instance, const RangeFieldInfo& info, bool accept);
// The kind bits of the newest visible change holding an embedded object's character; 0 when
// there are none or the object has no anchor.
uint32_t GetObjectTrackedChangeKind(const CEditorInstance* instance, uint16_t object_id);
// Copies the character at a to position b and marks the copy deleted, the selection kept on
// its text: a moved object leaves a deleted copy where it was. 1 when the copy is marked.
int ReinsertTrackedRange(HWND window, CEditorInstance* instance, HDC dc, int32_t a, int32_t b);

}  // namespace qd
