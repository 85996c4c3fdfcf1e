// The load and save messages: the requests (QDM_LOAD, QDM_SAVE), clearing the document, and
// the short native saves and loads, and the helper controls.
// Every failure is reported and answers 0.
#include <cstring>
#include <new>

#include "core/document_reset.h"
#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "io/dialog_step.h"
#include "io/document_load.h"
#include "io/helper_controls.h"
#include "io/document_save.h"
#include "io/load_save_request.h"
#include "io/export_options.h"
#include "io/native_block_writer.h"
#include "io/native_image_builder.h"
#include "io/native_load.h"
#include "io/native_save.h"
#include "io/protection_handover.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

// Native images for a host carry no section records; the 8-bit file no marked ranges.
constexpr uint32_t kSaveNativeOptions = 0x404;
constexpr uint32_t kSaveOldNativeOptions = 0x500;

// The host's record is read once, whole, and written back with the out fields at the end.
LRESULT RequestMessage(HWND window, UINT message, LPARAM lparam, CEditorInstance* instance) {
  const bool load = message == QDM_LOAD;
  if (lparam == 0) ThrowError(load ? request_error::kBadLoadRequest : request_error::kBadSaveRequest);
  auto* host = reinterpret_cast<LoadSaveRequest*>(lparam);
  LoadSaveRequest request;
  std::memcpy(&request, host, sizeof(request));
  bool dialog = false;
  ErrorCode rc = CheckLoadSaveRequest(instance, &request, load, &dialog);
  bool refused = false;
  if (rc == kOk) {
    // The dialog's choices live in the settings for the span of the request only.
    DialogStep step(window, instance, &request, load);
    if (dialog) rc = step.Run();
    refused = step.cancelled();
    if (rc == kOk && !refused) {
      rc = load ? LoadDocument(window, instance, &request, &refused) : SaveDocument(window, instance, &request);
    }
  }
  std::memcpy(host, &request, sizeof(request));
  ThrowIfError(rc);
  return refused ? 0 : 1;
}

LRESULT ClearDocument(HWND window, CEditorInstance* instance) {
  ThrowIfError(ResetDocument(window, instance));
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatAll);
  InvalidateRect(window, nullptr, TRUE);
  QueueNotification(instance, QDN_DOCUMENTCLEARED, 0, 1);
  return 1;
}

LRESULT LoadSaveMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  size_t size = 0;
  ErrorCode error = kOk;
  LRESULT result = 0;
  switch (message) {
    case QDM_LOAD:
    case QDM_SAVE:
      return RequestMessage(window, message, lparam, instance);
    case QDM_CLEARDOCUMENT:
      return ClearDocument(window, instance);
    case QDM_CREATEHELPERCONTROL:
      if (wparam == 1) return reinterpret_cast<LRESULT>(CreateFilterHelperControl(window));
      if (wparam == 0) return reinterpret_cast<LRESULT>(CreateMeasuringControl(window, instance));
      return 0;
    case QDM_LOADHELPERCONTROL:
      result = LoadHelperControl(window, instance, reinterpret_cast<HGLOBAL>(wparam), reinterpret_cast<uint8_t*>(lparam),
                                 &error);
      if (error != kOk) ReportError(window, error);
      return result;
    case QDM_SAVENATIVE:
      result = SaveNativeDocument(window, instance, kFormatNative, INVALID_HANDLE_VALUE,
                                  reinterpret_cast<uint8_t*>(lparam), reinterpret_cast<const ExportOptions*>(wparam),
                                  kSaveNativeOptions, &size, &error);
      break;
    case QDM_GETNATIVESIZE: {
      uint64_t bytes = 0;
      error = GetNativeDocumentSize(instance, &bytes, window);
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
      // A protected document keeps its protection in the file, as a QDM_SAVE would keep it.
      SaveSettings protection(instance, nullptr);
      uint32_t options = kSaveOldNativeOptions;
      if (protection.Wanted()) {
        error = protection.Carry();
        options |= save_option::kPassword;
      }
      if (error != kOk) break;
      result = SaveNativeDocument(window, instance, kFormatOlderNative, file, nullptr, nullptr, options, &size, &error,
                                  protection.get()) != 0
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
