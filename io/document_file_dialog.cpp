/*
 * Shows the system's open or save dialog and turns the choice into an open file, a format and a
 * path. RunDocumentFileDialog is the way in for documents; it calls ShowFileDialog, which creates
 * the dialog, attaches the event handler, lets CustomizeFileDialog add the extra controls, sets
 * the types and the start name and copies out the chosen path. Choices made in the extra controls
 * reach the FileDialogResult through the handler while the dialog is open. Without a result or
 * dialog options, ShowFileDialog runs a plain dialog.
 */
#include "io/document_file_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/focus_change.h"
#include "core/localized_strings.h"
#include "edit/selection_ends.h"
#include "io/dialog_event_handler.h"
#include "io/file_dialog_types.h"
#include "io/filter_settings.h"
#include "io/load_save_request.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr UINT kAllFormatsString = 253;
constexpr int kAllFormatsLength = 256;  // 255 with the terminator
constexpr int kControlTextLength = 81;  // 80 with the terminator
constexpr UINT kPasswordString = 245;
constexpr UINT kStylesheetsString = 246;
constexpr UINT kCssFileString = 247;
// The first of three consecutive string ids, one for each item of the style list.
constexpr UINT kStyleNoneString = 248;
constexpr UINT kSelectedTextString = 252;
constexpr UINT kBrowseString = 251;
// These two bits of dialog_formats decide whether the style sheet controls and the password button
// are added at all.
constexpr uint16_t kHtmlBit = 0x4;
constexpr uint16_t kPdfBit = 0x200;

// The capacity includes the terminator; a string that cannot be loaded gives an empty text.
std::u16string InstanceText(CEditorInstance* instance, UINT id, int capacity) {
  std::vector<WCHAR> buffer(static_cast<size_t>(capacity), 0);
  const int length = LoadInstanceString(instance, id, buffer.data(), capacity);
  return std::u16string(buffer.data(), length > 0 ? static_cast<size_t>(length) : 0);
}

// The extension of the type's last pattern, without its dot ("*.htm;*.html" gives "html").
std::u16string DefaultExtensionOf(const std::u16string& pattern) {
  const size_t last = pattern.rfind(u';');
  std::u16string tail = last == std::u16string::npos ? pattern : pattern.substr(last + 1);
  const size_t dot = tail.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : tail.substr(dot + 1);
}

// Longer texts are cut so that the terminator still fits into the target.
void CopyPath(WCHAR* target, const std::u16string& text) {
  const size_t units = text.size() < kDialogPathLength - 1 ? text.size() : kDialogPathLength - 1;
  std::memcpy(target, text.data(), units * sizeof(WCHAR));
  target[units] = 0;
}

// The start name: the file-name part as the name, the folder part (when there is one and it
// exists) as the folder.
void SetStartName(IFileDialog* dialog, WCHAR* path) {
  // The path is both input and output. It is copied and emptied here, so after a cancel or a later
  // failure the caller finds no path in it.
  const std::u16string start(path);
  path[0] = 0;
  if (start.empty()) return;
  const size_t separator = start.find_last_of(u"/\\:");
  const size_t name_start = separator == std::u16string::npos ? 0 : separator + 1;
  (void)dialog->SetFileName(start.substr(name_start).c_str());
  if (name_start == 0) return;
  // Drops the separator: "C:\docs\a.txt" has name_start 8 and gives "C:\docs". A separator at the
  // very start is kept, so "\a.txt" gives "\".
  const std::u16string folder = start.substr(0, name_start > 1 ? name_start - 1 : name_start);
  IShellItem* item = nullptr;
  if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(&item)))) {
    (void)dialog->SetFolder(item);
    item->Release();
  }
}

// Releases what ShowFileDialog holds, on every road out.
struct DialogObjects {
  IFileDialog* dialog = nullptr;
  IFileDialogEvents* events = nullptr;
  DWORD cookie = 0;
  ~DialogObjects() {
    // The connection is ended while both objects still live; a cookie of 0 means Advise has not
    // succeeded.
    if (dialog != nullptr && cookie != 0) (void)dialog->Unadvise(cookie);
    if (events != nullptr) events->Release();
    if (dialog != nullptr) dialog->Release();
  }
};

