// The native-data load messages (see native_load.h).
#include "io/native_load.h"

#include <vector>

#include "core/document_reset.h"
#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/window_dc.h"
#include "io/native_reader.h"
#include "io/protection_handover.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "qd34.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

// The bytes of the global block that starts at the pointer; none for other memory.
NativeCursor CursorForImage(const void* image) {
  // GlobalHandle gives null for an address it does not know, so such memory becomes a cursor with
  // a null base and size 0. The message handler tells the refusal by that null base.
  HGLOBAL block = image != nullptr ? GlobalHandle(image) : nullptr;
  return MakeNativeCursor(block != nullptr ? image : nullptr, block != nullptr ? GlobalSize(block) : 0);
}

uint64_t FilePosition(HANDLE file) {
  LONG high = 0;
  // A move by 0 from the current position changes nothing and returns where the file stands.
  // Passing the high half as well keeps positions past 4 GB whole: high 1 and low 16 give
  // 0x100000010.
  const DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
  return (static_cast<uint64_t>(static_cast<DWORD>(high)) << 32) | low;
}

void SeekFile(HANDLE file, uint64_t position) {
  LONG high = static_cast<LONG>(position >> 32);
  (void)SetFilePointer(file, static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN);
}

// The rest of the file from its position; a file read that comes up short is 16661.
ErrorCode ReadRestOfFile(HANDLE file, std::vector<uint8_t>* bytes) {
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE) return kErrorReadFile;
  const uint64_t size = (static_cast<uint64_t>(high) << 32) | low;
  const uint64_t at = FilePosition(file);
  // A position behind the end would make size - at wrap, so it is refused first. ReadFile takes a
  // 32-bit count, which sets the upper bound. A file of 1000 bytes standing at 200 leaves 800 to
  // read.
  if (at > size || size - at > UINT32_MAX) return kErrorReadFile;
  bytes->resize(static_cast<size_t>(size - at));
  DWORD read = 0;
  // A file already at its end skips the read and gives kOk with an empty vector.
  if (!bytes->empty() && (!ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) ||
                          read != bytes->size())) {
    return kErrorReadFile;
  }
  return kOk;
}

}  // namespace

LRESULT LoadNativeDocumentMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const bool from_file = message == QDM_LOADNATIVEFILE;
  const auto file = reinterpret_cast<HANDLE>(wparam);
  if (from_file && (file == nullptr || file == INVALID_HANDLE_VALUE)) ThrowError(read_error::kNoSource);
  std::vector<uint8_t> file_bytes;
  // Taken before the read, which moves the file to its end; both outcomes below set the position
  // from this value.
  const uint64_t file_start = from_file ? FilePosition(file) : 0;
  if (from_file) ThrowIfError(ReadRestOfFile(file, &file_bytes));
  NativeCursor cursor = from_file ? MakeNativeCursor(file_bytes.data(), file_bytes.size())
                                  : CursorForImage(reinterpret_cast<const void*>(lparam));
  // An address that starts no global block is refused here, while the old document still stands;
  // the reset in the next step cannot be taken back.
  if (!from_file && lparam != 0 && cursor.base == nullptr) ThrowError(kErrorReadMemory);
  ThrowIfError(ResetDocument(window, instance));
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, 100, 2, instance);
  // lparam has two meanings: with the file message it points to the extent the reader fills, with
  // the memory message it is the image itself.
  auto* extent = from_file ? reinterpret_cast<int32_t*>(lparam) : nullptr;
  uint64_t read = 0;
  ErrorCode error = kOk;
  // No settings travel with these messages; the document's protection comes back all the same.
  LoadSettings settings(window, instance, nullptr);
  // From here an error is held in a variable instead of thrown, so that the file position and the
  // display are put right first.
  const bool ok = ReadNativeDocument(window, dc.get(), instance, &cursor, reinterpret_cast<uint8_t*>(settings.get()),
                                     extent, &read, &error);
  if (ok) settings.HandOver(window, instance);
  // The whole rest of the file was read, not just the image. An image of 300 bytes that began at
  // 200 leaves the file at 500, and a failed load puts it back to 200.
  if (from_file) SeekFile(file, ok ? file_start + read : file_start);
  // A file's short image is a short file read.
  if (from_file && error == kErrorReadMemory) error = kErrorReadFile;
  (void)ReformatAndDisplay(window, dc.get(), nullptr, instance, kReformatFormatOnly);
  // A reader that fails without naming an error still ends in a throw, so a failure cannot return
  // as an answer.
  if (!ok) ThrowError(error != kOk ? error : read_error::kNoSource);
  return from_file ? 1 : static_cast<LRESULT>(lparam + static_cast<LPARAM>(read));
}

}  // namespace qd
