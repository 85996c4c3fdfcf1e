// Printing the whole document to the default printer as a host does it: QDM_PRINT without the
// dialog, pages 1 to QDM_GETPAGECOUNT, one copy at 100 %. The default printer writes a PDF
// into the spool folder (QDWIN_SPOOL_DIR); the job's file is then moved to the name asked for.
#pragma once

#include <cstdint>
#include <string>

#include "hostkit/component_library.h"
#include "qdwin/windows.h"

namespace host {

struct PrintReport {
  bool printed = false;     // QDM_PRINT answered success and a PDF came out
  DWORD error = 0;          // the component's error code when it did not
  int32_t pages_asked = 0;  // the last page of the request
  int32_t pdf_pages = 0;    // page objects in the written PDF
  int64_t pdf_bytes = 0;
  std::string pdf_path;
  std::string problem;      // why no PDF is at pdf_path, empty when one is
};

// Prints pages 1 to `pages` through `editor` into `spool_folder` and leaves the PDF at
// `pdf_path`; the library gives the component's error code when printing fails.
PrintReport PrintToPdf(const ComponentLibrary& library, HWND editor, int32_t pages, const std::string& spool_folder,
                       const std::string& pdf_path);

}  // namespace host
