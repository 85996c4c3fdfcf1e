// CFontTable: the process-wide table of interned fonts, created at module start-up and
// freed at shut-down (each entry's face name and font handle with it).
//
// Entries are sorted by id; a new entry takes the lowest free id. An entry lives while its
// reference count is above 0. The key is every field from height to size percent; face names
// compare exactly. Fields of a LOGFONTW outside the key (escapement, orientation, precisions,
// quality) do not tell fonts apart. The capacity follows the growable-array rule. Used on the
// editor thread only, under the message road's critical section.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "core/wide_string.h"
#include "qdwin/gdi_text.h"
#include "qdwin/types.h"

namespace qd {

struct FontKey {
  int32_t height;
  int32_t width;
  int32_t weight;
  uint8_t italic;
  uint8_t underline;  // underline kind bits
  uint8_t strike_out;
  uint8_t char_set;
  uint8_t pitch_and_family;
  CWideString face_name;
  uint16_t width_percent;
  uint16_t size_percent;
};

struct FontTableEntry {
  uint16_t id;
  int32_t references;
  FontKey key;
  HFONT font;
};

// Copies a key, duplicating the face name; false when memory is short.
[[nodiscard]] bool CopyFontKey(FontKey* destination, const FontKey& source);

class CFontTable {
 public:
  CFontTable() = default;
  ~CFontTable();
  CFontTable(const CFontTable&) = delete;
  CFontTable& operator=(const CFontTable&) = delete;

  // The id of an equal description with one more reference, or a new entry with its font
  // handle. Errors: kFontCreate, kFontIntern; a failure leaves the table as it was.
  [[nodiscard]] ErrorCode TryInternFont(const LOGFONTW& font, uint16_t size_percent,
                                        uint16_t width_percent, int16_t* id);
  // The id of an equal key with one more reference, else a new entry without font handle.
  [[nodiscard]] ErrorCode FindOrAddFontEntry(const FontKey& key, int16_t* id, bool* added);
  // One more reference; *id becomes 0 when the table does not hold it. kTableEmpty when empty.
  [[nodiscard]] ErrorCode TryAddRef(int16_t* id);
  // One reference less (all with force). kReleaseEmpty, kReleaseUnknownId.
  [[nodiscard]] ErrorCode TryRelease(int16_t id, bool force);

  // The reference count, 0 when the id is not in the table (nothing written then).
  int32_t ReadFontEntry(int16_t id, FontKey* key) const;
  int32_t GetFontDescription(int16_t id, LOGFONTW* font, uint16_t* size_percent,
                             uint16_t* width_percent) const;
  HFONT GetFontHandle(int16_t id) const;

  uint16_t count() const { return count_; }
  uint16_t capacity() const { return capacity_; }

 private:
  int FindIndex(int16_t id) const;
  [[nodiscard]] bool SetCapacityFor(uint16_t n);
  void RemoveAt(int index);

  FontTableEntry* entries_ = nullptr;
  uint16_t count_ = 0;
  uint16_t capacity_ = 0;
};

// A copy of the description at size_percent (height scaled with MulDiv), proof quality,
// without underline and strike-out (drawn separately). Null when it cannot be created.
HFONT CreateScaledFont(const LOGFONTW& font, uint16_t size_percent);

// The process table's operations, throwing as the message handlers expect.
int16_t InternFont(const LOGFONTW& font, uint16_t size_percent, uint16_t width_percent);
int16_t AddRefCachedFont(int16_t id);
void ReleaseFont(int16_t id, bool force);
int32_t GetFontDescription(int16_t id, LOGFONTW* font, uint16_t* size_percent, uint16_t* width_percent);
HFONT GetFontHandle(int16_t id);
int32_t ReadFontEntry(int16_t id, FontKey* key);

// The process font table (null outside module start-up and shut-down).
CFontTable* ProcessFontTable();

}  // namespace qd
