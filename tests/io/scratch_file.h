// A file of the test's own in the temporary folder, opened for reading and writing. Tests run
// in parallel processes, so the name carries the process and a count of this process's files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "qdwin/windows.h"

namespace qdtest {

inline HANDLE OpenScratchFile(const char* prefix, std::string* path) {
  static int files = 0;
  *path = std::string(::testing::TempDir()) + prefix + std::to_string(getpid()) + "_" + std::to_string(++files) + ".qd";
  const std::u16string wide(path->begin(), path->end());
  return CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

inline void RemoveScratchFile(HANDLE file, const std::string& path) {
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  std::remove(path.c_str());
}

}  // namespace qdtest
