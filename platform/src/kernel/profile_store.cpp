// Profile strings (the "win.ini" of Windows): an in-memory store of sections and keys.
//
// The process-wide store is filled at first use from the INI file named by the environment
// variable QDWIN_PROFILE (UTF-8, or UTF-16 with its byte order mark) and changed only by
// WriteProfileStringW and the test hooks. Section and key names compare case-insensitively
// and keep the spelling of their first writer; sections and keys keep their order. One
// mutex guards the store.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/unicode_text.h"
#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace qdwin::kernel {
namespace {

constexpr DWORD kErrorMoreData = 234;

std::u16string_view Trim(std::u16string_view text) {
  auto blank = [](WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A value written in quotes in the file is read without them, as on Windows.
std::u16string_view Unquote(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::u16string ReadProfileFile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return {};
  std::string bytes;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof(chunk), file)) > 0;) bytes.append(chunk, got);
  std::fclose(file);
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
      text[i] = static_cast<WCHAR>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                   (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    }
    return text;
  }
  std::string_view utf8(bytes);
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  return FromUtf8(utf8);
}

// Copies a list of names, each ended by a null, the list ended by one more null. A list
// that does not fit is cut and still ends with two nulls; the answer is then capacity - 2.
DWORD CopyList(const std::vector<std::u16string_view>& names, LPWSTR buffer, DWORD capacity) {
  std::u16string list;
  for (auto name : names) {
    list.append(name);
    list.push_back(u'\0');
  }
  list.push_back(u'\0');
  if (list.size() <= capacity) {
    list.copy(buffer, list.size());
    return static_cast<DWORD>(list.size() - 1);
  }
  if (capacity < 2) {
    buffer[0] = 0;
    return 0;
  }
  list.copy(buffer, capacity - 2);
  buffer[capacity - 2] = 0;
  buffer[capacity - 1] = 0;
  SetLastError(kErrorMoreData);
  return capacity - 2;
}

DWORD CopyString(std::u16string_view text, LPWSTR buffer, DWORD capacity) {
  size_t copied = text.size();
  if (copied >= capacity) {
    copied = capacity - 1;
    SetLastError(kErrorMoreData);
  }
  text.copy(buffer, copied);
  buffer[copied] = 0;
  return static_cast<DWORD>(copied);
}

// Windows' reading of an integer value: blanks, an optional sign, then decimal digits or
// 0x and hexadecimal digits, up to the first other character.
INT ParseProfileInt(std::u16string_view text) {
  text = Trim(text);
  bool negative = !text.empty() && text[0] == u'-';
  if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) text.remove_prefix(1);
  uint32_t base = 10;
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  uint32_t value = 0;
  for (WCHAR c : text) {
    uint32_t digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (base == 16 && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (base == 16 && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      break;
    }
    value = value * base + digit;  // wraps like the 32-bit arithmetic of the original
  }
  return static_cast<INT>(negative ? 0u - value : value);
}

class ProfileStore {
 public:
  static ProfileStore& Get() {
    static ProfileStore* store = new ProfileStore();  // never destroyed: read until exit
    return *store;
  }

