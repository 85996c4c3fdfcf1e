// RangeFieldList: one of the seven per-window lists of position ranges, by kind, and its
// RangeFieldEntry. Positions are 0-based document positions; an entry covers start up to,
// not including, end (end too in an end-inclusive list).
//
// Entries are plain records so that the arrays can be moved as bytes: an entry owns its two
// strings (new[], null for none) and whoever drops an entry frees them (FreeRangeFieldStrings).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

constexpr int kWatchedLengths = 16;

struct RangeFieldEntry {
  int32_t start;
  int32_t end;
  uint32_t flags;             // the low 16 bits are the entry's flag word
  int32_t remembered_length;  // -1 when none
  COLORREF colour;
  uint8_t percentage;
  int32_t user_value;
  WCHAR* name;  // owned; the region's user, the author, or a free text
  uint16_t id;
  uint32_t time_low;  // FILETIME of the creation, UTC
  uint32_t time_high;
  WCHAR* second;  // owned; a comment's text, a target's name
  uint32_t extra;
};

struct RangeFieldList {
  uint32_t kind_and_behaviour;  // kind << 16 | behaviour bits
  RangeFieldEntry* entries;     // owned (new[])
  uint16_t count;
  uint16_t capacity;
  uint32_t list_options;        // 0x80000 at creation
  uint16_t id_limit;            // 8192
  uint16_t default_display;     // 1; editable regions 2, footnotes 4
  // Footnotes only (kind 6).
  int16_t start_number;
  uint16_t number_format;
  uint16_t renumber_from;       // 0: no renumbering pending
  HWND text_window;             // every footnote's text, hidden; owned
  HWND edit_window;             // one page's footnotes in page view; owned
  uint16_t edit_page;           // 0: the editor is closed
  int32_t edit_section;
  uint16_t edit_first, edit_last;
  int32_t anchor_x, anchor_y;   // twips of the edited area's top left corner; -1 when closed
  int32_t text_width;           // twips last given to the text window; 0 none
  uintptr_t edit_undo_token;    // the undo record the open editor keeps
  // Entries removed during the current message, freed after it (owned, new[]).
  RangeFieldEntry* removed;
  uint16_t removed_count;
  uint16_t removed_capacity;
  int32_t in_use;  // raised while an operation holds a pointer into the entries
  uint8_t* id_map;  // one bit per id (id - 1), owned
  uint16_t id_map_length;
  uint8_t* id_snapshot;  // the id map before a bulk change, owned
  uint16_t id_snapshot_length;
  bool marked_for_purge;  // an edit kept an emptied entry alive
  // The length watch around one text edit: the entries given a remembered length (or added)
  // since the watch began, with their index then, so that the notice needs no whole pass.
  bool watching_lengths;
  bool lengths_set;      // some entry may hold a remembered length other than -1
  bool watch_overflowed;
  uint8_t watched_count;
  uint16_t watched_ids[kWatchedLengths];
  uint16_t watched_at[kWatchedLengths];
  // Lists that merge at any depth: the entries are in start order and no pair is left that
  // the merge would join (as a whole merge pass leaves them), and no entry is longer than
  // longest_bound. Writers that cannot keep this clear it.
  bool fully_merged;
  int32_t longest_bound;
  bool whole_passes;  // neither is kept: every edit passes over all entries (a check of both)
};

constexpr uint32_t kRangeNests = 0x1;
constexpr uint32_t kRangeNestsAndMerges = 0x2;
constexpr uint32_t kRangeOverlapFreely = 0x4;
constexpr uint32_t kRangeEndInclusive = 0x8;
constexpr uint32_t kRangePositionOnly = 0x10;
constexpr uint32_t kRangeReplies = 0x20;
constexpr uint32_t kRangeDropDeletedText = 0x40;  // typed over: an entry survives empty
constexpr uint32_t kRangeInsertAtStartMoves = 0x80;
constexpr int kTrackedChangeKind = 2;

inline uint32_t RangeBehaviour(const RangeFieldList& list) { return list.kind_and_behaviour & 0xFFFF; }
inline int RangeKind(const RangeFieldList& list) { return static_cast<int>(list.kind_and_behaviour >> 16); }

// Frees the entry's strings and forgets them.
void FreeRangeFieldStrings(RangeFieldEntry* entry);

}  // namespace qd
