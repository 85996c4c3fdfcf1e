// The text metrics cache: a small direct-mapped table.
#include "layout/text_metrics_cache.h"

#include <memory>

namespace qd {

namespace {

// Finds the text metrics of a font in a measuring context without asking GDI again. The handle and
// the context signature are hashed to one slot, and a hit needs both keys to match in full, so two
// pairs that share a slot evict each other but do not answer for each other. TextMetricsCopy takes
// a snapshot of the slots and probes it with the same hash.
constexpr uint32_t kSlotCount = 64;  // a document uses few fonts

struct MetricsSlot {
  HFONT font;  // null: empty
  uint64_t context;
  TEXTMETRICW metrics;
};

// The process's one table; guarded by the component lock (see the header).
MetricsSlot g_slots[kSlotCount];

uint32_t SlotOf(HFONT font, uint64_t context) {
  uint64_t h = reinterpret_cast<uint64_t>(font) * 0x9E3779B97F4A7C15ull;
  h ^= context + (h >> 29);
  h *= 0xBF58476D1CE4E5B9ull;
  // The shift leaves the top six bits, 0 to 63; a larger kSlotCount needs a smaller shift, or its
  // upper slots stay empty.
  return static_cast<uint32_t>(h >> 58) % kSlotCount;
}

}  // namespace

bool LookupTextMetrics(HFONT font, uint64_t context, TEXTMETRICW* metrics) {
  // An empty slot has a null font and context 0, which a null handle with context 0 would match.
  if (font == nullptr) return false;
  const MetricsSlot& slot = g_slots[SlotOf(font, context)];
  if (slot.font != font || slot.context != context) return false;
  *metrics = slot.metrics;
  return true;
}

void StoreTextMetrics(HFONT font, uint64_t context, const TEXTMETRICW& metrics) {
  if (font == nullptr) return;
  g_slots[SlotOf(font, context)] = MetricsSlot{font, context, metrics};
}

struct TextMetricsCopy::Held {
  MetricsSlot slots[kSlotCount];
};

TextMetricsCopy::TextMetricsCopy() : slots_(std::make_unique<Held>()) {
  for (uint32_t i = 0; i < kSlotCount; ++i) slots_->slots[i] = g_slots[i];
}

TextMetricsCopy::~TextMetricsCopy() = default;

bool TextMetricsCopy::Peek(HFONT font, uint64_t context, TEXTMETRICW* metrics) const {
  if (font == nullptr) return false;
  const MetricsSlot& slot = slots_->slots[SlotOf(font, context)];
  if (slot.font != font || slot.context != context) return false;
  *metrics = slot.metrics;
  return true;
}

void ClearTextMetricsCache() {
  for (MetricsSlot& slot : g_slots) slot = MetricsSlot{};
}

}  // namespace qd
