/*
 * Settles, before any loading or saving starts, whether a request is well formed and whether a
 * dialog must supply its file.
 */
#include "io/load_save_request.h"

#include "io/file_dialog_types.h"

namespace qd {
namespace {

// A save with neither file nor dialog flag is no error here; it goes on without a dialog.
bool NeedsDialog(const LoadSaveRequest& request, bool load) {
  if (load) return !HasFile(request) && request.memory == 0;
  return !HasFile(request) && (request.flags & QDLS_SAVE_DIALOG) != 0;
}

}  // namespace

// The two lists differ by direction: 17 is only loaded, 13 and 14 are only saved.
bool IsModuleLoadFormat(uint16_t format) {
  return format == 2 || format == 6 || format == 7 || format == 11 || format == 12 || format == 16 || format == 17;
}

bool IsModuleSaveFormat(uint16_t format) {
  return format == 2 || format == 6 || format == 7 || format == 11 || format == 12 || format == 13 ||
         format == 14 || format == 16;
}

ErrorCode CheckLoadSaveRequest(const CEditorInstance* instance, LoadSaveRequest* request, bool load, bool* dialog) {
  *dialog = false;
  request->size = 0;
  // Format 0 is accepted for a save but refused for a load.
  const uint16_t lowest = load ? 1 : 0;
  const bool bad = request->caller_version < kOldestCaller || request->caller_version > kNewestCaller ||
                   request->format < lowest || request->format > kLastFormat ||
                   (request->format == QDFORMAT_MODULE && request->module_name == 0);
  if (bad) return load ? request_error::kBadLoadRequest : request_error::kBadSaveRequest;
  // Callers from 500 to 599 may name formats up to 7 only.
  if (request->caller_version < kFirstWideFormatCaller && request->format > 7) return request_error::kFormatTooNew;
  if (!NeedsDialog(*request, load)) return kOk;
  // Narrowed first, so that a mask left empty is refused like one that was never set.
  AdjustDialogFormatMask(instance, request, load);
  if (request->settings == 0 || request->dialog_formats == 0) {
    return load ? request_error::kLoadDialogUnset : request_error::kSaveDialogUnset;
  }
  *dialog = true;
  return kOk;
}

}  // namespace qd
