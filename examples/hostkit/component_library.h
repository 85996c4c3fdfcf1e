// The component as a host loads it: LoadLibraryW of "qd34.dll" and its exports through
// GetProcAddress. While a ComponentLibrary lives the module stays loaded; its destructor
// frees it, so every editor window must be gone by then. The component's test entry points
// (typing through the store, the exact memory count) are optional: null when not exported.
#pragma once

#include <cstdint>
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

  // QDTestTypeText(window, text, count): inserts at the caret and runs the typing pass.
  using TypeTextProc = int (*)(HWND, const WCHAR*, int);
  // QDTestDocumentMemory(window, parts, count): characters, then bytes of block records,
  // text, runs, paragraphs, lines and other arrays; answers how many it filled.
  using DocumentMemoryProc = int (*)(HWND, int64_t*, int);
  TypeTextProc type_text() const { return type_text_; }
  DocumentMemoryProc document_memory() const { return document_memory_; }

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
  TypeTextProc type_text_ = nullptr;
  DocumentMemoryProc document_memory_ = nullptr;
};

}  // namespace host
