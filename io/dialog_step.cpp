/*
 * Runs the file dialog for a load or save and lends the user's choices to the request's settings.
 * Run takes the start values from the settings, shows the dialog, hands the choices over and
 * checks the request again; the destructor takes back the path and password. Both are lent as
 * pointers into result_, so the step must stay alive until the load or save is done with the
 * settings.
 */
#include "io/dialog_step.h"

#include <cstring>

#include "io/document_file_dialog.h"
#include "io/filter_settings.h"
#include "io/load_save_request.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

constexpr size_t kCssBlockBytes = 520;

// A new zero-filled 520-byte block with the path (always terminated); null without memory.
HGLOBAL CssBlockFor(const WCHAR* path) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kCssBlockBytes);
  if (block == nullptr) return nullptr;
  auto* at = static_cast<WCHAR*>(GlobalLock(block));
  if (at == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  // Stops at 520 / 2 - 1 = 259 units; the zero fill supplies the terminator.
  size_t units = 0;
  while (units < kCssBlockBytes / sizeof(WCHAR) - 1 && path[units] != 0) ++units;
  std::memcpy(at, path, units * sizeof(WCHAR));
  GlobalUnlock(block);
  return block;
}

}  // namespace

DialogStep::DialogStep(HWND window, CEditorInstance* instance, LoadSaveRequest* request, bool load)
    : window_(window), instance_(instance), request_(request), load_(load) {}

ErrorCode DialogStep::Run() {
  // Set before anything can fail, so the destructor cleans up after every outcome of Run but
  // leaves the request alone when Run was not called.
  ran_ = true;
  auto* settings = reinterpret_cast<DocumentSettings*>(request_->settings);
  const uint32_t style = settings != nullptr ? settings->settings_flags & kStyleModeBits : 0;
  result_.style_mode = style != 0 ? style : kStyleModeNone;
  result_.selected_text = (request_->flags & QDLS_INSERT) != 0;
  ErrorCode rc = RunDocumentFileDialog(window_, instance_, request_, &result_, load_);
  if (rc != kOk || result_.cancelled) return rc;
  if (!HasFile(*request_)) return request_error::kFileOpenFailed;
  HandOver(settings);
  // The chosen type decides the format: it passes the checks a host's format passes (an
  // unknown extension under "All Formats" names no format a load can read).
  bool dialog = false;
  rc = CheckLoadSaveRequest(instance_, request_, load_, &dialog);
  return rc;
}

void DialogStep::HandOver(DocumentSettings* settings) {
  if (settings == nullptr) return;
  settings_ = settings;
  // Kept for the destructor, which must put these back before result_ goes away.
  previous_path_ = settings->document_path;
  previous_password_ = settings->export_password;
  settings->document_path = result_.path;
  // The old mode bits go first, so that two modes cannot be mixed; for kStyleModeNone they stay
  // cleared.
  settings->settings_flags &= ~kStyleModeBits;
  if (result_.style_mode != kStyleModeNone) settings->settings_flags |= result_.style_mode & kStyleModeBits;
  if (result_.css_path[0] != 0) {
    HGLOBAL block = CssBlockFor(result_.css_path);
    // The old block is freed only once its replacement exists; without memory the settings keep
    // the old one.
    if (block != nullptr) {
      if (settings->css_file != nullptr) GlobalFree(settings->css_file);
      settings->css_file = block;
    }
  }
  if (result_.export_password[0] != 0) settings->export_password = result_.export_password;
  request_->flags = result_.selected_text ? request_->flags | QDLS_INSERT : request_->flags & ~uint32_t{QDLS_INSERT};
}

DialogStep::~DialogStep() {
  if (!ran_) return;
  if (settings_ != nullptr) {
    settings_->document_path = previous_path_;
    settings_->export_password = previous_password_;
  }
  // The typed password is not kept beyond the request.
  std::memset(result_.export_password, 0, sizeof(result_.export_password));
  // file_opened limits the closing to a handle the dialog step opened itself.
  if (result_.file_opened && HasFile(*request_)) CloseHandle(reinterpret_cast<HANDLE>(request_->file));
  request_->file = UINT64_MAX;
}

}  // namespace qd
