// SectionList: the per-window table that ties the PieceSectionRecords of a native image's
// pieces to the SectionRecords of its section part.
//
// The instance's section_list points to the list (null while it has never grown, and after
// FreeSectionList). Entries are {section format id, six header/footer link ids} as written,
// with the references a reader takes and the images a writer makes per slot. The array is
// not resized while in_use > 0 (11843); count <= capacity; entries beyond count are zero.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"
#include "store/section_entry.h"

namespace qd {

struct CEditorInstance;

constexpr ErrorCode kErrorSectionListInUse = 11843;
constexpr ErrorCode kErrorSectionListNoStorage = 11841;
constexpr ErrorCode kErrorSectionListNegative = 44610;
constexpr ErrorCode kErrorSectionTableEmpty = 15955;
constexpr ErrorCode kErrorSectionIdUnknown = 15956;

struct HeaderFooterSlot {
  uint16_t link_written;  // no reference
  uint16_t link_held;     // one reference on the registry entry
  uint16_t same_as;       // 1-based index of an earlier entry with the same link
  HGLOBAL content;           // a whole native image of the window's document
  uint32_t content_bytes;    // its bare pieces: this many bytes behind its header
  uint16_t content_pieces;
  HGLOBAL objects;
  uint32_t objects_bytes;
  uint16_t object_count;
};

struct SectionListEntry {
  int16_t format_written;  // no reference
  int16_t format_held;     // one reference on the section format table entry
  HeaderFooterSlot slots[kHeaderFooterKinds];
};

struct SectionList {
  SectionListEntry* entries;
  uint16_t count;
  uint16_t capacity;
  uint16_t in_use;
};

// The window's list, null when it has none.
SectionList* GetSectionList(const CEditorInstance* instance);
// Appends n zeroed entries: capacity at least 2, at least doubling when it must grow.
[[nodiscard]] ErrorCode GrowSectionList(CEditorInstance* instance, int32_t n);
// The 1-based index of the entry written with this format and these links, appending one
// when none matches.
[[nodiscard]] ErrorCode FindOrAddSectionListEntry(CEditorInstance* instance, const SectionEntry& section,
                                                  uint16_t* index);
// Releases every held reference and frees every slot image and the list. It goes on past a
// failed release so that nothing is left held; the first error is returned.
ErrorCode FreeSectionList(CEditorInstance* instance);

}  // namespace qd
