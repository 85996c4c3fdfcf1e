// The component as a host loads it: LoadLibraryW of "qd34.dll" and its exports through
// GetProcAddress. While a ComponentLibrary lives the module stays loaded; its destructor
// frees it, so every editor window must be gone by then.
#pragma once

#include <memory>
#include <string>

#include "qdwin/windows.h"

namespace host {

class ComponentLibrary {
 public:
  // Null with *why set when the module or one of its exports is missing.
  static std::unique_ptr<ComponentLibrary> Load(std::string* why);
  ~ComponentLibrary();
  ComponentLibrary(const ComponentLibrary&) = delete;
  ComponentLibrary& operator=(const ComponentLibrary&) = delete;

  int Version() const { return version_(); }
  HWND CreateEditor(HWND parent, UINT id, const RECT& rect) const { return create_(parent, id, &rect, nullptr); }
  // Reads and clears the component's pending error code (0 for none).
  DWORD TakeError() const { return take_error_(); }

 private:
  using VersionProc = int (*)();
  using CreateProc = HWND (*)(HWND, UINT, const RECT*, const void*);
  using ErrorProc = DWORD (*)();
  ComponentLibrary(HMODULE module, VersionProc version, CreateProc create, ErrorProc take_error)
      : module_(module), version_(version), create_(create), take_error_(take_error) {}

  HMODULE module_;
  VersionProc version_;
  CreateProc create_;
  ErrorProc take_error_;
};

}  // namespace host
