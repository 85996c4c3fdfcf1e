// For benchmarks and tests of the loaded module: the PDF document index of a window, built
// and freed at once, with the cell and object counts it found.
#include <cstring>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "io/pdf_document_index.h"
#include "qdwin/kernel.h"

QD_EXPORT BOOL QDTestBuildPdfIndex(HWND window, DWORD* cells, DWORD* objects) {
  HGLOBAL handle = qd::IsEditorWindow(window) ? qd::GetInstanceHandle(window) : nullptr;
  const auto* instance = handle != nullptr ? static_cast<const qd::CEditorInstance*>(GlobalLock(handle)) : nullptr;
  if (instance == nullptr) return FALSE;
  uint8_t record[qd::kPdfDocumentIndexSize];
  qd::ErrorCode error = qd::kOk;
  const bool built = qd::BuildPdfDocumentIndex(instance, record, &error) != nullptr;
  GlobalUnlock(handle);
  if (!built) return FALSE;
  std::memcpy(cells, record + 36, sizeof(*cells));
  std::memcpy(objects, record + 48, sizeof(*objects));
  qd::FreePdfDocumentIndex(record);
  return TRUE;
}
