/*
 * Implements shell items as reference-counted wrappers around a path string, together with the
 * path helpers the file dialogs use. Creating an item through SHCreateItemFromParsingName checks
 * that the path exists; after that its methods work on the text alone. Names handed out are
 * task-memory copies that the caller frees. QISearch stands apart and answers an interface query
 * from a table of offsets.
 */
#include "shell/shell_item.h"

#include <sys/stat.h>

#include <cstring>

#include "kernel/unicode_text.h"

namespace qdwin::shell {

std::u16string PathOfItem(IShellItem* item) {
  if (item == nullptr) return std::u16string();
  LPWSTR name = nullptr;
  // A failed call and a null name both end as an empty path, so callers need a single test.
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) || name == nullptr) return std::u16string();
  std::u16string path(name);
  CoTaskMemFree(name);
  return path;
}

LPWSTR CopyToTaskMemory(const std::u16string& text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return copy;
}

bool PathExists(const std::u16string& path) {
  if (path.empty()) return false;
  struct stat info {};
  return stat(kernel::ToUtf8(path).c_str(), &info) == 0;
}

// "/docs/a.txt" gives 6 and "a.txt" gives 0; a path ending in a separator gives its full length,
// which means an empty name.
size_t FileNameStart(const std::u16string& path) {
  const size_t separator = path.find_last_of(u"/\\:");
  return separator == std::u16string::npos ? 0 : separator + 1;
}

HRESULT ShellItem::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualGUID(&iid, &IID_IUnknown) && !IsEqualGUID(&iid, &IID_IShellItem)) return E_NOINTERFACE;
  *object = static_cast<IShellItem*>(this);
  AddRef();
  return S_OK;
}

ULONG ShellItem::AddRef() { return ++references_; }

// Deletes the item when the last reference goes, so the count is kept in a local and no member is
// read afterwards.
ULONG ShellItem::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT ShellItem::BindToHandler(IUnknown*, REFGUID, REFIID, void** object) {
  if (object != nullptr) *object = nullptr;
  return E_NOTIMPL;
}

HRESULT ShellItem::GetParent(IShellItem** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  const size_t start = FileNameStart(path_);
  // A bare name has no separator and therefore no parent. Otherwise the separator is dropped,
  // "/docs/a.txt" giving "/docs", except at the root, where "/a.txt" gives "/".
  if (start == 0) return E_FAIL;
  *parent = new ShellItem(path_.substr(0, start > 1 ? start - 1 : start));
  return S_OK;
}

HRESULT ShellItem::GetDisplayName(SIGDN kind, LPWSTR* name) {
  if (name == nullptr) return E_POINTER;
  *name = nullptr;
  // Every kind other than the file-system path gets just the last name.
  const std::u16string text = kind == SIGDN_FILESYSPATH ? path_ : path_.substr(FileNameStart(path_));
  *name = CopyToTaskMemory(text);
  return *name != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT ShellItem::GetAttributes(SFGAOF, SFGAOF* attributes) {
  if (attributes != nullptr) *attributes = 0;
  return S_OK;
}

// Orders by code units, so case matters. A null or pathless item compares as an empty path, and
// S_FALSE reports a difference, not a failure.
HRESULT ShellItem::Compare(IShellItem* other, SICHINTF, int* order) {
  if (order == nullptr) return E_POINTER;
  const int compared = path_.compare(PathOfItem(other));
  *order = compared < 0 ? -1 : compared > 0 ? 1 : 0;
  return compared == 0 ? S_OK : S_FALSE;
}

}  // namespace qdwin::shell

using qdwin::shell::ShellItem;

QDWIN_API HRESULT SHCreateItemFromParsingName(LPCWSTR path, IUnknown* /*context*/, REFIID iid, void** item) {
  if (item == nullptr) return E_POINTER;
  *item = nullptr;
  if (path == nullptr || path[0] == 0) return E_INVALIDARG;
  if (!qdwin::shell::PathExists(path)) return HRESULT_FILE_NOT_FOUND;
  auto* made = new ShellItem(path);
  const HRESULT hr = made->QueryInterface(iid, item);
  // Drops the creating reference. After a successful query the caller's reference remains; after a
  // refused one this frees the item.
  made->Release();
  return hr;
}

QDWIN_API HRESULT QISearch(void* object, const QITAB* table, REFIID iid, void** answer) {
  if (answer == nullptr) return E_POINTER;
  *answer = nullptr;
  if (object == nullptr || table == nullptr || table[0].piid == nullptr) return E_NOINTERFACE;
  // IUnknown is answered with the table's first entry, so repeated queries yield the same pointer.
  const bool unknown = IsEqualGUID(&iid, &IID_IUnknown) != FALSE;
  for (const QITAB* entry = table; entry->piid != nullptr; ++entry) {
    if (unknown || IsEqualGUID(entry->piid, &iid)) {
      // The offset counts bytes from the start of the object to the interface, hence the char
      // pointer arithmetic.
      auto* found = reinterpret_cast<IUnknown*>(static_cast<char*>(object) + entry->dwOffset);
      found->AddRef();
      *answer = found;
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}
