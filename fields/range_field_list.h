// RangeFieldList: one of the seven per-window lists of position ranges, by kind.
//
// Least form of the fields subsystem: the entries' positions and the behaviour bits that the
// text store's edit shift reads. Entries are 0-based document positions.
#pragma once

#include <cstdint>

namespace qd {

struct RangeFieldEntry {
  int32_t start;
  int32_t end;
  uint32_t flags;
  int32_t remembered_length;  // -1 when none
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
  // Entries removed during the current message, freed after it (owned, new[]).
  RangeFieldEntry* removed;
  uint16_t removed_count;
};

constexpr uint32_t kRangeEndInclusive = 0x8;
constexpr uint32_t kRangePositionOnly = 0x10;
constexpr uint32_t kRangeDropDeletedText = 0x40;
constexpr uint32_t kRangeInsertAtStartMoves = 0x80;
constexpr int kTrackedChangeKind = 2;

inline uint32_t RangeBehaviour(const RangeFieldList& list) { return list.kind_and_behaviour & 0xFFFF; }

}  // namespace qd
