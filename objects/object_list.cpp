// The process-wide object list and the queries over it.
#include "objects/object_list.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/process_tables.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace qd {

namespace {

// Keeps the records of embedded objects in one array sorted by id and finds them by id, window,
// owner, kind, name or number. The free functions reach the process's list through Objects(),
// while the class handles storage, reference counts and string ownership. Changes are announced
// through the Note functions, which make cached indexes stale, so code that writes an entry in
// place must call the fitting one itself. Adding or removing entries can shift or reallocate the
// array: entry pointers, spans and list indexes must not be held across it.
void FreeString(CWideString*& s) {
  delete s;
  s = nullptr;
}

CWideString* NewString(const WCHAR* text) {
  auto* s = new (std::nothrow) CWideString();
  if (s == nullptr) return nullptr;
  if (!s->AssignText(text)) {
    delete s;
    return nullptr;
  }
  return s;
}

// A missing source counts as success and leaves null in *to, so false is kept for a copy that
// could not be made. *to is null then as well.
bool Duplicate(const CWideString* from, CWideString** to) {
  *to = nullptr;
  if (from == nullptr) return true;
  *to = new (std::nothrow) CWideString();
  if (*to == nullptr || !(*to)->CopyConstruct(*from)) {
    delete *to;
    *to = nullptr;
    return false;
  }
  return true;
}

// Null or empty text clears.
void ReplaceString(uint16_t id, CWideString* ObjectRecord::*field, const WCHAR* text) {
  ObjectListEntry* entry = Objects() ? Objects()->Find(id) : nullptr;
  if (entry == nullptr) ThrowError(QDERR_UNKNOWN_OBJECT);
  CWideString* fresh = nullptr;
  if (text != nullptr && text[0] != 0) {
    // The new string is built before the old one is touched, so a failure throws with the entry
    // still holding its former text.
    fresh = NewString(text);
    if (fresh == nullptr) ThrowError(QDERR_INSERT_FAILED);
  }
  CWideString* old = entry->*field;
  entry->*field = fresh;
  delete old;
}

int32_t VerticalTop(uint16_t id) {
  ObjectRecord r{};
  return id != 0 && GetObjectEntry(id, &r) ? r.y : 0;
}

}  // namespace

// The scaled size widened by the distances on all four sides. With x 1000, left distance 100,
// scaled width 2000 and right distance 200, it runs from 900 to 3200.
RECT GetObjectExtent(const ObjectRecord& r) {
  return RECT{r.x - r.distance_left, r.y - r.distance_top, r.x + ScaledWidth(r) + r.distance_right,
              r.y + ScaledHeight(r) + r.distance_bottom};
}

// The kind is read off the window's control id on every call. A record without a window counts as
// kKindWindow, and so does a kOleControlId window without the kObjectOle flag.
int GetObjectKind(const ObjectRecord& r) {
  switch (r.window ? GetDlgCtrlID(r.window) : 0) {
    case kImageControlId: return kKindImage;
    case kOleControlId: return (r.flags & kObjectOle) ? kKindOle : kKindWindow;
    case kTextFrameObjectId: return kKindTextFrame;
    case kChartControlId: return kKindChart;
    case kBarcodeControlId: return kKindBarcode;
    case kDrawingControlId: return kKindDrawing;
    case kSignatureControlId: return kKindSignature;
    default: return kKindWindow;
  }
}

