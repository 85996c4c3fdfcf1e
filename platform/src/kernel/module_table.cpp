// Modules: LoadLibraryW/ExW, FreeLibrary, GetProcAddress, GetModuleHandleW,
// GetModuleFileNameW and QdGetModuleFromAddress over the dynamic loader.
//
// The process-wide module table holds one record per shared object, keyed by its real
// path, each named by a handle of kind Module. A record's refs count LoadLibrary calls not
// yet matched by FreeLibrary; at 0 the record, its handle and its dlopen reference go.
// attached says the entry point has run for DLL_PROCESS_ATTACH (or the object has none), so
// detach is owed at the last FreeLibrary. The executable's record is pinned: it never
// unloads and its entry point is never called. Objects the dynamic linker loaded by itself
// have no record until LoadLibraryW names them. The recursive mutex is the loader lock: entry points run
// under it and may load and free other modules, as on Windows.
#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/handle_table.h"
#include "kernel/unicode_text.h"
#include "qdwin/kernel.h"

namespace qdwin::kernel {
namespace {

constexpr DWORD kDataOnlyFlags = 0x1 /* DONT_RESOLVE_DLL_REFERENCES */ | LOAD_LIBRARY_AS_DATAFILE |
                                 LOAD_LIBRARY_AS_IMAGE_RESOURCE | 0x40 /* AS_DATAFILE_EXCLUSIVE */;

// Windows system modules that have no shared object here; their functions are qdwin's own.
constexpr const char* kSystemModules[] = {
    "kernel32.dll", "kernelbase.dll", "user32.dll", "gdi32.dll",    "ole32.dll",    "oleaut32.dll",
    "comctl32.dll", "comdlg32.dll",   "shell32.dll", "shlwapi.dll", "advapi32.dll", "uxtheme.dll",
    "imm32.dll",    "winspool.drv",   "shcore.dll",  "usp10.dll",   "msimg32.dll",  "version.dll",
    "ntdll.dll",    "dwmapi.dll",     "winmm.dll",   "gdiplus.dll", "msftedit.dll", "riched20.dll",
    "oleacc.dll",   "msvcrt.dll",     "ucrtbase.dll"};

struct ModuleRecord {
  std::string path;  // real path of the shared object
  void* library = nullptr;
  const link_map* map = nullptr;
  uint64_t handle = 0;
  uint32_t refs = 0;
  bool attached = false;
  bool pinned = false;
};

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string ExecutablePath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return length > 0 ? std::string(path, length) : std::string();
}

// By the name as given ("user32.dll"), not the shared object name it maps to: refused at
// once, without a search of the folders.
bool IsSystemModule(LPCWSTR windows_name) {
  std::string file = ToUtf8(windows_name);
  std::replace(file.begin(), file.end(), '\\', '/');
  std::string name = Lowercase(BaseName(file));
  return std::any_of(std::begin(kSystemModules), std::end(kSystemModules),
                     [&](const char* system) { return name == system; });
}

// "name.dll" -> "name.so"; backslashes become slashes; anything else stays as given.
std::string SharedObjectName(const std::u16string& windows_name) {
  std::string name = ToUtf8(windows_name);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.size() > 4 && Lowercase(name.substr(name.size() - 4)) == ".dll") name.replace(name.size() - 4, 4, ".so");
  return name;
}

const link_map* LinkMapOfAddress(const void* address) {
  Dl_info info;
  void* extra = nullptr;
  if (!dladdr1(address, &info, &extra, RTLD_DL_LINKMAP) || !extra) return nullptr;
  return static_cast<const link_map*>(extra);
}

const link_map* LinkMapOfLibrary(void* library) {
  link_map* map = nullptr;
  return dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 ? map : nullptr;
}

// The main program's link map has an empty name.
std::string PathOfLinkMap(const link_map* map) {
  if (!map) return {};
  if (!map->l_name || !map->l_name[0]) return ExecutablePath();
  return RealPath(map->l_name);
}

// The path of a shared object the dynamic linker has loaded, by its file name.
std::string LoadedObjectNamed(const std::string& file) {
  struct Search {
    std::string wanted;
    std::string found;
  } search{Lowercase(file), {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name && info->dlpi_name[0] && Lowercase(BaseName(info->dlpi_name)) == s->wanted) {
          s->found = info->dlpi_name;
          return 1;
        }
        return 0;
      },
      &search);
  return search.found.empty() ? std::string() : RealPath(search.found);
}

