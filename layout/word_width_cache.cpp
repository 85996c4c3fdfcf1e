// The word width cache: a fixed table of buckets with two ways each.
#include "layout/word_width_cache.h"

#include <cstring>
#include <memory>

namespace qd {

namespace {

constexpr uint32_t kBucketCount = 2048;  // 4096 entries of 80 bytes: 320 KiB for the process

struct WordWidthEntry {
  uint64_t hash;  // 0: empty
  uint64_t font;
  uint64_t context;
  uint32_t effects;
  int32_t width;
  int32_t height;
  uint16_t count;
  WCHAR text[kCachedWordMax];
};

struct Bucket {
  WordWidthEntry ways[2];
  uint8_t newer;  // the way written last
};

// The process's one table; guarded by the component lock (see the header).
struct WordWidthTable {
  std::unique_ptr<Bucket[]> buckets;
  uint64_t hits = 0;
  uint64_t misses = 0;
};

WordWidthTable& Table() {
  static WordWidthTable table;
  return table;
}

Bucket* Buckets() {
  WordWidthTable& table = Table();
  if (!table.buckets) table.buckets.reset(new (std::nothrow) Bucket[kBucketCount]());
  return table.buckets.get();
}

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

uint64_t HashKey(const WordWidthKey& key) {
  // Four characters a step: a word's hash is one short chain of multiplies, not one per
  // character.
  uint64_t h = 1469598103934665603ull;
  int i = 0;
  for (; i + 4 <= key.count; i += 4) {
    uint64_t four = 0;
    std::memcpy(&four, key.text + i, sizeof four);
    h = (h ^ four) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  for (; i < key.count; ++i) h = (h ^ key.text[i]) * 1099511628211ull;
  h = Mix(h, key.font);
  h = Mix(h, key.context);
  h = Mix(h, key.effects);
  h = Mix(h, static_cast<uint64_t>(key.count));
  return h == 0 ? 1 : h;
}

bool Matches(const WordWidthEntry& e, uint64_t hash, const WordWidthKey& key) {
  return e.hash == hash && e.font == key.font && e.context == key.context && e.effects == key.effects &&
         e.count == key.count && std::memcmp(e.text, key.text, sizeof(WCHAR) * static_cast<size_t>(key.count)) == 0;
}

bool Cacheable(const WordWidthKey& key) { return key.count > 0 && key.count <= kCachedWordMax && key.font != 0; }

}  // namespace

bool LookupWordWidth(const WordWidthKey& key, int32_t* width, int32_t* height) {
  if (!Cacheable(key)) return false;
  Bucket* buckets = Buckets();
  if (!buckets) return false;
  const uint64_t hash = HashKey(key);
  Bucket& bucket = buckets[hash % kBucketCount];
  for (const WordWidthEntry& e : bucket.ways) {
    if (Matches(e, hash, key)) {
      *width = e.width;
      *height = e.height;
      ++Table().hits;
      return true;
    }
  }
  ++Table().misses;
  return false;
}

void StoreWordWidth(const WordWidthKey& key, int32_t width, int32_t height) {
  if (!Cacheable(key)) return;
  Bucket* buckets = Buckets();
  if (!buckets) return;
  const uint64_t hash = HashKey(key);
  Bucket& bucket = buckets[hash % kBucketCount];
  // Fill an empty way first; else evict the older one.
  int way = bucket.ways[0].hash == 0 ? 0 : bucket.ways[1].hash == 0 ? 1 : 1 - bucket.newer;
  WordWidthEntry& e = bucket.ways[way];
  e.hash = hash;
  e.font = key.font;
  e.context = key.context;
  e.effects = key.effects;
  e.width = width;
  e.height = height;
  e.count = static_cast<uint16_t>(key.count);
  std::memcpy(e.text, key.text, sizeof(WCHAR) * static_cast<size_t>(key.count));
  bucket.newer = static_cast<uint8_t>(way);
}

void ClearWordWidthCache() {
  WordWidthTable& table = Table();
  if (table.buckets) std::memset(static_cast<void*>(table.buckets.get()), 0, sizeof(Bucket) * kBucketCount);
  table.hits = table.misses = 0;
}

WordWidthCacheStats GetWordWidthCacheStats() {
  const WordWidthTable& table = Table();
  return {table.hits, table.misses, kBucketCount * 2, static_cast<uint32_t>(sizeof(Bucket) * kBucketCount)};
}

}  // namespace qd