// The filter bits are alternatives: one match is enough, so the image and chart bits together pass
// either kind. Only the low 16 bits count, and with none of them set everything passes; 0x10000
// therefore filters nothing.
bool ObjectPassesFilter(uint32_t filter, const ObjectRecord& r) {
  filter &= 0xFFFF;
  if (filter == 0) return true;
  const int kind = GetObjectKind(r);
  const bool host_drawn = kind == kKindOle || kind == kKindChart || kind == kKindBarcode || kind == kKindDrawing;
  if ((filter & kFilterFixed) && IsPositioned(r) && (r.flags & kObjectParagraphAnchored) == 0) return true;
  if ((filter & kFilterCharacter) && r.mode == kObjectAsCharacter) return true;
  if ((filter & kFilterImage) && kind == kKindImage) return true;
  // Adopted windows of the host-drawn kinds are left out, since each of those kinds has a filter
  // bit of its own.
  if ((filter & kFilterHostWindow) && (r.flags & kObjectAdopted) && !host_drawn) return true;
  if ((filter & kFilterOle) && kind == kKindOle) return true;
  if ((filter & kFilterTextFrame) && kind == kKindTextFrame) return true;
  if ((filter & kFilterParagraph) && IsParagraphAnchored(r)) return true;
  if ((filter & kFilterChart) && kind == kKindChart) return true;
  if ((filter & kFilterBarcode) && kind == kKindBarcode) return true;
  if ((filter & kFilterDrawing) && kind == kKindDrawing) return true;
  if ((filter & kFilterSignature) && kind == kKindSignature) return true;
  return false;
}

ObjectList::~ObjectList() { Clear(); }

// Frees the strings and the array but destroys no window. Hints and cached values go too, because
// they describe entries that no longer exist.
void ObjectList::Clear() {
  for (ObjectListEntry& e : entries()) FreeObjectRecordStrings(&e);
  std::free(entries_);
  entries_ = nullptr;
  count_ = capacity_ = 0;
  positioned_stale_ = true;
  window_ids_.clear();
  cached_owner = nullptr;
  cached_highest = cached_lowest = 0;
  NoteAllGeometryChanged();
}

