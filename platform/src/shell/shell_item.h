// Shell items of file-system paths: what a file dialog takes as its folder and hands back as
// its result. An item only names a path; it keeps no handle on the file.
#pragma once

#include <atomic>
#include <string>

#include "qdwin/shell.h"

namespace qdwin::shell {

class ShellItem final : public IShellItem {
 public:
  explicit ShellItem(std::u16string path) : path_(std::move(path)) {}
  ShellItem(const ShellItem&) = delete;
  ShellItem& operator=(const ShellItem&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT BindToHandler(IUnknown* context, REFGUID handler, REFIID iid, void** object) override;
  HRESULT GetParent(IShellItem** parent) override;
  HRESULT GetDisplayName(SIGDN kind, LPWSTR* name) override;
  HRESULT GetAttributes(SFGAOF mask, SFGAOF* attributes) override;
  HRESULT Compare(IShellItem* other, SICHINTF hint, int* order) override;

  const std::u16string& path() const { return path_; }

 private:
  ~ShellItem() = default;
  std::atomic<ULONG> references_{1};
  std::u16string path_;
};

// The file-system path of any item (an item of ours), empty when it has none.
std::u16string PathOfItem(IShellItem* item);
// A task-memory copy of the text, terminated; null when out of memory.
LPWSTR CopyToTaskMemory(const std::u16string& text);
// Whether the path names something in the file system.
bool PathExists(const std::u16string& path);
// Position just after the path's last '/', '\' or ':' (0 when it has none).
size_t FileNameStart(const std::u16string& path);

}  // namespace qdwin::shell
