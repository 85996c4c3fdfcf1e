// The header/footer registry: a sorted array of links with the table's own growth rule.
#include "render/header_footer_registry.h"

#include <algorithm>
#include <new>

#include "core/process_tables.h"
#include "render/header_footer_windows.h"

namespace qd {

HeaderFooterRegistry::~HeaderFooterRegistry() { DestroyAll(); }

// Binary search, so it depends on entries_ being sorted by id; on an empty table both ends are
// equal and the answer is -1.
int HeaderFooterRegistry::IndexOf(uint16_t id) const {
  const HeaderFooterLink* begin = entries_.get();
  const HeaderFooterLink* end = begin + count_;
  const HeaderFooterLink* it =
      std::lower_bound(begin, end, id, [](const HeaderFooterLink& e, uint16_t v) { return e.id < v; });
  return it != end && it->id == id ? static_cast<int>(it - begin) : -1;
}

bool HeaderFooterRegistry::Resize(uint16_t n) {
  if (n == 0) {
    entries_.reset();
    count_ = capacity_ = 0;
    return true;
  }
  const uint32_t target = std::max<uint32_t>(n, 2);
  // The array stays as it is while target <= capacity < 2 * target, so small changes of the count
  // don't reallocate. Capacity 8 serves 5 to 8 entries; at 4 entries it is halved.
  if (capacity_ >= target && capacity_ < 2 * target) return true;
  uint32_t wanted = target;
  // Growth by less than double is rounded up to double: capacity 4 asked for 5 becomes 8. A shrink
  // goes down by at most half per call, and 0xFFFF bounds the result because capacity_ has 16
  // bits.
  if (target > capacity_ && target < 2u * capacity_) wanted = 2u * capacity_;
  wanted = std::min<uint32_t>(std::max<uint32_t>(wanted, capacity_ / 2u), 0xFFFF);
  std::unique_ptr<HeaderFooterLink[]> grown(new (std::nothrow) HeaderFooterLink[wanted]);
  if (!grown) return false;
  std::copy(entries_.get(), entries_.get() + std::min<uint32_t>(count_, wanted), grown.get());
  entries_ = std::move(grown);
  capacity_ = static_cast<uint16_t>(wanted);
  return true;
}

ErrorCode HeaderFooterRegistry::Add(const HeaderFooterWindowRecord& record, uint16_t* id) {
  *id = 0;
  // A window is held under one id only, so the whole table is searched by handle first; on a hit
  // the rest of the given record is ignored.
  for (uint16_t i = 0; i < count_; ++i) {
    if (entries_[i].record.window == record.window) {
      ++entries_[i].reference_count;
      *id = entries_[i].id;
      return kOk;
    }
  }
  // The 0xFFFF test comes first because count_ + 1 would wrap to 0, and Resize(0) frees the array.
  if (count_ == 0xFFFF || !Resize(static_cast<uint16_t>(count_ + 1))) return kErrorRegistryEmpty;
  // The lowest free id: entry i holds id i + 1 until the first gap.
  uint16_t k = 0;
  while (k < count_ && entries_[k].id == k + 1) ++k;
  // With ids 1, 2, 4 the gap is at k = 2: entry 4 moves up one slot and the new entry gets id 3,
  // which keeps the order IndexOf searches by.
  std::move_backward(entries_.get() + k, entries_.get() + count_, entries_.get() + count_ + 1);
  entries_[k] = HeaderFooterLink{static_cast<uint16_t>(k + 1), 1, record};
  ++count_;
  *id = static_cast<uint16_t>(k + 1);
  return kOk;
}

ErrorCode HeaderFooterRegistry::AddRef(uint16_t* id) {
  if (count_ == 0) {
    *id = 0;
    return kErrorRegistryEmpty;
  }
  const int i = IndexOf(*id);
  // An id not held is reported through *id = 0 together with kOk, so callers must look at both.
  if (i < 0) {
    *id = 0;
    return kOk;
  }
  ++entries_[i].reference_count;
  return kOk;
}

ErrorCode HeaderFooterRegistry::Release(uint16_t id, bool force) {
  if (!entries_) return kErrorRegistryNoArray;
  const int i = IndexOf(id);
  if (i < 0) return kErrorRegistryUnknownId;
  HeaderFooterLink& entry = entries_[i];
  entry.reference_count = force ? 0 : entry.reference_count - 1;
  if (entry.reference_count > 0) return kOk;
  // The entry leaves the table before its window goes, so nothing reached from the
  // destruction can find a link whose window is half destroyed.
  const HeaderFooterLink gone = entry;
  // The shift overwrites the entry's slot, so `entry` no longer names the removed link and the
  // destruction below works on the copy `gone`.
  std::move(entries_.get() + i + 1, entries_.get() + count_, entries_.get() + i);
  --count_;
  (void)Resize(count_);  // a failed shrink keeps the larger array: still correct
  DestroyHeaderFooterWindow(gone);
  return kOk;
}

int32_t HeaderFooterRegistry::Find(uint16_t id, HeaderFooterWindowRecord* record) const {
  const int i = IndexOf(id);
  if (i < 0) {
    if (record != nullptr) *record = HeaderFooterWindowRecord{};
    return 0;
  }
  if (record != nullptr) *record = entries_[i].record;
  return entries_[i].reference_count;
}

uint16_t HeaderFooterRegistry::FindWindow(HWND window) const {
  if (window == nullptr) return 0;
  for (uint16_t i = 0; i < count_; ++i) {
    if (entries_[i].record.window == window) return entries_[i].id;
  }
  return 0;
}

void HeaderFooterRegistry::InvalidateHeight(HWND window) {
  for (uint16_t i = 0; i < count_; ++i) {
    // GetHeaderFooterArea compares this width with the section's text width; 0 makes them differ,
    // so the window is measured again.
    if (entries_[i].record.window == window && entries_[i].reference_count != 0) entries_[i].record.measured_width = 0;
  }
}

void HeaderFooterRegistry::ClearHeight(HWND window) {
  for (uint16_t i = 0; i < count_; ++i) {
    if (entries_[i].record.window == window && entries_[i].reference_count != 0) entries_[i].record.height_cleared = true;
  }
}

void HeaderFooterRegistry::SetMeasured(uint16_t id, int32_t height, int32_t width) {
  const int i = IndexOf(id);
  if (i < 0) return;
  entries_[i].record.measured_height = height;
  entries_[i].record.measured_width = width;
  entries_[i].record.height_cleared = false;
}

// Going from the last entry down spares Release the shifting, and count_ is read afresh each round
// because destroying a window runs other code.
void HeaderFooterRegistry::DestroyAll() {
  while (count_ > 0) (void)Release(entries_[count_ - 1].id, true);
  (void)Resize(0);
}

bool HeaderFooterRegistry::Check() const {
  if (count_ > capacity_) return false;
  for (uint16_t i = 0; i < count_; ++i) {
    if (entries_[i].id == 0 || entries_[i].reference_count < 1) return false;
    // Strictly rising ids cover both the sort order and uniqueness.
    if (i > 0 && entries_[i - 1].id >= entries_[i].id) return false;
  }
  return true;
}

HeaderFooterRegistry* ProcessHeaderFooterRegistry() { return GetProcessTables().header_footers; }

}  // namespace qd