ObjectListEntry* ObjectList::Find(uint16_t id) {
  // Sorted by id: a binary search, which layout relies on for every object character.
  uint32_t low = 0, high = count_;
  // Narrows to the first entry whose id is not below the wanted one. With ids 1, 2, 4, 7, a search
  // for 4 tests index 2, then 1, and ends at 2; a search for 3 ends there too and answers null.
  while (low < high) {
    const uint32_t middle = (low + high) / 2;
    if (entries_[middle].id < id) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < count_ && entries_[low].id == id ? &entries_[low] : nullptr;
}

// The hint is believed only if the entry it names still has this window; a stale one is erased and
// the array scanned. Null never matches, even when an entry has no window.
ObjectListEntry* ObjectList::FindWindow(HWND window) {
  if (window == nullptr) return nullptr;
  const auto hint = window_ids_.find(window);
  if (hint != window_ids_.end()) {
    ObjectListEntry* e = Find(hint->second);
    if (e != nullptr && e->window == window) return e;
    window_ids_.erase(hint);
  }
  for (ObjectListEntry& e : entries()) {
    if (e.window != window) continue;
    try {
      window_ids_[window] = e.id;
    } catch (const std::bad_alloc&) {
      // Only the hint is lost.
    }
    return &e;
  }
  return nullptr;
}

// Doubles when full and halves once half or less is needed. From capacity 8, a need of 5 changes
// nothing, 4 shrinks to 4 and 9 grows to 16. On false the old array is untouched.
bool ObjectList::ResizeStorage(uint32_t needed) {
  if (needed == 0) {
    std::free(entries_);
    entries_ = nullptr;
    capacity_ = 0;
    return true;
  }
  const uint32_t n = needed < 2 ? 2 : needed;
  if (capacity_ >= n && capacity_ / 2 < n) return true;
  uint32_t fresh = n;
  if (n > capacity_ && n < 2u * capacity_) fresh = 2u * capacity_;
  if (n <= capacity_ / 2u) fresh = capacity_ / 2u;
  if (fresh > 0xFFFF) fresh = 0xFFFF;
  auto* moved = static_cast<ObjectListEntry*>(std::malloc(sizeof(ObjectListEntry) * fresh));
  if (moved == nullptr) return false;
  // Entries move as raw bytes, so the string pointers pass to the new array and must not be freed
  // with the old one. Remove lowers count_ before shrinking, so the copy fits.
  if (count_ > 0) std::memcpy(static_cast<void*>(moved), entries_, sizeof(ObjectListEntry) * count_);
  std::free(entries_);
  entries_ = moved;
  capacity_ = static_cast<uint16_t>(fresh);
  return true;
}

const std::vector<uint16_t>& ObjectList::PositionedIndexes() {
  if (positioned_stale_) {
    positioned_.clear();
    for (uint16_t i = 0; i < count_; ++i) {
      if (IsPositioned(entries_[i])) positioned_.push_back(i);
    }
    positioned_stale_ = false;
  }
  return positioned_;
}

void NoteObjectPlacementChanged() {
  if (ObjectList* list = Objects()) list->NotePlacementChanged();
}

uint32_t ObjectList::NewGeometryEpoch() {
  // Unique over the lists of the process, so that an index kept for an earlier list never
  // passes for the new one's.
  static uint32_t next = 0;
  return ++next;
}

uint64_t ObjectList::NewGeometryRevision() {
  static uint64_t next = 0;
  return ++next;
}

// The new epoch covers every entry, so the single ids are dropped. A reader must compare epochs
// before it relies on TakeTouched.
void ObjectList::NoteAllGeometryChanged() {
  geometry_epoch_ = NewGeometryEpoch();
  geometry_revision_ = NewGeometryRevision();
  touched_.clear();
}

void ObjectList::NoteGeometryChanged(uint16_t id) {
  geometry_revision_ = NewGeometryRevision();
  // Past a quarter of the list a full walk costs less than the changes one by one.
  if (touched_.size() >= 64u + count_ / 4u) {
    // In a list of 1000 entries the 315th note gets here, when 64 + 250 = 314 ids are already
    // waiting.
    NoteAllGeometryChanged();
    return;
  }
  try {
    touched_.push_back(id);
  } catch (const std::bad_alloc&) {
    NoteAllGeometryChanged();
  }
}

// An id may occur twice or belong to an entry already removed, so each one must be looked up
// again.
std::vector<uint16_t> ObjectList::TakeTouched() {
  std::vector<uint16_t> taken;
  taken.swap(touched_);
  return taken;
}

void NoteObjectGeometryChanged(uint16_t id) {
  if (ObjectList* list = Objects()) list->NoteGeometryChanged(id);
}

void NoteObjectWindowMoved(HWND window) {
  ObjectList* list = Objects();
  if (list == nullptr || window == list->placing_window) return;
  if (ObjectListEntry* e = list->FindWindow(window)) list->NoteGeometryChanged(e->id);
}

// An unchanged place returns early, which keeps the geometry revision and the indexes built on it
// valid.
void SetEntryPlace(ObjectListEntry* entry, int32_t x, int32_t y) {
  if (entry->x == x && entry->y == y) return;
  entry->x = x;
  entry->y = y;
  NoteObjectGeometryChanged(entry->id);
}

// Ids ascend without duplicates from 1, so the first entry whose id is not its index plus 1 marks
// a gap: ids 1, 2, 4 give 3, and 1, 2, 3 give 4. A full list wraps to 0.
uint16_t ObjectList::FreeId() const {
  for (uint16_t i = 0; i < count_; ++i) {
    if (entries_[i].id != i + 1) return static_cast<uint16_t>(i + 1);
  }
  return static_cast<uint16_t>(count_ + 1);
}

// A window already listed only gains a reference, and the rest of the record is ignored. Records
// with a null window never match, so each makes a new entry.
uint16_t ObjectList::Add(const ObjectRecord& record) {
  if (ObjectListEntry* existing = FindWindow(record.window)) {
    ++existing->reference_count;
    return existing->id;
  }
  if (count_ == 0xFFFF) ThrowError(QDERR_LIST_FULL);
  const uint16_t id = FreeId();
  if (!AddWithId(id, record)) ThrowError(QDERR_INSERT_FAILED);
  return id;
}

// The record is copied and room is made before any entry changes, so false leaves the entries as
// they were.
bool ObjectList::AddWithId(uint16_t id, const ObjectRecord& record) {
  if (id == 0 || Find(id) != nullptr || count_ == 0xFFFF) return false;
  ObjectListEntry entry{};
  if (!CopyObjectRecordDeep(record, &entry)) return false;
  if (!ResizeStorage(count_ + 1u)) {
    FreeObjectRecordStrings(&entry);
    return false;
  }
  uint16_t at = 0;
  while (at < count_ && entries_[at].id < id) ++at;
  // Moving the higher ids up one place keeps the ascending order that Find and FreeId depend on.
  std::memmove(static_cast<void*>(entries_ + at + 1), entries_ + at, sizeof(ObjectListEntry) * (count_ - at));
  entry.id = id;
  entry.reference_count = 1;
  entries_[at] = entry;
  ++count_;
  positioned_stale_ = true;
  NoteGeometryChanged(id);
  return true;
}

// The entry goes only when its count reaches zero, so kOk alone does not say that it is gone.
ErrorCode ObjectList::Remove(uint16_t id, bool force) {
  if (entries_ == nullptr) return QDERR_LIST_EMPTY;
  ObjectListEntry* entry = Find(id);
  if (entry == nullptr) return QDERR_UNKNOWN_ENTRY;
  entry->reference_count = force ? 0 : entry->reference_count - 1;
  if (entry->reference_count > 0) return kOk;
  FreeObjectRecordStrings(entry);
  const auto at = static_cast<uint16_t>(entry - entries_);
  std::memmove(static_cast<void*>(entries_ + at), entries_ + at + 1, sizeof(ObjectListEntry) * (count_ - at - 1u));
  --count_;
  positioned_stale_ = true;
  NoteGeometryChanged(id);
  // Shrinking can only fail by keeping the larger array, which is still correct.
  (void)ResizeStorage(count_);
  return kOk;
}

ObjectList* Objects() { return GetProcessTables().objects; }

uint16_t AddObjectEntry(const ObjectRecord& record) {
  if (Objects() == nullptr) ThrowError(QDERR_INSERT_FAILED);
  return Objects()->Add(record);
}

ErrorCode RemoveObjectEntry(uint16_t id, bool force) {
  return Objects() ? Objects()->Remove(id, force) : QDERR_LIST_EMPTY;
}

// The record shares the entry's string pointers: the caller must not free them, and they dangle
// once the entry's strings are replaced or removed. An unknown id leaves *record untouched.
int32_t GetObjectEntry(uint16_t id, ObjectRecord* record) {
  ObjectListEntry* e = Objects() ? Objects()->Find(id) : nullptr;
  if (e == nullptr) return 0;
  *record = *e;
  return e->reference_count;
}

// Strings are neither copied nor freed: the entry takes the pointers in the record. A record read
// with GetObjectEntry and written back keeps them right, provided no string was replaced in
// between.
int SetObjectEntry(uint16_t id, const ObjectRecord& record) {
  ObjectListEntry* e = Objects() ? Objects()->Find(id) : nullptr;
  if (e == nullptr) return 0;
  static_cast<ObjectRecord&>(*e) = record;
  Objects()->NotePlacementChanged();
  return 1;
}

uint16_t GetObjectIdFromWindow(HWND window) {
  ObjectListEntry* e = Objects() ? Objects()->FindWindow(window) : nullptr;
  return e ? e->id : 0;
}

// Without the vertical bit the next match in id order is taken; with it, objects go by y and equal
// heights by id. With y 100, 300 and 100 for ids 1, 2 and 3, the walk from 0 runs 1, 3, 2 and ends
// with 0.
uint16_t FindNextObject(uint16_t id, HWND owner, uint32_t filter, uint32_t order) {
  ObjectList* list = Objects();
  if (list == nullptr) return 0;
  auto candidate = [&](const ObjectListEntry& e) { return e.owner == owner && IsLive(e) && ObjectPassesFilter(filter, e); };
  std::span<ObjectListEntry> all = list->entries();
  size_t start = 0;
  if (id != 0) {
    const ObjectListEntry* from = list->Find(id);
    if (from == nullptr) return 0;
    start = static_cast<size_t>(from - all.data());
  }
  if ((order & 1) == 0) {
    for (size_t i = id != 0 ? start + 1 : 0; i < all.size(); ++i) {
      if (candidate(all[i])) return all[i].id;
    }
    return 0;
  }
  const int32_t top = VerticalTop(id);
  const ObjectListEntry* best = nullptr;
  for (size_t i = 0; i < all.size(); ++i) {
    const ObjectListEntry& e = all[i];
    if (!candidate(e) || e.y < top) continue;
    if (e.y == top) {
      if (id == 0 || i > start) return e.id;
      continue;
    }
    if (best == nullptr || e.y < best->y) best = &e;
  }
  return best ? best->id : 0;
}

bool IsObjectOf(HWND owner, uint16_t id, uint32_t filter) {
  const ObjectListEntry* e = Objects() ? Objects()->Find(id) : nullptr;
  return e != nullptr && e->owner == owner && IsLive(*e) && ObjectPassesFilter(filter, *e);
}

// A null name searches by number, and number 0 then finds nothing. When a name is given, the
// number is ignored.
uint16_t FindObjectByNumberOrName(HWND owner, uint32_t number, const WCHAR* name, uint32_t filter) {
  ObjectList* list = Objects();
  if (list == nullptr) return 0;
  for (const ObjectListEntry& e : list->entries()) {
    if (e.owner != owner || !ObjectPassesFilter(filter, e)) continue;
    if (name == nullptr) {
      if (number != 0 && e.user_number == number) return e.id;
    } else if (e.name != nullptr && e.name->EqualsText(name)) {
      return e.id;
    }
  }
  return 0;
}

int CountObjects(HWND owner, uint32_t filter) {
  int n = 0;
  if (ObjectList* list = Objects()) {
    for (const ObjectListEntry& e : list->entries()) n += e.owner == owner && IsLive(e) && ObjectPassesFilter(filter, e);
  }
  return n;
}

uint16_t FindDeletedObject(HWND owner) {
  ObjectList* list = Objects();
  if (list == nullptr) return 0;
  std::span<ObjectListEntry> all = list->entries();
  for (size_t i = all.size(); i-- > 0;) {
    if (all[i].owner == owner && (all[i].state & kObjectDeleted)) return all[i].id;
  }
  return 0;
}

int FindPendingObjectInsert(HWND owner, ObjectRecord* record, uint16_t* id) {
  ObjectList* list = Objects();
  if (list == nullptr) return 0;
  for (const ObjectListEntry& e : list->entries()) {
    if (e.owner != owner || (e.state & kObjectPending) == 0 || (e.state & kObjectDeleted)) continue;
    if (record) *record = e;
    if (id) *id = e.id;
    return 1;
  }
  return 0;
}

// A null name and the number 0xFFFFFFFF each leave the present value alone, while an empty name
// clears it.
void SetObjectNameAndNumber(uint16_t id, const WCHAR* name, uint32_t number) {
  ObjectListEntry* entry = Objects() ? Objects()->Find(id) : nullptr;
  if (entry == nullptr) ThrowError(QDERR_UNKNOWN_OBJECT);
  if (name != nullptr) ReplaceString(id, &ObjectRecord::name, name);
  if (number != 0xFFFFFFFFu) Objects()->Find(id)->user_number = number;
}

void SetObjectInfoString(uint16_t id, const WCHAR* text) { ReplaceString(id, &ObjectRecord::info, text); }

void SetObjectDescription(uint16_t id, const WCHAR* text) { ReplaceString(id, &ObjectRecord::description, text); }

void FreeObjectRecordStrings(ObjectRecord* record) {
  FreeString(record->name);
  FreeString(record->file_name);
  FreeString(record->info);
  FreeString(record->description);
}

// The four pointers are cleared after the plain copy and before the first duplication. If one
// fails, FreeObjectRecordStrings then frees only the copies made here and not the strings of from.
bool CopyObjectRecordDeep(const ObjectRecord& from, ObjectRecord* to) {
  *to = from;
  to->name = to->file_name = to->info = to->description = nullptr;
  if (Duplicate(from.name, &to->name) && Duplicate(from.file_name, &to->file_name) &&
      Duplicate(from.info, &to->info) && Duplicate(from.description, &to->description)) {
    return true;
  }
  FreeObjectRecordStrings(to);
  return false;
}

}  // namespace qd
