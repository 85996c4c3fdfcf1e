// Telling the host about tables: announcing new parts, and listing the tables of a document
// before an edit so that those gone afterwards are reported.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Asks the host for an id of every part flagged new (and not quiet) and queues
// QDN_TABLECREATED for it; clears the new and quiet flags. TRUE when a notice went out.
bool AnnounceNewTables(HWND window);
bool AnnounceNewTables(HWND window, CEditorInstance* instance);
// A fixed block of (handle, user id) pairs of 16-bit values in document order of first
// occurrence, ended by a zero pair; null without cells. The caller frees it.
HGLOBAL CollectTableIds(const CEditorInstance* instance);
// Queues QDN_TABLEDELETED for every listed table that is gone from the store.
void NotifyDeletedTables(CEditorInstance* instance, HGLOBAL list);
bool DocumentHasTables(const CEditorInstance* instance);

}  // namespace qd
