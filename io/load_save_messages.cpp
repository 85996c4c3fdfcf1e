// The load and save messages. Built: the native saves (QDM_SAVENATIVE, QDM_GETNATIVESIZE,
// QDM_SAVEOLDNATIVE) and loads (QDM_LOADNATIVEFILE, QDM_LOADNATIVEMEMORY); the others still
// answer 0 until their readers and requests exist.
// Every failure is reported and answers 0.
#include <new>

#include "core/errors.h"
#include "core/message_families.h"
#include "io/export_options.h"
#include "io/native_block_writer.h"
#include "io/native_image_builder.h"
#include "io/native_load.h"
#include "io/native_save.h"
#include "qd34.h"

namespace qd {
namespace {

// Native images for a host carry no section records; the 8-bit file no marked ranges.
constexpr uint32_t kSaveNativeOptions = 0x404;
constexpr uint32_t kSaveOldNativeOptions = 0x500;

LRESULT LoadSaveMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  size_t size = 0;
  ErrorCode error = kOk;
  LRESULT result = 0;
  switch (message) {
    case QDM_SAVENATIVE:
      result = SaveNativeDocument(window, instance, kFormatNative, INVALID_HANDLE_VALUE,
                                  reinterpret_cast<uint8_t*>(lparam), reinterpret_cast<const ExportOptions*>(wparam),
                                  kSaveNativeOptions, &size, &error);
      break;
    case QDM_GETNATIVESIZE: {
      uint64_t bytes = 0;
      error = GetNativeDocumentSize(instance, &bytes);
      result = error == kOk ? static_cast<LRESULT>(bytes) : 0;
      break;
    }
    case QDM_LOADNATIVEFILE:
    case QDM_LOADNATIVEMEMORY:
      return LoadNativeDocumentMessage(window, message, wparam, lparam, instance);
    case QDM_SAVEOLDNATIVE: {
      const auto file = reinterpret_cast<HANDLE>(wparam);
      if (file == nullptr || file == INVALID_HANDLE_VALUE) {
        error = kErrorNativeWriteFile;
        break;
      }
      result = SaveNativeDocument(window, instance, kFormatOlderNative, file, nullptr, nullptr, kSaveOldNativeOptions,
                                  &size, &error) != 0
                   ? 1
                   : 0;
      break;
    }
    default:
      return 0;
  }
  ThrowIfError(error);
  return result;
}

}  // namespace

LRESULT HandleLoadSaveMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  try {
    return LoadSaveMessage(window, message, wparam, lparam, instance);
  } catch (const ErrorException& e) {
    ReportError(window, e.code);
    return 0;
  } catch (const std::bad_alloc&) {
    ReportError(window, save_error::kOther);
    return 0;
  }
}

}  // namespace qd
