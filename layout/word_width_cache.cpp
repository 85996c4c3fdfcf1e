// The word width cache: a fixed table of buckets with two ways each.
//
// A key's font, context signature and effects are interned as a face number, so that an
// entry (face, characters, width) fills one cache line: a hit reads one line, or two when
// the word sits in the second way. The face table is small and fixed; when it is full, it
// and the word table are emptied together, so a face number never stands for two faces.
#include "layout/word_width_cache.h"

#include <cstring>
#include <memory>

namespace qd {

namespace {

constexpr uint32_t kBucketCount = 8192;  // 16,384 entries of 64 bytes: 1 MiB for the process (a book's words)
constexpr uint32_t kFaceCount = 256;     // faces in use at once (fonts x contexts x effects)

struct alignas(64) WordWidthEntry {
  uint32_t tag;    // high bits of the hash, never 0; 0: empty
  uint16_t face;   // 1-based face number
  uint16_t count;
  int32_t width;
  WCHAR text[kCachedWordMax];
};
static_assert(sizeof(WordWidthEntry) == 64, "one entry, one cache line");

struct Bucket {
  WordWidthEntry ways[2];
};

struct Face {
  uint64_t font;
  uint64_t context;
  uint32_t effects;
};

// The process's one table; guarded by the component lock (see the header).
struct WordWidthTable {
  Bucket buckets[kBucketCount];
  uint8_t newer[kBucketCount];  // the way written last
  Face faces[kFaceCount];
  uint32_t face_count = 0;
  uint32_t last_face = 0;  // 0-based index of the face found last
  uint64_t hits = 0;
  uint64_t misses = 0;
};

WordWidthTable& Table() {
  static WordWidthTable table;
  return table;
}

void ClearTable(WordWidthTable& table) {
  std::memset(static_cast<void*>(table.buckets), 0, sizeof table.buckets);
  std::memset(table.newer, 0, sizeof table.newer);
  table.face_count = 0;
  table.last_face = 0;
}

bool SameFace(const Face& f, const WordWidthKey& key) {
  return f.font == key.font && f.context == key.context && f.effects == key.effects;
}

// The key's 1-based face number; 0 when the key's face is not interned and `add` is false.
uint16_t FaceOf(WordWidthTable& table, const WordWidthKey& key, bool add) {
  if (table.last_face < table.face_count && SameFace(table.faces[table.last_face], key)) {
    return static_cast<uint16_t>(table.last_face + 1);
  }
  for (uint32_t i = 0; i < table.face_count; ++i) {
    if (SameFace(table.faces[i], key)) {
      table.last_face = i;
      return static_cast<uint16_t>(i + 1);
    }
  }
  if (!add) return 0;
  if (table.face_count == kFaceCount) ClearTable(table);
  table.faces[table.face_count] = Face{key.font, key.context, key.effects};
  table.last_face = table.face_count++;
  return static_cast<uint16_t>(table.last_face + 1);
}

uint64_t HashWord(const WordWidthKey& key, uint16_t face) {
  // Four characters a step: a word's hash is one short chain of multiplies, not one per
  // character.
  uint64_t h = 1469598103934665603ull ^ (static_cast<uint64_t>(face) << 8) ^ static_cast<uint64_t>(key.count);
  int i = 0;
  for (; i + 4 <= key.count; i += 4) {
    uint64_t four = 0;
    std::memcpy(&four, key.text + i, sizeof four);
    h = (h ^ four) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  for (; i < key.count; ++i) h = (h ^ key.text[i]) * 1099511628211ull;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}

uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32) | 1u; }

bool Matches(const WordWidthEntry& e, uint32_t tag, uint16_t face, const WordWidthKey& key) {
  if (e.tag != tag || e.face != face || e.count != key.count) return false;
  int i = 0;
  for (; i + 4 <= key.count; i += 4) {
    uint64_t held = 0, wanted = 0;
    std::memcpy(&held, e.text + i, sizeof held);
    std::memcpy(&wanted, key.text + i, sizeof wanted);
    if (held != wanted) return false;
  }
  for (; i < key.count; ++i) {
    if (e.text[i] != key.text[i]) return false;
  }
  return true;
}

// The key's 1-based face number, or 0; reads the table only.
uint16_t PeekFace(const WordWidthTable& table, const WordWidthKey& key) {
  const uint32_t last = table.last_face;
  if (last < table.face_count && SameFace(table.faces[last], key)) return static_cast<uint16_t>(last + 1);
  for (uint32_t i = 0; i < table.face_count; ++i) {
    if (SameFace(table.faces[i], key)) return static_cast<uint16_t>(i + 1);
  }
  return 0;
}

bool Cacheable(const WordWidthKey& key) { return key.count > 0 && key.count <= kCachedWordMax && key.font != 0; }

}  // namespace

