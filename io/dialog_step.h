// The file dialog step of a load or save request: the dialog runs, the chosen file is opened
// into the request, and the user's choices are handed to the request's settings for the
// span of the request. When the step ends (whatever the outcome) the settings' document path
// and export password get their previous values back, the file the dialog opened is closed
// and the request's file handle set back to -1; the CSS file block stays with the settings.
#pragma once

#include "core/errors.h"
#include "io/file_dialog_result.h"
#include "qd34.h"

namespace qd {

struct CEditorInstance;
struct DocumentSettings;

class DialogStep {
 public:
  DialogStep(HWND window, CEditorInstance* instance, LoadSaveRequest* request, bool load);
  ~DialogStep();
  DialogStep(const DialogStep&) = delete;
  DialogStep& operator=(const DialogStep&) = delete;

  // Runs the dialog and hands its choices over; kOk after a cancel too (see cancelled()).
  [[nodiscard]] ErrorCode Run();
  bool cancelled() const { return result_.cancelled; }

 private:
  void HandOver(DocumentSettings* settings);

  HWND window_;
  CEditorInstance* instance_;
  LoadSaveRequest* request_;
  bool load_;
  bool ran_ = false;
  FileDialogResult result_;
  DocumentSettings* settings_ = nullptr;
  const WCHAR* previous_path_ = nullptr;
  const WCHAR* previous_password_ = nullptr;
};

}  // namespace qd
