// For tests of the loaded module: a native save with any writer options, since the section
// records are asked for only by file saves whose requests are built elsewhere. The image
// handle becomes the caller's; null on an error, with the code in *error.
#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/worker_pool.h"
#include "io/code_page_text.h"
#include "io/native_block_writer.h"
#include "io/native_checker.h"
#include "io/native_image_builder.h"
#include "io/native_piece_load.h"
#include "io/native_save.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"

QD_EXPORT HGLOBAL QDTestSaveNative(HWND window, UINT format, DWORD options, DWORD* error) {
  *error = 0;
  HGLOBAL handle = qd::GetInstanceHandle(window);
  auto* instance = handle != nullptr ? static_cast<qd::CEditorInstance*>(GlobalLock(handle)) : nullptr;
  if (instance == nullptr) return nullptr;
  size_t size = 0;
  qd::ErrorCode code = qd::kOk;
  const LRESULT image = qd::SaveNativeDocument(window, instance, static_cast<uint16_t>(format), INVALID_HANDLE_VALUE,
                                               nullptr, nullptr, options, &size, &code);
  GlobalUnlock(handle);
  *error = code;
  return reinterpret_cast<HGLOBAL>(image);
}

// For tests of the loaded module: QDTestSaveNative with every job of the calling thread run on
// it alone, or as any save runs.
QD_EXPORT HGLOBAL QDTestSaveNativeAlone(HWND window, UINT format, DWORD options, BOOL alone, DWORD* error) {
  if (!alone) return QDTestSaveNative(window, format, options, error);
  qd::SerialRunScope scope;
  return QDTestSaveNative(window, format, options, error);
}

// For tests of the loaded module: one bare piece (size bytes) read into a window at a 0-based
// document position; the error code, 0 on success.
QD_EXPORT DWORD QDTestLoadNativePiece(HWND window, const void* piece, size_t size, INT position) {
  qd::NativeCursor cursor = qd::MakeNativeCursor(piece, size);
  return qd::LoadNativePieceIntoWindow(window, &cursor, position);
}

namespace {

// The pieces of an image written the plain way, one block at a time: its text copied in,
// then WriteBlockRecords appending the record, then FinishNativePiece.
qd::ErrorCode BuildPiecesOneByOne(qd::CEditorInstance* instance, uint16_t format, uint32_t options,
                                  qd::NativeImage* image) {
  qd::ErrorCode rc = qd::StartNativeImage(image);
  const bool wide = format != qd::kFormatOlderNative;
  qd::BlockWriteCache cache;
  for (const qd::CTextBlock* b = instance->first_block; rc == qd::kOk && b != nullptr; b = b->next) {
    std::vector<char> narrow;
    std::vector<uint32_t> offsets;
    if (!wide && (!qd::ConvertToEightBit(b->chars(), b->length, &narrow) ||
                  (narrow.size() != b->length && !qd::MapEightBitOffsets(b->chars(), b->length, narrow, &offsets)))) {
      rc = qd::save_error::kOther;
      break;
    }
    const size_t text_bytes = wide ? (size_t{b->length} + 1) * 2 : narrow.size() + 1;
    size_t at = 0;
    rc = qd::GrowNativeImage(image, 4 + text_bytes + 4, qd::save_error::kImageMemory, &at);
    if (rc != qd::kOk) break;
    {
      qd::ImageLock lock(image->handle);
      const uint32_t units = wide ? b->length : static_cast<uint32_t>(narrow.size());
      const uint32_t header = units | (wide ? uint32_t{2} << 16 : 0u);
      std::memcpy(lock.data() + at, &header, sizeof(header));
      if (wide) std::memcpy(lock.data() + at + 4, b->chars(), size_t{b->length} * 2);
      else std::memcpy(lock.data() + at + 4, narrow.data(), narrow.size());
    }
    uint32_t record = 0;
    rc = qd::WriteBlockRecords(instance, b, 1, b->length, options | (wide ? 0u : qd::save_option::kOlderNative), image,
                               &record, offsets.empty() ? nullptr : offsets.data(), &cache);
    if (rc == qd::kOk) rc = qd::FinishNativePiece(image, at + 4 + text_bytes, record);
  }
  if (rc != qd::kOk) qd::FreeNativeImage(image);
  return rc;
}

}  // namespace

// For tests of the loaded module: the header and pieces of a native image, as a save builds
// them (checked as written) or, with one_by_one, the plain way; the trailer is left out.
QD_EXPORT HGLOBAL QDTestBuildNativePieces(HWND window, UINT format, DWORD options, BOOL one_by_one, DWORD* error) {
  *error = 0;
  HGLOBAL handle = qd::GetInstanceHandle(window);
  auto* instance = handle != nullptr ? static_cast<qd::CEditorInstance*>(GlobalLock(handle)) : nullptr;
  if (instance == nullptr) return nullptr;
  const auto flavour = static_cast<uint16_t>(format);
  const uint32_t whole = options | qd::save_option::kWholeDocument | qd::save_option::kStyleNumbers;
  qd::NativeImage image;
  qd::ErrorCode code = qd::kOk;
  qd::PieceTextScan scan;
  // A save numbers the styles and lists the sections first; the plain road then finds them so.
  code = qd::BuildNativeImage(instance, flavour, whole, &image, 0, &scan);
  size_t blocks = 0;
  for (const qd::CTextBlock* b = instance->first_block; b != nullptr; b = b->next) ++blocks;
  if (code == qd::kOk && (!scan.checked_complete || scan.checked.size() != blocks)) code = qd::save_error::kOther;
  if (code == qd::kOk && one_by_one) {
    qd::FreeNativeImage(&image);
    code = BuildPiecesOneByOne(instance, flavour, whole, &image);
  }
  GlobalUnlock(handle);
  *error = code;
  return code == qd::kOk ? image.handle : nullptr;
}
