/*
 * Allocates, holds and frees the records that dialogs and searches share, and prepares the text a
 * search compares with. Two slots hold the find and the replace record; a new record enters them
 * only through SetFindRecord, so temporary ones stay outside.
 */
#include "edit/find_dialog_record.h"

#include "qdwin/kernel.h"

namespace qd {
namespace {

// The two dialog records of the process; one thread, no lock.
FindDialogRecord* g_records[2] = {nullptr, nullptr};

}  // namespace

FindDialogRecord* AllocFindRecord(bool replace) {
  // GPTR zero-fills the block, so a find record keeps a null replace_with pointer and a byte count
  // of 0.
  auto* record = static_cast<FindDialogRecord*>(static_cast<void*>(GlobalAlloc(GPTR, sizeof(FindDialogRecord))));
  if (record == nullptr) return nullptr;
  record->fr.size = sizeof(FindReplaceFields);
  record->fr.find_what = record->find_what;
  record->fr.find_what_bytes = kFindBufferBytes;
  if (replace) {
    record->fr.replace_with = record->replace_with;
    record->fr.replace_with_bytes = kFindBufferBytes;
  }
  record->start_position = -1;
  record->found_position = -1;
  return record;
}

void FreeFindRecord(FindDialogRecord* record) {
  if (record == nullptr) return;
  // Clearing the slot first leaves no dangling pointer for GetFindRecord to hand out.
  for (FindDialogRecord*& held : g_records) {
    if (held == record) held = nullptr;
  }
  (void)GlobalFree(static_cast<HGLOBAL>(static_cast<void*>(record)));
}

FindDialogRecord* GetFindRecord(FindDialogKind kind) { return g_records[static_cast<int>(kind)]; }

void SetFindRecord(FindDialogKind kind, FindDialogRecord* record) { g_records[static_cast<int>(kind)] = record; }

bool IsProcessFindRecord(const FindDialogRecord* record) {
  // An empty slot holds null, so without the first test a null record would match it.
  return record != nullptr && (record == g_records[0] || record == g_records[1]);
}

void CopyFindText(WCHAR* buffer, const WCHAR* text) {
  int n = 0;
  if (text != nullptr) {
    while (n < kFindTextLimit && text[n] != 0) {
      buffer[n] = text[n];
      ++n;
    }
  }
  // The loop ends with n at 499 or less, so the terminator still fits the 500-character buffer.
  buffer[n] = 0;
}

void PrepareSearchText(FindDialogRecord* record) {
  CopyFindText(record->search_text, record->find_what);
  if (!(record->fr.flags & FR_MATCHCASE)) (void)CharUpperW(record->search_text);
  int n = 0;
  while (record->search_text[n] != 0) ++n;
  record->search_length = static_cast<uint16_t>(n);
}

}  // namespace qd
