// The remembered common section width: taken again only after the sections changed.
#include "format/section_width_cache.h"

#include <cassert>

#include "core/editor_instance.h"
#include "format/section_ops.h"
#include "store/section_entries.h"

namespace qd {
namespace {

// The one place that runs the merge, used to fill the cache and to check it in debug builds. On an
// error *width is not written.
ErrorCode MergeCommonSectionWidth(const CEditorInstance* instance, bool text_size, int32_t* width) {
  SectionValues answer{};
  SectionFormat maximum{};
  const ErrorCode rc = GetCommonSectionFormat(instance, kAllSections, &answer, nullptr, &maximum, text_size);
  if (rc != kOk) return rc;
  *width = answer.format.text_width > 0 ? answer.format.text_width : maximum.text_width;
  return kOk;
}

}  // namespace

ErrorCode GetCommonSectionWidth(const CEditorInstance* instance, bool text_size, int32_t* width) {
  SectionWidthCache& cache = instance->section_widths;
  const uint8_t kind = text_size ? 1 : 2;
  // Both stamps are read before the merge, so a change during it would leave an older stamp and
  // the next call merges again.
  const uint64_t epoch = instance->section_numbers.layout_epoch;
  const uint64_t generation = SectionEntryGeneration();
  // There is one slot for both kinds: asking for the text width and then the page width merges
  // again. A zeroed cache misses, since kind is 1 or 2.
  if (cache.known == kind && cache.layout_epoch == epoch && cache.entry_generation == generation) {
#ifndef NDEBUG
    int32_t merged = 0;
    const ErrorCode rc = MergeCommonSectionWidth(instance, text_size, &merged);
    assert(rc == cache.error && (rc != kOk || merged == cache.width) && "the remembered section width is stale");
#endif
    // A remembered failure is answered too, with *width left alone.
    if (cache.error == kOk) *width = cache.width;
    return cache.error;
  }
  int32_t merged = 0;
  const ErrorCode rc = MergeCommonSectionWidth(instance, text_size, &merged);
  cache = SectionWidthCache{};
  cache.layout_epoch = epoch;
  cache.entry_generation = generation;
  cache.width = merged;
  cache.error = rc;
  cache.known = kind;
  if (rc == kOk) *width = merged;
  return rc;
}

}  // namespace qd