HMODULE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

class ModuleTable {
 public:
  static ModuleTable& Get() {
    static ModuleTable* table = new ModuleTable();  // never destroyed: modules unload at exit
    return *table;
  }

  HMODULE Load(LPCWSTR windows_name, DWORD flags, const void* caller) {
    if (!windows_name || !windows_name[0]) return Fail(ERROR_INVALID_PARAMETER);
    std::string file = SharedObjectName(windows_name);
    if (IsSystemModule(windows_name)) return Fail(ERROR_MOD_NOT_FOUND);
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    std::string path = Locate(file, caller);
    if (path.empty()) return Fail(ERROR_MOD_NOT_FOUND);
    bool data_only = (flags & kDataOnlyFlags) != 0;
    auto found = by_path_.find(path);
    if (found != by_path_.end()) return AddReference(*found->second, data_only);
    return LoadNew(path, data_only);
  }

  BOOL Free(HMODULE module) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    ModuleRecord* record = RecordOf(module);
    if (!record) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (record->pinned || --record->refs > 0) return TRUE;
    if (record->attached) RunEntryPoint(*record, DLL_PROCESS_DETACH);
    Unload(record);
    return TRUE;
  }

  FARPROC ProcAddress(HMODULE module, LPCSTR name) {
    if ((reinterpret_cast<uintptr_t>(name) >> 16) == 0) {
      SetLastError(ERROR_PROC_NOT_FOUND);  // ordinals name nothing in a shared object
      return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    ModuleRecord* record = module ? RecordOf(module) : Executable();
    if (!record) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    void* symbol = OwnSymbol(*record, name);
    if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
  }

  HMODULE HandleOf(LPCWSTR windows_name) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!windows_name) return NameOf(Executable());
    std::string file = SharedObjectName(windows_name);
    if (IsSystemModule(windows_name)) return Fail(ERROR_MOD_NOT_FOUND);
    ModuleRecord* record = file.find('/') != std::string::npos ? Find(RealPath(file)) : FindByFileName(file);
    return record ? NameOf(record) : Fail(ERROR_MOD_NOT_FOUND);
  }

  DWORD FileName(HMODULE module, LPWSTR buffer, DWORD capacity) {
    std::u16string path;
    {
      std::lock_guard<std::recursive_mutex> guard(mutex_);
      ModuleRecord* record = module ? RecordOf(module) : Executable();
      if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
      }
      path = FromUtf8(record->path);
    }
    if (!buffer || capacity == 0) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    // Like Windows: a short buffer gets the cut path, still null-terminated, and the full capacity.
    if (path.size() >= capacity) {
      path.copy(buffer, capacity - 1);
      buffer[capacity - 1] = 0;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return capacity;
    }
    path.copy(buffer, path.size());
    buffer[path.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
  }

  HMODULE FromAddress(const void* address) {
    const link_map* map = LinkMapOfAddress(address);
    if (!map) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!map->l_name || !map->l_name[0]) return NameOf(Executable());
    for (auto& [path, record] : by_path_) {
      if (record->map == map) return NameOf(record.get());
    }
    return nullptr;
  }

 private:
  static HMODULE NameOf(const ModuleRecord* record) {
    return record ? ToHandle<HMODULE>(record->handle) : nullptr;
  }

  ModuleRecord* RecordOf(HMODULE module) {
    return static_cast<ModuleRecord*>(LookupHandle(HandleKind::Module, FromHandle(module)));
  }

  ModuleRecord* Find(const std::string& path) {
    auto found = by_path_.find(path);
    return found == by_path_.end() ? nullptr : found->second.get();
  }

  ModuleRecord* FindByFileName(const std::string& file) {
    std::string wanted = Lowercase(file);
    for (auto& [path, record] : by_path_) {
      if (Lowercase(BaseName(path)) == wanted) return record.get();
    }
    return nullptr;
  }

  // The calling module's folder, then qd34's, then the executable's.
  std::string Locate(const std::string& file, const void* caller) {
    if (file.find('/') != std::string::npos) return RealPath(file);
    std::vector<std::string> folders = {FolderOf(PathOfLinkMap(LinkMapOfAddress(caller))),
                                        FolderOf(ComponentPath()), FolderOf(ExecutablePath())};
    for (const std::string& folder : folders) {
      if (folder.empty()) continue;
      std::string candidate = folder + "/" + file;
      if (access(candidate.c_str(), F_OK) == 0) return RealPath(candidate);
    }
    return {};
  }

  std::string ComponentPath() {
    if (ModuleRecord* component = FindByFileName("qd34.so")) return component->path;
    return LoadedObjectNamed("qd34.so");
  }

  HMODULE AddReference(ModuleRecord& record, bool data_only) {
    ++record.refs;
    // A module first loaded as data attaches when it is first loaded for its code.
    if (!data_only && !record.attached && !record.pinned && !RunEntryPoint(record, DLL_PROCESS_ATTACH)) {
      --record.refs;
      return Fail(ERROR_DLL_INIT_FAILED);
    }
    if (!data_only) record.attached = true;
    return NameOf(&record);
  }

  HMODULE LoadNew(const std::string& path, bool data_only) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return Fail(ERROR_MOD_NOT_FOUND);
    auto record = std::make_unique<ModuleRecord>();
    record->path = path;
    record->library = library;
    record->map = LinkMapOfLibrary(library);
    record->refs = 1;
    record->handle = AddHandle(HandleKind::Module, record.get());
    if (!record->handle) {
      dlclose(library);
      return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    ModuleRecord* added = record.get();
    by_path_.emplace(path, std::move(record));  // listed before its entry point runs, as on Windows
    if (data_only) return NameOf(added);
    if (!RunEntryPoint(*added, DLL_PROCESS_ATTACH)) {
      Unload(added);
      return Fail(ERROR_DLL_INIT_FAILED);
    }
    added->attached = true;
    return NameOf(added);
  }

  void Unload(ModuleRecord* record) {
    RemoveHandle(HandleKind::Module, record->handle);
    void* library = record->library;
    by_path_.erase(record->path);
    dlclose(library);
  }

  // Calls the module's own DllMain; a module without one accepts every call.
  bool RunEntryPoint(ModuleRecord& record, DWORD reason) {
    auto entry = reinterpret_cast<QD_DLLMAIN>(OwnSymbol(record, "DllMain"));
    if (!entry) return true;
    return entry(ToHandle<HINSTANCE>(record.handle), reason, nullptr) != FALSE;
  }

  // dlsym also searches the object's dependencies; only the object's own definition counts.
  static void* OwnSymbol(const ModuleRecord& record, const char* name) {
    void* symbol = dlsym(record.library, name);
    if (!symbol || LinkMapOfAddress(symbol) != record.map) return nullptr;
    return symbol;
  }

  ModuleRecord* Executable() {
    if (executable_) return executable_;
    auto record = std::make_unique<ModuleRecord>();
    record->path = ExecutablePath();
    record->library = dlopen(nullptr, RTLD_NOW);
    record->map = LinkMapOfLibrary(record->library);
    record->pinned = record->attached = true;
    record->handle = AddHandle(HandleKind::Module, record.get());
    executable_ = record.get();
    by_path_.emplace(record->path, std::move(record));
    return executable_;
  }

  std::recursive_mutex mutex_;  // the loader lock; guards everything below and every record
  std::unordered_map<std::string, std::unique_ptr<ModuleRecord>> by_path_;
  ModuleRecord* executable_ = nullptr;
};

}  // namespace
}  // namespace qdwin::kernel

using qdwin::kernel::ModuleTable;

// The caller's return address picks the folder searched first, so these entry points read
// it themselves and never forward to one another.
QDWIN_API HMODULE LoadLibraryW(LPCWSTR file_name) {
  return ModuleTable::Get().Load(file_name, 0, __builtin_return_address(0));
}
QDWIN_API HMODULE LoadLibraryExW(LPCWSTR file_name, HANDLE /*reserved*/, DWORD flags) {
  return ModuleTable::Get().Load(file_name, flags, __builtin_return_address(0));
}
QDWIN_API BOOL FreeLibrary(HMODULE module) { return ModuleTable::Get().Free(module); }
QDWIN_API FARPROC GetProcAddress(HMODULE module, LPCSTR name) { return ModuleTable::Get().ProcAddress(module, name); }
QDWIN_API HMODULE GetModuleHandleW(LPCWSTR file_name) { return ModuleTable::Get().HandleOf(file_name); }
QDWIN_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD capacity) {
  return ModuleTable::Get().FileName(module, buffer, capacity);
}
QDWIN_API HMODULE QdGetModuleFromAddress(const void* address) { return ModuleTable::Get().FromAddress(address); }
