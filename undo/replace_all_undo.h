// The undo of replace all over plain text: instead of a snapshot of the whole document, the
// record's inverse holds the replaced pieces (position, old characters, new length and the
// block's runs before the piece went in), and its replay puts them back in reverse order.
//
// Taken only where every replacement is a plain edit inside one block that the pieces undo
// exactly: no fields, range fields, tracked changes, objects, cells, XML elements or
// character styles, only the main text searched, plain search and replacement texts, and no
// block that could grow past its split length. Everything else keeps the snapshot.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct UndoRecord;

// The replay message of the inverse record; reached only while a list replays.
inline constexpr UINT kMessageRestoreReplacedPieces = 1370;

// Fills record->inverse with an empty pieces record where replace all with these texts and
// flags qualifies; false (nothing allocated) where the snapshot is to be taken. *error gets a
// failed allocation.
bool CaptureReplacedPieces(const CEditorInstance* instance, WPARAM flags, const WCHAR* search,
                           const WCHAR* replacement, UndoRecord* record, ErrorCode* error);

// A replacement about to go in, read from the selection (one block, the match selected).
struct PendingPiece {
  bool recording = false;
  int32_t position = 0;
  int32_t old_length = 0;
  int32_t length_before = 0;  // the document's length before the replacement
  uint16_t block_count = 0;
};
// Starts a piece when the window's open record collects pieces; else leaves it not recording.
void BeginReplacedPiece(CEditorInstance* instance, PendingPiece* piece);
// Adds the piece once its replacement went in (replaced) or drops it. Where the edit is not
// the one expected (a block split, a change without a replacement), the history is cleared:
// the pieces could not undo it. A piece that cannot be started clears it too.
void EndReplacedPiece(CEditorInstance* instance, const PendingPiece& piece, bool replaced);

// The replay of the inverse record: lParam the pieces block.
LRESULT HandleRestoreReplacedPieces(HWND window, LPARAM lparam, CEditorInstance* instance);

// Gives back the font references a pieces record holds (called as the record is freed).
void ReleaseReplacedPieces(UndoRecord* record);

}  // namespace qd
