// The atom table: the process-wide table behind GlobalAddAtomW and AddAtomW (one table
// serves both, as every module of the process shares one copy of qdwin).
//
// A string atom is 0xC000 + its slot index; its entry keeps the name as first added and a
// case-folded key. Invariants, under the table's mutex: an entry with refs > 0 is in
// by_key_ under its key; an entry with refs == 0 is free and its atom is in free_.
// Integer atoms (1 .. 0xBFFF, given as MAKEINTATOM or "#decimal") own no entry.
#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/unicode_text.h"
#include "qdwin/kernel.h"

namespace qdwin::kernel {
namespace {

constexpr ATOM kFirstStringAtom = 0xC000;
constexpr size_t kMaxNameLength = 255;

// "#1234" names the integer atom 1234; anything else after '#' is an ordinary name.
ATOM IntegerAtomFromText(const std::u16string& name) {
  if (name.size() < 2 || name.size() > 6 || name[0] != u'#') return 0;
  uint32_t value = 0;
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] < u'0' || name[i] > u'9') return 0;
    value = value * 10 + (name[i] - u'0');
  }
  return value > 0 && value < kFirstStringAtom ? static_cast<ATOM>(value) : 0;
}

bool IsIntegerAtomPointer(LPCWSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

class AtomTable {
 public:
  static AtomTable& Get() {
    static AtomTable* table = new AtomTable();  // never destroyed: modules delete atoms at exit
    return *table;
  }

  ATOM Add(LPCWSTR name) {
    std::u16string text;
    ATOM integer = 0;
    if (!Parse(name, &text, &integer)) return 0;
    if (integer) return integer;
    std::lock_guard<std::mutex> guard(mutex_);
    std::u16string key = FoldCase(text);
    auto it = by_key_.find(key);
    if (it != by_key_.end()) {
      ++EntryOf(it->second).refs;
      return it->second;
    }
    ATOM atom = NewAtom();
    if (!atom) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    EntryOf(atom) = Entry{text, key, 1};
    by_key_.emplace(std::move(key), atom);
    return atom;
  }

  ATOM Find(LPCWSTR name) {
    std::u16string text;
    ATOM integer = 0;
    if (!Parse(name, &text, &integer)) return 0;
    if (integer) return integer;
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = by_key_.find(FoldCase(text));
    if (it == by_key_.end()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    }
    return it->second;
  }

  ATOM Delete(ATOM atom) {
    if (atom > 0 && atom < kFirstStringAtom) return 0;
    std::lock_guard<std::mutex> guard(mutex_);
    Entry* entry = LiveEntry(atom);
    if (!entry) {
      SetLastError(ERROR_INVALID_HANDLE);
      return atom;
    }
    if (--entry->refs == 0) {
      by_key_.erase(entry->key);
      *entry = Entry{};
      free_.push_back(atom);
    }
    return 0;
  }

  UINT GetName(ATOM atom, LPWSTR buffer, int capacity) {
    if (!buffer || capacity <= 0) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::u16string name;
    if (atom > 0 && atom < kFirstStringAtom) {
      for (char c : "#" + std::to_string(atom)) name.push_back(static_cast<WCHAR>(c));
    } else {
      std::lock_guard<std::mutex> guard(mutex_);
      Entry* entry = LiveEntry(atom);
      if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        buffer[0] = 0;
        return 0;
      }
      name = entry->name;
    }
    // Like Windows: a short buffer gets the start of the name.
    size_t copied = std::min(name.size(), static_cast<size_t>(capacity - 1));
    name.copy(buffer, copied);
    buffer[copied] = 0;
    return static_cast<UINT>(copied);
  }

 private:
  struct Entry {
    std::u16string name;
    std::u16string key;
    uint32_t refs = 0;
  };

  static bool Parse(LPCWSTR name, std::u16string* text, ATOM* integer) {
    if (IsIntegerAtomPointer(name)) {
      auto value = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
      if (value == 0 || value >= kFirstStringAtom) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      *integer = value;
      return true;
    }
    *text = name;
    if (text->empty() || text->size() > kMaxNameLength) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    *integer = IntegerAtomFromText(*text);
    return true;
  }

  Entry& EntryOf(ATOM atom) { return entries_[atom - kFirstStringAtom]; }

  Entry* LiveEntry(ATOM atom) {
    if (atom < kFirstStringAtom || static_cast<size_t>(atom - kFirstStringAtom) >= entries_.size()) return nullptr;
    Entry& entry = EntryOf(atom);
    return entry.refs > 0 ? &entry : nullptr;
  }

  ATOM NewAtom() {
    if (!free_.empty()) {
      ATOM atom = free_.back();
      free_.pop_back();
      return atom;
    }
    if (entries_.size() >= 0x10000u - kFirstStringAtom) return 0;
    entries_.emplace_back();
    return static_cast<ATOM>(kFirstStringAtom + entries_.size() - 1);
  }

  std::mutex mutex_;  // guards everything below
  std::vector<Entry> entries_;
  std::unordered_map<std::u16string, ATOM> by_key_;
  std::vector<ATOM> free_;
};

}  // namespace
}  // namespace qdwin::kernel

using qdwin::kernel::AtomTable;

QDWIN_API ATOM GlobalAddAtomW(LPCWSTR name) { return AtomTable::Get().Add(name); }
QDWIN_API ATOM GlobalFindAtomW(LPCWSTR name) { return AtomTable::Get().Find(name); }
QDWIN_API ATOM GlobalDeleteAtom(ATOM atom) { return AtomTable::Get().Delete(atom); }
QDWIN_API UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int capacity) {
  return AtomTable::Get().GetName(atom, buffer, capacity);
}
QDWIN_API ATOM AddAtomW(LPCWSTR name) { return AtomTable::Get().Add(name); }
QDWIN_API ATOM FindAtomW(LPCWSTR name) { return AtomTable::Get().Find(name); }
QDWIN_API ATOM DeleteAtom(ATOM atom) { return AtomTable::Get().Delete(atom); }
QDWIN_API UINT GetAtomNameW(ATOM atom, LPWSTR buffer, int capacity) {
  return AtomTable::Get().GetName(atom, buffer, capacity);
}
