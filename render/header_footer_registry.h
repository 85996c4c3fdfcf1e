// HeaderFooterRegistry: the process-wide table of header and footer windows, created at
// module start-up. Shut-down destroys each link's window, then frees the table.
//
// What stays true: entries are sorted by link id, ids are unique and in 1..65535, a new
// entry takes the lowest free id, and count <= capacity. An entry whose reference count
// reaches 0 is removed at once (its window destroyed), so a stored count is always >= 1.
#pragma once

#include <cstdint>
#include <memory>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

constexpr ErrorCode kErrorRegistryEmpty = 0x3E50;     // a reference added to an empty registry
constexpr ErrorCode kErrorRegistryNoArray = 0x3E53;   // a release with no entries at all
constexpr ErrorCode kErrorRegistryUnknownId = 0x3E54; // a release of an id not held
constexpr int32_t kUnmeasuredHeight = 400;             // twips, until the window is measured
constexpr int32_t kHeaderFooterSpacing = 30;           // twips below a measured document

// What a link holds besides its id and count.
struct HeaderFooterWindowRecord {
  HWND window;
  int32_t measured_height;  // twips at zoom 100: the document height + 30
  int32_t measured_width;   // twips; 0 = measure again
  void* destroy_context;    // always null
  // The height may be out of date (the window was painted with other page numbers): read
  // again from the window's own layout when it is next asked for.
  bool height_cleared = false;
};

struct HeaderFooterLink {
  uint16_t id;
  int32_t reference_count;
  HeaderFooterWindowRecord record;
};

class HeaderFooterRegistry {
 public:
  HeaderFooterRegistry() = default;
  ~HeaderFooterRegistry();
  HeaderFooterRegistry(const HeaderFooterRegistry&) = delete;
  HeaderFooterRegistry& operator=(const HeaderFooterRegistry&) = delete;

  // A window already held gets one more reference and keeps its id.
  [[nodiscard]] ErrorCode Add(const HeaderFooterWindowRecord& record, uint16_t* id);
  // *id unchanged when held, 0 when not; kErrorRegistryEmpty when there are no entries.
  [[nodiscard]] ErrorCode AddRef(uint16_t* id);
  // One reference less (all of them with force); at 0 the entry goes and its window is
  // destroyed (DestroyHeaderFooterWindow) after the entry left the table.
  [[nodiscard]] ErrorCode Release(uint16_t id, bool force);
  // The reference count and the record; 0 (record cleared) when the id is not held.
  int32_t Find(uint16_t id, HeaderFooterWindowRecord* record) const;
  // The id holding the window, 0 when none.
  uint16_t FindWindow(HWND window) const;
  void InvalidateHeight(HWND window);
  // Keeps the measured width: the next reader takes the height from the window's layout.
  void ClearHeight(HWND window);
  void SetMeasured(uint16_t id, int32_t height, int32_t width);
  // Destroys every window and empties the table (module shut-down).
  void DestroyAll();

  // Grows or shrinks the array as the table's rule says; false when memory ran out.
  [[nodiscard]] bool Resize(uint16_t n);
  uint16_t count() const { return count_; }
  uint16_t capacity() const { return capacity_; }
  const HeaderFooterLink& at(uint16_t i) const { return entries_[i]; }
  bool Check() const;

 private:
  int IndexOf(uint16_t id) const;
  std::unique_ptr<HeaderFooterLink[]> entries_;
  uint16_t count_ = 0;
  uint16_t capacity_ = 0;
};

// The table of the process; null outside module start-up and shut-down.
HeaderFooterRegistry* ProcessHeaderFooterRegistry();

}  // namespace qd