  std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key) {
    std::lock_guard<std::mutex> guard(mutex_);
    EnsureLoaded();
    const Section* found = FindSection(section);
    if (!found) return std::nullopt;
    for (const Entry& entry : found->entries) {
      if (EqualsIgnoringCase(entry.key, key)) return entry.value;
    }
    return std::nullopt;
  }

  DWORD ListSections(LPWSTR buffer, DWORD capacity) {
    std::lock_guard<std::mutex> guard(mutex_);
    EnsureLoaded();
    std::vector<std::u16string_view> names;
    for (const Section& section : sections_) names.push_back(section.name);
    return CopyList(names, buffer, capacity);
  }

  DWORD ListKeys(std::u16string_view section, LPWSTR buffer, DWORD capacity) {
    std::lock_guard<std::mutex> guard(mutex_);
    EnsureLoaded();
    std::vector<std::u16string_view> names;
    if (const Section* found = FindSection(section)) {
      for (const Entry& entry : found->entries) names.push_back(entry.key);
    }
    return CopyList(names, buffer, capacity);
  }

  void Write(std::u16string_view section, const std::u16string_view* key, const std::u16string_view* value) {
    std::lock_guard<std::mutex> guard(mutex_);
    EnsureLoaded();
    WriteLocked(section, key, value);
  }

  void LoadText(std::u16string_view text) {
    std::lock_guard<std::mutex> guard(mutex_);
    EnsureLoaded();
    Parse(text);
  }

  void Reset() {
    std::lock_guard<std::mutex> guard(mutex_);
    sections_.clear();
    loaded_ = false;
  }

 private:
  struct Entry {
    std::u16string key;
    std::u16string value;
  };
  struct Section {
    std::u16string name;
    std::vector<Entry> entries;
  };

  void EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    if (const char* path = std::getenv("QDWIN_PROFILE"); path && *path) Parse(ReadProfileFile(path));
  }

  void Parse(std::u16string_view text) {
    std::u16string section;
    while (!text.empty()) {
      size_t end = text.find(u'\n');
      std::u16string_view line = Trim(text.substr(0, end));
      text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + 1);
      if (line.empty() || line[0] == u';') continue;
      if (line[0] == u'[') {
        size_t close = line.find(u']');
        section = Trim(line.substr(1, close == std::u16string_view::npos ? line.size() - 1 : close - 1));
        if (!FindSection(section)) sections_.push_back(Section{section, {}});
        continue;
      }
      size_t equals = line.find(u'=');
      if (equals == std::u16string_view::npos || section.empty()) continue;
      std::u16string_view key = Trim(line.substr(0, equals));
      std::u16string_view value = Unquote(Trim(line.substr(equals + 1)));
      WriteLocked(section, &key, &value);
    }
  }

  // key null: remove the section; value null: remove the key.
  void WriteLocked(std::u16string_view section, const std::u16string_view* key, const std::u16string_view* value) {
    Section* found = FindSection(section);
    if (!key) {
      if (found) sections_.erase(sections_.begin() + (found - sections_.data()));
      return;
    }
    if (!found) {
      if (!value) return;
      sections_.push_back(Section{std::u16string(section), {}});
      found = &sections_.back();
    }
    auto& entries = found->entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (!EqualsIgnoringCase(it->key, *key)) continue;
      if (value) {
        it->value = *value;
      } else {
        entries.erase(it);
      }
      return;
    }
    if (value) entries.push_back(Entry{std::u16string(*key), std::u16string(*value)});
  }

  Section* FindSection(std::u16string_view name) {
    for (Section& section : sections_) {
      if (EqualsIgnoringCase(section.name, name)) return &section;
    }
    return nullptr;
  }

  std::mutex mutex_;  // guards everything below
  std::vector<Section> sections_;
  bool loaded_ = false;  // the QDWIN_PROFILE file has been read into sections_
};

}  // namespace
}  // namespace qdwin::kernel

using qdwin::kernel::ProfileStore;

QDWIN_API UINT GetProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value) {
  if (!section || !key) return static_cast<UINT>(default_value);
  auto value = ProfileStore::Get().Value(section, key);
  return static_cast<UINT>(value ? qdwin::kernel::ParseProfileInt(*value) : default_value);
}

QDWIN_API DWORD GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR buffer,
                                  DWORD capacity) {
  if (!buffer || capacity == 0) return 0;
  if (!section) return ProfileStore::Get().ListSections(buffer, capacity);
  if (!key) return ProfileStore::Get().ListKeys(section, buffer, capacity);
  auto value = ProfileStore::Get().Value(section, key);
  if (value) return qdwin::kernel::CopyString(*value, buffer, capacity);
  // Windows drops trailing blanks of the default.
  std::u16string_view fallback = default_value ? default_value : u"";
  while (!fallback.empty() && fallback.back() == u' ') fallback.remove_suffix(1);
  return qdwin::kernel::CopyString(fallback, buffer, capacity);
}

QDWIN_API BOOL WriteProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
  if (!section) {
    if (!key && !value) return TRUE;  // the "flush the cache" call: nothing is cached on disk
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string_view key_text = key ? key : u"";
  std::u16string_view value_text = value ? value : u"";
  ProfileStore::Get().Write(section, key ? &key_text : nullptr, value ? &value_text : nullptr);
  return TRUE;
}

QDWIN_API void QdTestResetProfile(void) { ProfileStore::Get().Reset(); }
QDWIN_API void QdTestLoadProfileText(LPCWSTR ini_text) {
  if (ini_text) ProfileStore::Get().LoadText(ini_text);
}