// The style sheet list's item for the style sheet mode the request starts with.
DWORD StyleItemFor(uint32_t style_mode) {
  // The whole value is compared first, then single bits, inline before file; a mode with none of
  // them selects "none".
  if (style_mode == kStyleModeNone) return kStyleItemNone;
  if (style_mode & kStyleModeInline) return kStyleItemInline;
  if (style_mode & (0x2000 | kStyleModeFile)) return kStyleItemFile;
  return kStyleItemNone;
}

}  // namespace

// Fails only when the dialog has no customize interface. A control that cannot be added is passed
// over, and the dialog still opens.
HRESULT CustomizeFileDialog(HWND, CEditorInstance* instance, IFileDialog* dialog, LoadSaveRequest* request,
                            FileDialogResult* result) {
  IFileDialogCustomize* customize = nullptr;
  HRESULT hr = dialog->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&customize));
  if (FAILED(hr)) return hr;
  const uint16_t options = request->dialog_options;
  const uint16_t mask = request->dialog_formats;
  auto text = [instance](UINT id) { return InstanceText(instance, id, kControlTextLength); };
  if ((options & kDialogOptionSelectedText) && !IsSelectionEmpty(instance)) {
    (void)customize->AddCheckButton(kSelectedTextCheck, text(kSelectedTextString).c_str(),
                                    result->selected_text ? TRUE : FALSE);
  }
  if ((options & kDialogOptionStylesheets) && (mask & kHtmlBit)) {
    (void)customize->StartVisualGroup(kStylesheetGroup, text(kStylesheetsString).c_str());
    (void)customize->AddRadioButtonList(kStyleList);
    // The string ids run along with the items: item 3 takes string 248 + 3 - 1 = 250.
    for (DWORD item = kStyleItemNone; item <= kStyleItemFile; ++item) {
      (void)customize->AddControlItem(kStyleList, item, text(kStyleNoneString + item - 1).c_str());
    }
    // Setting the item here makes the list agree with the mode already in the result, which stays
    // valid if the user touches nothing.
    const DWORD selected = StyleItemFor(result->style_mode);
    (void)customize->SetSelectedControlItem(kStyleList, selected);
    (void)customize->EndVisualGroup();
    (void)customize->StartVisualGroup(kCssFileGroup, text(kCssFileString).c_str());
    (void)customize->AddPushButton(kBrowseButton, text(kBrowseString).c_str());
    // "Browse..." serves only the separate file, as it does after every later choice.
    if (selected != kStyleItemFile) (void)customize->SetControlState(kBrowseButton, CDCS_VISIBLE);
    (void)customize->AddText(kCssFileText, u"");
    (void)customize->EndVisualGroup();
  }
  if ((options & kDialogOptionPassword) && (mask & kPdfBit)) {
    (void)customize->AddPushButton(kPasswordButton, text(kPasswordString).c_str());
    (void)customize->MakeProminent(kPasswordButton);
  }
  customize->Release();
  return S_OK;
}

