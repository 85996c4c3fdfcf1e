// Fuzz target for native data inserted at a selection and for plain text loaded from memory,
// as a host reaches them: every input goes to an editor window with QDM_INSERTDATA, then with
// QDM_LOAD (format 4) from memory, each time in a global block of exactly its size, so the
// insertion and the text reader must stay inside those bytes whatever they claim; then the
// input is loaded as a text file (marks, byte swapping, UTF-8 detection). Built with libFuzzer when the compiler is
// clang; otherwise a replay driver runs the saved inputs in corpus/ as an ordinary test.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_editor_host.h"
#include "qd34.h"
#include "qdwin/windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Host& host = fuzz::TheHost();
  SendMessageW(host.editor, QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"fuzz base text"));
  INT selection[2] = {5, 9};
  SendMessageW(host.editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(selection));
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, size > 0 ? size : 1);
  if (block == nullptr) return 0;
  if (size > 0) std::memcpy(block, data, size);
  if (size == 0) static_cast<uint8_t*>(block)[0] = 0;
  const LRESULT inserted = SendMessageW(host.editor, QDM_INSERTDATA, reinterpret_cast<WPARAM>(block), 0);
  const DWORD error = host.take_error();
  // An insertion answers 0 (refused or failed), 1 or 2; a failure before anything changed
  // leaves the text as it was.
  if (inserted < 0 || inserted > 2) std::abort();
  if (inserted == 0 && error == 0) std::abort();
  LoadSaveRequest request{};
  request.caller_version = 3405;
  request.file = UINT64_MAX;
  request.format = 4;
  request.memory = reinterpret_cast<ULONGLONG>(block);
  if (SendMessageW(host.editor, QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request)) != 1) std::abort();
  const int32_t read = request.size;
  if (read < 0 || static_cast<size_t>(read) > size) std::abort();
  (void)host.take_error();
  GlobalFree(block);
  // The same bytes as a text file, asked as 8-bit and as UTF-16 text.
  static const std::string path = std::string(P_tmpdir) + "/qd_insertion_fuzz_" + std::to_string(getpid()) + ".txt";
  const std::u16string wide(path.begin(), path.end());
  for (uint16_t format : {uint16_t{4}, uint16_t{8}}) {
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) std::abort();
    DWORD written = 0;
    if (size > 0 && !WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr)) std::abort();
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    request.file = reinterpret_cast<ULONGLONG>(file);
    request.memory = 0;
    request.format = format;
    if (SendMessageW(host.editor, QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request)) != 1) std::abort();
    const uint16_t read_as = request.format;
    if (read_as != 4 && read_as != 8) std::abort();
    (void)host.take_error();
    CloseHandle(file);
  }
  return 0;
}
