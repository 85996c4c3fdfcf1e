// The process-wide cache of measured word widths: line breaking measures the same words
// over and over, and a hit costs a hash and a compare instead of a trip through the font.
//
// A width is keyed by everything that decides it: the font handle (a freed font id gets a
// new handle, so a reused id never hits an old width), the measuring context's signature
// (resolution, mapping and technology of the information context), the caps effects and
// small-caps percent, and the exact characters. A hit therefore answers exactly what
// measuring the same characters would. The table has a fixed size (two ways per bucket, the
// older way evicted), so its memory does not grow with the document. Words longer than
// kCachedWordMax characters are not cached.
//
// Guarded by the component lock: layout runs inside dispatched messages only; lines broken
// ahead on worker threads read a copy (CopyWordWidths).
#pragma once

#include <cstdint>
#include <memory>

#include "qdwin/types.h"

namespace qd {

constexpr int kCachedWordMax = 26;

struct WordWidthKey {
  uint64_t font;       // HFONT value
  uint64_t context;    // signature of the information context
  uint32_t effects;    // caps effects and small-caps percent
  const WCHAR* text;
  int count;
};

// True with *width when the cache holds the key.
bool LookupWordWidth(const WordWidthKey& key, int32_t* width);
// A copy of the table as it stands, for worker threads that measure ahead while the
// pass's thread goes on storing into the table itself. Peek answers what LookupWordWidth
// would have answered when the copy was made, and reads the copy only.
class WordWidthCopy {
 public:
  WordWidthCopy();
  ~WordWidthCopy();
  WordWidthCopy(const WordWidthCopy&) = delete;
  WordWidthCopy& operator=(const WordWidthCopy&) = delete;
  bool Peek(const WordWidthKey& key, int32_t* width) const;

 private:
  struct Held;
  std::unique_ptr<Held> table_;
};void StoreWordWidth(const WordWidthKey& key, int32_t width);
// Empties the cache (tests, and whenever measuring itself changes).
void ClearWordWidthCache();

struct WordWidthCacheStats {
  uint64_t hits;
  uint64_t misses;
  uint32_t capacity;  // entries
  uint32_t bytes;     // memory of the whole table
};
WordWidthCacheStats GetWordWidthCacheStats();

}  // namespace qd