// The path gives the start name and receives the choice, so it must hold kDialogPathLength units.
// A cancel comes back as the code Show returned.
HRESULT ShowFileDialog(HWND owner, CEditorInstance* instance, LoadSaveRequest* request, FileDialogResult* result,
                       bool open_dialog, bool file_must_exist, WCHAR* path, UINT* type_index) {
  *type_index = 0;
  // The dialog objects need COM on this thread; the count is given back when they are gone.
  const HRESULT com = CoInitialize(nullptr);
  // Declared before the dialog objects and therefore destroyed after them, so COM is still there
  // when they are released. A failed CoInitialize must not be balanced, hence the flag.
  struct ComHold {
    bool held;
    ~ComHold() {
      if (held) CoUninitialize();
    }
  } com_hold{SUCCEEDED(com)};
  DialogObjects objects;
  HRESULT hr = CoCreateInstance(open_dialog ? CLSID_FileOpenDialog : CLSID_FileSaveDialog, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IFileDialog, reinterpret_cast<void**>(&objects.dialog));
  if (FAILED(hr)) return hr;
  IFileDialog* dialog = objects.dialog;
  if (request->dialog_options != 0 && result != nullptr) {
    hr = CreateDialogEventHandler(IID_IFileDialogEvents, reinterpret_cast<void**>(&objects.events), instance, request,
                                  result);
    if (FAILED(hr)) return hr;
    hr = dialog->Advise(objects.events, &objects.cookie);
    if (FAILED(hr)) return hr;
    hr = CustomizeFileDialog(owner, instance, dialog, request, result);
    if (FAILED(hr)) return hr;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  hr = dialog->GetOptions(&options);
  if (FAILED(hr)) return hr;
  // Limits the choice to file system items, which have the path asked for with SIGDN_FILESYSPATH
  // below.
  options |= FOS_FORCEFILESYSTEM;
  // Open dialogs require an existing file by default; the CSS chooser needs that lifted.
  if (open_dialog && !file_must_exist) options &= ~FOS_FILEMUSTEXIST;
  hr = dialog->SetOptions(options);
  if (FAILED(hr)) return hr;
  const std::vector<FileType> types =
      BuildFileTypeList(request->dialog_formats, InstanceText(instance, kAllFormatsString, kAllFormatsLength));
  if (types.empty()) {
    path[0] = 0;
    return S_OK;  // nothing to offer; the caller finds no file
  }
  // The specs only point into the strings of types, which must stay unchanged until SetFileTypes
  // has run.
  std::vector<COMDLG_FILTERSPEC> specs;
  for (const FileType& type : types) specs.push_back({type.name.c_str(), type.pattern.c_str()});
  hr = dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
  if (FAILED(hr)) return hr;
  // Filter indexes start at 1, hence the - 1 when types is read below. A format below 3, or one
  // that is not in the list, falls back to the first type.
  int index = request->format >= 3 ? FilterIndexFromFormat(request->dialog_formats, request->format) : 1;
  if (index < 1 || static_cast<size_t>(index) > types.size()) index = 1;
  (void)dialog->SetFileTypeIndex(static_cast<UINT>(index));
  (void)dialog->SetDefaultExtension(DefaultExtensionOf(types[static_cast<size_t>(index) - 1].pattern).c_str());
  SetStartName(dialog, path);
  hr = dialog->Show(owner);
  if (hr != S_OK) return hr;
  (void)dialog->GetFileTypeIndex(type_index);
  IShellItem* item = nullptr;
  hr = dialog->GetResult(&item);
  if (FAILED(hr)) return hr;
  LPWSTR chosen = nullptr;
  hr = item->GetDisplayName(SIGDN_FILESYSPATH, &chosen);
  // Released before the result is checked, so a failure does not leak the item.
  item->Release();
  if (FAILED(hr)) return hr;
  CopyPath(path, chosen);
  CoTaskMemFree(chosen);
  return S_OK;
}

ErrorCode RunDocumentFileDialog(HWND window, CEditorInstance* instance, LoadSaveRequest* request,
                                FileDialogResult* result, bool load) {
  UINT type = 0;
  // The flag is up only while the dialog runs and is cleared before the outcome is examined, so
  // none of the returns below leaves it set.
  instance->behaviour_options |= kBehaviourFocusRedirected;
  const HRESULT hr = ShowFileDialog(window, instance, request, result, load, true, result->path, &type);
  instance->behaviour_options &= ~kBehaviourFocusRedirected;
  // A cancel counts as success, so callers must look at cancelled before they use the file.
  if (hr == HRESULT_CANCELLED) {
    result->cancelled = true;
    return kOk;
  }
  if (FAILED(hr)) return request_error::kFileDialogFailed;
  // Saving opens an existing file without truncating it, or creates a missing one. Others may read
  // the file meanwhile but not write to it.
  const HANDLE file = CreateFileW(result->path, load ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  load ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return request_error::kFileOpenFailed;
  request->file = reinterpret_cast<ULONGLONG>(file);
  // Tells DialogStep that this handle is its own to close.
  result->file_opened = true;
  bool pdf_a = false;
  uint16_t format = FormatFromFilterIndex(request->dialog_formats, static_cast<int>(type), &pdf_a);
  // "All Formats" names no format by itself, so the extension of the chosen path decides.
  if (format == kFormatAllFormats) format = FormatFromExtension(result->path);
  request->format = format;
  auto* settings = reinterpret_cast<DocumentSettings*>(request->settings);
  if (!load && pdf_a && settings != nullptr) settings->settings_flags |= kSettingsPdfA;
  // The request gets its own copy, because result->path goes away with the dialog step.
  request->chosen_path = reinterpret_cast<ULONGLONG>(SysAllocString(result->path));
  return kOk;
}

}  // namespace qd
