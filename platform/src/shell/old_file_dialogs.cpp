// GetOpenFileNameW and GetSaveFileNameW: the request's filter, names and flags set up a
// common item dialog, which runs its loop as any other; the choice goes back into the
// request's buffers.
#include <cstring>
#include <string>

#include "qdwin/commdlg.h"
#include "shell/file_dialog.h"
#include "shell/shell_item.h"

namespace qdwin::shell {
namespace {

// Each thread has its own value, so a failure on one thread does not show up in another thread's
// CommDlgExtendedError.
thread_local DWORD last_error = 0;

// The file-system option is always set, because the answer goes back to the caller as a path. The
// overwrite prompt is passed on for a save dialog only.
FILEOPENDIALOGOPTIONS OptionsOf(DWORD flags, bool save) {
  FILEOPENDIALOGOPTIONS options = FOS_FORCEFILESYSTEM;
  if (flags & OFN_FILEMUSTEXIST) options |= FOS_FILEMUSTEXIST;
  if (flags & OFN_PATHMUSTEXIST) options |= FOS_PATHMUSTEXIST;
  if (save && (flags & OFN_OVERWRITEPROMPT)) options |= FOS_OVERWRITEPROMPT;
  if (flags & OFN_NOCHANGEDIR) options |= FOS_NOCHANGEDIR;
  return options;
}

// The pairs of the double-zero-terminated filter.
void SetTypes(FileDialog* dialog, LPCWSTR filter) {
  std::vector<std::u16string> texts;
  // Each step skips a text and its terminator, and the empty text ends the list. For
  // "Text\0*.txt\0\0" the position moves by 5, then by 6, and stops at the final zero.
  for (LPCWSTR at = filter; at != nullptr && *at != 0; at += texts.back().size() + 1) texts.emplace_back(at);
  std::vector<COMDLG_FILTERSPEC> types;
  // The pointers are taken only after the list of texts is complete, since its growth could move
  // the strings. A last text without a partner is dropped.
  for (size_t i = 0; i + 1 < texts.size(); i += 2) types.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  if (!types.empty()) (void)dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
}

BOOL Fail(DWORD error) {
  last_error = error;
  return FALSE;
}

BOOL RunOldDialog(OPENFILENAMEW* request, bool save) {
  // Cleared on every call, so a cancelled dialog, which returns FALSE without calling Fail, leaves
  // 0 and can be told from an error.
  last_error = 0;
  if (request == nullptr || request->lStructSize != sizeof(OPENFILENAMEW)) return Fail(CDERR_STRUCTSIZE);
  if (request->lpstrFile == nullptr || request->nMaxFile == 0) return Fail(CDERR_INITIALIZATION);
  auto* dialog = new FileDialog(save ? QD_FILE_DIALOG_OLD_SAVE : QD_FILE_DIALOG_OLD_OPEN);
  SetTypes(dialog, request->lpstrFilter);
  if (request->nFilterIndex >= 1) (void)dialog->SetFileTypeIndex(request->nFilterIndex);
  (void)dialog->SetOptions(OptionsOf(request->Flags, save));
  if (request->lpstrDefExt != nullptr) (void)dialog->SetDefaultExtension(request->lpstrDefExt);
  // The scan stops at nMaxFile, so a buffer without a terminator is not read past its end.
  size_t length = 0;
  while (length < request->nMaxFile && request->lpstrFile[length] != 0) ++length;
  const std::u16string initial(request->lpstrFile, length);
  const size_t name_start = FileNameStart(initial);
  // "C:\docs\a.txt" has its name at 8, which gives the folder "C:\docs" and the name "a.txt". A
  // folder found in the buffer wins over lpstrInitialDir.
  std::u16string folder = name_start > 0 ? initial.substr(0, name_start - 1) : std::u16string();
  if (folder.empty() && request->lpstrInitialDir != nullptr) folder = request->lpstrInitialDir;
  dialog->state().folder = folder;
  (void)dialog->SetFileName(initial.substr(name_start).c_str());
  const HRESULT hr = dialog->Show(request->hwndOwner);
  // Copied before Release, which may free the dialog and its state.
  const std::u16string chosen = dialog->state().chosen;
  UINT type = 0;
  (void)dialog->GetFileTypeIndex(&type);
  dialog->Release();
  if (hr == HRESULT_CANCELLED) return FALSE;
  if (FAILED(hr)) return Fail(CDERR_INITIALIZATION);
  if (chosen.size() + 1 > request->nMaxFile) {
    // Too small: the first unit tells the size that is needed, as the system does.
    request->lpstrFile[0] = static_cast<WCHAR>(chosen.size() + 1 > 0xFFFF ? 0xFFFF : chosen.size() + 1);
    return Fail(FNERR_BUFFERTOOSMALL);
  }
  std::memcpy(request->lpstrFile, chosen.c_str(), (chosen.size() + 1) * sizeof(WCHAR));
  const size_t file = FileNameStart(chosen);
  // The search from the name on decides whether there is an extension, so a dot in a folder name
  // does not count. In "C:\docs\a.txt" the dot is at 9 and the extension offset is 10.
  const size_t dot = chosen.find(u'.', file) == std::u16string::npos ? std::u16string::npos : chosen.rfind(u'.');
  // Without an extension the offset names the terminator.
  request->nFileOffset = static_cast<WORD>(file);
  request->nFileExtension = static_cast<WORD>(dot == std::u16string::npos ? chosen.size() : dot + 1);
  if (type != 0) request->nFilterIndex = type;
  if (request->lpstrFileTitle != nullptr && request->nMaxFileTitle > 0) {
    const std::u16string title = chosen.substr(file);
    // The title is cut to leave room for its terminator: with nMaxFileTitle 4, "a.txt" becomes
    // "a.t".
    const size_t units = title.size() < request->nMaxFileTitle ? title.size() : request->nMaxFileTitle - 1;
    std::memcpy(request->lpstrFileTitle, title.c_str(), units * sizeof(WCHAR));
    request->lpstrFileTitle[units] = 0;
  }
  return TRUE;
}

}  // namespace
}  // namespace qdwin::shell

QDWIN_API BOOL GetOpenFileNameW(OPENFILENAMEW* request) { return qdwin::shell::RunOldDialog(request, false); }
QDWIN_API BOOL GetSaveFileNameW(OPENFILENAMEW* request) { return qdwin::shell::RunOldDialog(request, true); }
QDWIN_API DWORD CommDlgExtendedError(void) { return qdwin::shell::last_error; }
