// FindDialogRecord: the 3112-byte block a find or replace dialog edits and the search works
// from. Its first 80 bytes are the standard find/replace structure the dialog reads; the rest
// is the search state.
//
// There is one process-wide record for the find dialog and one for the replace dialog, each
// alive from its dialog's opening to its closing (or the last editor window's end). Searches
// without a dialog use a temporary record of the same layout. Records are fixed, zero-filled
// global blocks, so a record pointer stays valid while windows move their instances.
//
// What stays true: the working search text holds at most 499 characters and its terminator,
// and search_length is its length; the two buffers hold at most 499 characters each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

// Flags of the find/replace structure.
constexpr uint32_t FR_DOWN = 0x1;
constexpr uint32_t FR_WHOLEWORD = 0x2;
constexpr uint32_t FR_MATCHCASE = 0x4;
constexpr uint32_t FR_FINDNEXT = 0x8;
constexpr uint32_t FR_REPLACE = 0x10;
constexpr uint32_t FR_REPLACEALL = 0x20;
constexpr uint32_t FR_DIALOGTERM = 0x40;
// The areas searched, besides the standard bits.
constexpr uint32_t kFindAreaMainText = 0x100000;  // the main text of a window that is its own top control
constexpr uint32_t kFindAreaTextFrames = 0x200000;
constexpr uint32_t kFindAreaHeadersFooters = 0x400000;
constexpr uint32_t kFindAreaFootnotes = 0x800000;
constexpr uint32_t kFindDialogStartFlags = FR_DOWN | kFindAreaMainText;

// Search options (offset 88).
constexpr uint16_t kFindNoSelect = 0x2;
constexpr uint16_t kFindNoMessages = 0x4;
constexpr uint16_t kFindReplaceAllRunning = 0x8;
// Ours: the footnote text window was searched in the running replace all. It bounds the
// replace all, which would otherwise restart the footnotes for ever when the replacement
// contains the search text.
constexpr uint16_t kFindFootnoteTextDone = 0x10;

constexpr int kFindTextLimit = 499;     // characters of every text, without the terminator
constexpr int kFindBufferBytes = 1000;  // 500 characters with the terminator

#pragma pack(push, 1)
// The standard find/replace structure of 64-bit Windows (80 bytes, natural alignment).
struct FindReplaceFields {
  uint32_t size;  // 80
  uint32_t padding1;
  HWND owner;  // the control window that receives the dialog's events: the search target
  HINSTANCE instance;
  uint32_t flags;
  uint32_t padding2;
  WCHAR* find_what;     // the record's find-what buffer
  WCHAR* replace_with;  // the replace-with buffer (replace dialog), else null
  uint16_t find_what_bytes;     // 1000
  uint16_t replace_with_bytes;  // 1000 for the replace dialog, else 0
  uint32_t padding3;
  LPARAM custom_data;
  void* hook;
  const WCHAR* template_name;
};
static_assert(sizeof(FindReplaceFields) == 80);
static_assert(offsetof(FindReplaceFields, owner) == 8 && offsetof(FindReplaceFields, flags) == 24 &&
              offsetof(FindReplaceFields, find_what) == 32 && offsetof(FindReplaceFields, replace_with) == 40 &&
              offsetof(FindReplaceFields, find_what_bytes) == 48 && offsetof(FindReplaceFields, replace_with_bytes) == 50);

struct FindDialogRecord {
  FindReplaceFields fr;
  HWND dialog;
  uint16_t options;
  int32_t start_position;  // -1: from the selection
  int32_t found_position;  // -1: none
  WCHAR search_text[kFindBufferBytes / 2];  // upper-cased when case is ignored
  WCHAR find_what[kFindBufferBytes / 2];
  WCHAR replace_with[kFindBufferBytes / 2];
  int32_t match_start;  // indexes of the last match in the searched text
  int32_t match_end;
  int32_t match_cut_off;  // 1: the last candidate ran into the end (or start) of its block
  uint16_t search_length;
};
static_assert(sizeof(FindDialogRecord) == 3112);
static_assert(offsetof(FindDialogRecord, dialog) == 80 && offsetof(FindDialogRecord, options) == 88 &&
              offsetof(FindDialogRecord, start_position) == 90 && offsetof(FindDialogRecord, found_position) == 94 &&
              offsetof(FindDialogRecord, search_text) == 98 && offsetof(FindDialogRecord, find_what) == 1098 &&
              offsetof(FindDialogRecord, replace_with) == 2098 && offsetof(FindDialogRecord, match_start) == 3098 &&
              offsetof(FindDialogRecord, match_end) == 3102 && offsetof(FindDialogRecord, match_cut_off) == 3106 &&
              offsetof(FindDialogRecord, search_length) == 3110);
#pragma pack(pop)

enum class FindDialogKind : int { kFind = 0, kReplace = 1 };

// A fixed zero-filled record with its buffers wired; the start and found positions are -1.
// Null when memory is short.
FindDialogRecord* AllocFindRecord(bool replace);
void FreeFindRecord(FindDialogRecord* record);

// The process-wide record of a dialog kind, null when none.
FindDialogRecord* GetFindRecord(FindDialogKind kind);
void SetFindRecord(FindDialogKind kind, FindDialogRecord* record);
// True for either process-wide record.
bool IsProcessFindRecord(const FindDialogRecord* record);

// Copies at most 499 characters of text (null: empty) into a 500-character buffer.
void CopyFindText(WCHAR* buffer, const WCHAR* text);
// The working search text from the find-what buffer, upper-cased unless case matters.
void PrepareSearchText(FindDialogRecord* record);

}  // namespace qd