bool LookupWordWidth(const WordWidthKey& key, int32_t* width) {
  if (!Cacheable(key)) return false;
  WordWidthTable& table = Table();
  const uint16_t face = FaceOf(table, key, false);
  if (face != 0) {
    const uint64_t hash = HashWord(key, face);
    const uint32_t tag = TagOf(hash);
    const Bucket& bucket = table.buckets[hash % kBucketCount];
    for (const WordWidthEntry& e : bucket.ways) {
      if (Matches(e, tag, face, key)) {
        *width = e.width;
        ++table.hits;
        return true;
      }
    }
  }
  ++table.misses;
  return false;
}

struct WordWidthCopy::Held {
  WordWidthTable table;
};

// Not value-initialised: every byte that is read is copied below.
WordWidthCopy::WordWidthCopy() : table_(new Held) {
  const WordWidthTable& from = Table();
  std::memcpy(static_cast<void*>(table_->table.buckets), from.buckets, sizeof from.buckets);
  std::memcpy(table_->table.faces, from.faces, sizeof from.faces);
  table_->table.face_count = from.face_count;
  table_->table.last_face = from.last_face;
}

WordWidthCopy::~WordWidthCopy() = default;

bool WordWidthCopy::Peek(const WordWidthKey& key, int32_t* width) const {
  if (!Cacheable(key)) return false;
  const WordWidthTable& table = table_->table;
  const uint16_t face = PeekFace(table, key);
  if (face == 0) return false;
  const uint64_t hash = HashWord(key, face);
  const uint32_t tag = TagOf(hash);
  for (const WordWidthEntry& e : table.buckets[hash % kBucketCount].ways) {
    if (Matches(e, tag, face, key)) {
      *width = e.width;
      return true;
    }
  }
  return false;
}

void StoreWordWidth(const WordWidthKey& key, int32_t width) {
  if (!Cacheable(key)) return;
  WordWidthTable& table = Table();
  const uint16_t face = FaceOf(table, key, true);
  const uint64_t hash = HashWord(key, face);
  const uint32_t index = static_cast<uint32_t>(hash % kBucketCount);
  Bucket& bucket = table.buckets[index];
  // Fill an empty way first; else evict the older one.
  const int way = bucket.ways[0].tag == 0 ? 0 : bucket.ways[1].tag == 0 ? 1 : 1 - table.newer[index];
  WordWidthEntry& e = bucket.ways[way];
  e.tag = TagOf(hash);
  e.face = face;
  e.count = static_cast<uint16_t>(key.count);
  e.width = width;
  std::memcpy(e.text, key.text, sizeof(WCHAR) * static_cast<size_t>(key.count));
  table.newer[index] = static_cast<uint8_t>(way);
}

void ClearWordWidthCache() {
  WordWidthTable& table = Table();
  ClearTable(table);
  table.hits = table.misses = 0;
}

WordWidthCacheStats GetWordWidthCacheStats() {
  const WordWidthTable& table = Table();
  return {table.hits, table.misses, kBucketCount * 2, static_cast<uint32_t>(sizeof(Bucket) * kBucketCount)};
}

}  // namespace qd
