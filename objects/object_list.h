// ObjectList: the process-wide list of embedded objects, created at module start-up.
//
// Entries are kept in one contiguous array sorted by ascending id; ids run from 1 to 65535
// and a new object takes the smallest id not in use. The array grows by doubling and shrinks
// by halving with a floor of two entries, so alternating insertions and removals do not
// reallocate each time. Every lookup is a linear scan. The entries own their four strings;
// shut-down frees them with the array, never a window. No lock of its own: every access runs
// on the windows' thread inside the component lock.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/errors.h"
#include "objects/object_record.h"

namespace qd {

class ObjectList {
 public:
  ObjectList() = default;
  ~ObjectList();
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;

  std::span<ObjectListEntry> entries() { return {entries_, count_}; }
  uint16_t count() const { return count_; }
  uint16_t capacity() const { return capacity_; }
  ObjectListEntry* Find(uint16_t id);
  ObjectListEntry* FindWindow(HWND window);
  // The id of the window's entry (raised reference) or of a new deep copy; errors thrown.
  uint16_t Add(const ObjectRecord& record);
  // Adds an entry with exactly this id, replacing none (tests and the layout view).
  [[nodiscard]] bool AddWithId(uint16_t id, const ObjectRecord& record);
  // Drops one reference (all when forced); at zero frees the strings and the entry.
  [[nodiscard]] ErrorCode Remove(uint16_t id, bool force);
  void Clear();
  // The smallest id no entry holds.
  uint16_t FreeId() const;
  // The list indexes of the positioned entries (modes 1 to 3), in list order: layout asks
  // for them on every line, where the character objects of a long document are in the way.
  // Valid until the list or an entry's mode changes; whoever changes a mode in place says so.
  const std::vector<uint16_t>& PositionedIndexes();
  void NotePlacementChanged() {
    positioned_stale_ = true;
    NoteAllGeometryChanged();
  }
  // What the placement of object windows on the screen must hear of (object_window_index.h):
  // an entry's place, size, state, owner or window changed, or its window was moved by
  // anyone but that placement. Many at once count as a change of everything.
  void NoteGeometryChanged(uint16_t id);
  void NoteAllGeometryChanged();
  // Changes everything since the last call to TakeTouched; the ids changed since.
  uint32_t geometry_epoch() const { return geometry_epoch_; }
  // Changes with every note of either kind, unique over the lists of the process: what an
  // index of the entries' places is valid for (object_layer_index.h).
  uint64_t geometry_revision() const { return geometry_revision_; }
  std::vector<uint16_t> TakeTouched();
  // The window the placement itself is moving, whose move it need not hear of.
  HWND placing_window = nullptr;

  HWND cached_owner = nullptr;
  int32_t cached_highest = 0;
  int32_t cached_lowest = 0;

 private:
  [[nodiscard]] bool ResizeStorage(uint32_t needed);

  ObjectListEntry* entries_ = nullptr;
  uint16_t count_ = 0;
  uint16_t capacity_ = 0;
  std::vector<uint16_t> positioned_;
  bool positioned_stale_ = true;
  uint32_t geometry_epoch_ = NewGeometryEpoch();
  uint64_t geometry_revision_ = NewGeometryRevision();
  std::vector<uint16_t> touched_;
  static uint32_t NewGeometryEpoch();
  static uint64_t NewGeometryRevision();
  // Window to id, a hint checked against the entry: every message to an object window looks
  // its entry up, and a scan of ten thousand entries per message made moving them quadratic.
  std::unordered_map<HWND, uint16_t> window_ids_;
};

// Tells the process's list that an entry's mode changed in place.
void NoteObjectPlacementChanged();
// Tells the process's list that the entry's geometry, state or window changed in place.
void NoteObjectGeometryChanged(uint16_t id);
// The watcher tells of an object window moved (a no-op for the placement's own moves).
void NoteObjectWindowMoved(HWND window);
// Sets the entry's document place, telling the list when it changed.
void SetEntryPlace(ObjectListEntry* entry, int32_t x, int32_t y);

// The process's list; null outside the module's lifetime.
ObjectList* Objects();

// The operations of the other object code, on the process's list.
uint16_t AddObjectEntry(const ObjectRecord& record);
[[nodiscard]] ErrorCode RemoveObjectEntry(uint16_t id, bool force);
// The record (strings shared) and the reference count; 0 when unknown.
int32_t GetObjectEntry(uint16_t id, ObjectRecord* record);
// Overwrites the entry's record; 1, or 0 when unknown.
int SetObjectEntry(uint16_t id, const ObjectRecord& record);
uint16_t GetObjectIdFromWindow(HWND window);
inline bool IsObjectWindow(HWND window) { return window != nullptr && GetObjectIdFromWindow(window) != 0; }
// The next live object of owner after id that passes the filter; order bit 0 vertical.
uint16_t FindNextObject(uint16_t id, HWND owner, uint32_t filter, uint32_t order);
// True when the live object belongs to the owner and passes the filter.
bool IsObjectOf(HWND owner, uint16_t id, uint32_t filter);
uint16_t FindObjectByNumberOrName(HWND owner, uint32_t number, const WCHAR* name, uint32_t filter);
int CountObjects(HWND owner, uint32_t filter);
uint16_t FindDeletedObject(HWND owner);
int FindPendingObjectInsert(HWND owner, ObjectRecord* record, uint16_t* id);
// Copies the string into a new CWideString and replaces the entry's; errors thrown.
void SetObjectNameAndNumber(uint16_t id, const WCHAR* name, uint32_t number);
void SetObjectInfoString(uint16_t id, const WCHAR* text);
void SetObjectDescription(uint16_t id, const WCHAR* text);
void FreeObjectRecordStrings(ObjectRecord* record);
// A copy whose strings are duplicated; false when memory ran out (nothing to free then).
[[nodiscard]] bool CopyObjectRecordDeep(const ObjectRecord& from, ObjectRecord* to);

}  // namespace qd
