/*
 * Finds a dialog template, rewrites its font in a temporary copy and hands it to Windows, either
 * for a modal run or for a hosted window. Both ways follow the same order: remember owner and
 * resolution, load the template, substitute the font, create, then free the copy. The remembered
 * values are process-wide, so code that runs during the creation, such as the dialog procedure,
 * can ask for them through CreationOwner and CreationResolution. A failed substitution is not an
 * error; the template is then used as it stands.
 */
#include "dialogs/dialog_templates.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/module_state.h"

namespace qd {
namespace {

constexpr int kNonClientMetricsSize = 500;  // the record without the padded border width
// The message font is the record's last member: 408 plus the 92 bytes of a LOGFONTW gives the 500
// above.
constexpr size_t kMessageFontOffset = 408;
constexpr size_t kFaceCapacity = 32;

HWND creation_owner = nullptr;
UINT creation_resolution = 0;

// Forgets the remembered values on every way out of a creation.
class CreationScope {
 public:
  CreationScope(HWND owner, UINT resolution) {
    creation_owner = owner;
    creation_resolution = resolution;
  }
  ~CreationScope() {
    creation_owner = nullptr;
    creation_resolution = 0;
  }
  CreationScope(const CreationScope&) = delete;
  CreationScope& operator=(const CreationScope&) = delete;
};

DialogTemplate FindIn(HMODULE module, UINT id) {
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
  if (resource == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, resource);
  // The data stays part of the loaded module and is never freed here. Null data is the sign for
  // not found that the callers test.
  return DialogTemplate{static_cast<const DLGTEMPLATE*>(LockResource(loaded)), SizeofResource(module, resource)};
}

// Each supported language keeps its templates at a fixed distance from the plain id: id 1000
// becomes 1300 for 33 and 1100 for 41, 43 or 49.
UINT LocalizedId(UINT id, int16_t language) {
  switch (language) {
    case 33: return id + 300;
    case 39: return id + 400;
    case 41:
    case 43:
    case 49: return id + 100;
    default: return id;
  }
}

// Bytes of a name in the template (ordinal or zero-terminated string), from `at`.
size_t NameLength(const BYTE* data, size_t at, size_t size) {
  // 0 means that the name does not fit in the template; a real name takes at least 2 bytes, as an
  // absent one is a single zero word.
  if (at + 2 > size) return 0;
  WORD first;
  std::memcpy(&first, data + at, 2);
  // The marker 0xFFFF is followed by one word with the ordinal, so such a name takes 4 bytes and
  // has no terminator.
  if (first == 0xFFFF) return 4;
  size_t n = at;
  for (;;) {
    if (n + 2 > size) return 0;
    WORD w;
    std::memcpy(&w, data + n, 2);
    n += 2;
    // The terminator is counted, so "AB" takes 6 bytes and the next field starts right after it.
    if (w == 0) return n - at;
  }
}

// The message font's face, or false when the system does not say.
bool MessageFontFace(WCHAR* face) {
  alignas(8) BYTE metrics[504] = {};
  const UINT size = kNonClientMetricsSize;
  // The record's first field must hold its size before the call, as the system uses it to tell
  // which form of the record is meant.
  std::memcpy(metrics, &size, sizeof(size));
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, metrics, 0)) return false;
  LOGFONTW font;
  std::memcpy(&font, metrics + kMessageFontOffset, sizeof(font));
  std::copy(font.lfFaceName, font.lfFaceName + LF_FACESIZE, face);
  face[LF_FACESIZE - 1] = 0;
  return true;
}

}  // namespace

HWND CreationOwner() { return creation_owner; }
UINT CreationResolution() { return creation_resolution; }

DialogTemplate LoadDialogTemplate(UINT id, int16_t language, HANDLE module) {
  HMODULE own = GetModuleInstance();
  if (module != nullptr && language != kHostTextLanguage) {
    DialogTemplate found = FindIn(static_cast<HMODULE>(module), id);
    if (found.data != nullptr) return found;
    return FindIn(own, id);  // the host's language has no templates of ours but the English ones
  }
  DialogTemplate found = FindIn(own, LocalizedId(id, language));
  if (found.data != nullptr) return found;
  // Reached when the language has no template of its own; the plain id is the last resort.
  return FindIn(own, id);
}

HGLOBAL SubstituteDialogFont(const DialogTemplate& dialog_template, UINT resolution) {
  // Without DS_SETFONT the template has no point size and face to replace. The walk below expects
  // the plain DLGTEMPLATE layout, not the extended one.
  if (dialog_template.data == nullptr || (dialog_template.data->style & DS_SETFONT) == 0) return nullptr;
  WCHAR face[LF_FACESIZE];
  if (!MessageFontFace(face)) return nullptr;
  if (resolution == 0 && std::u16string_view(face) == u"Segoe UI") return nullptr;
  const auto* data = reinterpret_cast<const BYTE*>(dialog_template.data);
  const size_t size = dialog_template.size;
  size_t at = sizeof(DLGTEMPLATE);
  for (int name = 0; name < 3; ++name) {  // menu, class, title
    const size_t length = NameLength(data, at, size);
    if (length == 0) return nullptr;
    at += length;
  }
  if (at + 2 > size) return nullptr;
  const size_t point_size_at = at;
  const size_t face_length = NameLength(data, at + 2, size);
  if (face_length == 0) return nullptr;
  // Items start on a multiple of 4 counted from the template's start: a face ending at 78 puts
  // them at 80.
  const size_t items_at = (at + 2 + face_length + 3) & ~size_t{3};
  const size_t items = items_at <= size ? size - items_at : 0;
  // Room for the longest case: the point size, 32 characters of face with terminator, and up to 3
  // bytes of alignment.
  const size_t copy_size = point_size_at + 2 + kFaceCapacity * 2 + 4 + items;
  // Zeroed memory matters: the face is copied without its terminator, and the gap before the items
  // is not written either.
  HGLOBAL copy = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, copy_size);
  if (copy == nullptr) return nullptr;
  auto* out = static_cast<BYTE*>(GlobalLock(copy));
  std::memcpy(out, data, point_size_at);
  WORD point_size;
  std::memcpy(&point_size, data + point_size_at, 2);
  // MulDiv rounds to the nearest: 9 points at 144 give 13.5 and so 14. Resolution 0 keeps the
  // template's size.
  if (resolution != 0) point_size = static_cast<WORD>(MulDiv(point_size, static_cast<int>(resolution), 96));
  std::memcpy(out + point_size_at, &point_size, 2);
  size_t n = point_size_at + 2;
  const size_t face_chars = std::min(std::u16string_view(face).size(), kFaceCapacity - 1);
  std::memcpy(out + n, face, face_chars * 2);
  n += (face_chars + 1) * 2;
  // The new face may differ in length, so the items move; starting on a multiple of 4 again keeps
  // the alignment inside them valid.
  n = (n + 3) & ~size_t{3};
  if (items > 0) std::memcpy(out + n, data + items_at, items);
  GlobalUnlock(copy);
  return copy;
}

INT_PTR RunModalDialog(DLGPROC procedure, UINT id, int16_t language, HANDLE module, HWND owner, void* record) {
  if (owner != nullptr && !IsWindowVisible(owner)) {
    HWND root = GetAncestor(owner, GA_ROOTOWNER);
    if (root != nullptr && IsWindowVisible(root)) owner = root;
  }
  // DialogBoxIndirectParamW returns only when the dialog ends, so here the owner stays remembered
  // for the dialog's whole run.
  CreationScope scope(owner, 0);
  const DialogTemplate found = LoadDialogTemplate(id, language, module);
  if (found.data == nullptr) return 0;
  HGLOBAL copy = SubstituteDialogFont(found, 0);
  const auto* used = copy != nullptr ? static_cast<const DLGTEMPLATE*>(GlobalLock(copy)) : found.data;
  const INT_PTR result =
      DialogBoxIndirectParamW(GetModuleInstance(), used, owner, procedure, reinterpret_cast<LPARAM>(record));
  if (copy != nullptr) {
    GlobalUnlock(copy);
    GlobalFree(copy);
  }
  // Windows answers -1 when the dialog could not be made; every negative result, including one
  // given to EndDialog, reaches the caller as 0.
  return result < 0 ? 0 : result;
}

HWND CreateHostedDialog(DLGPROC procedure, UINT id, int16_t language, HANDLE module, HWND owner, UINT resolution,
                        void* record) {
  CreationScope scope(owner, resolution);
  const DialogTemplate found = LoadDialogTemplate(id, language, module);
  if (found.data == nullptr) return nullptr;
  HGLOBAL copy = SubstituteDialogFont(found, resolution);
  const auto* used = copy != nullptr ? static_cast<const DLGTEMPLATE*>(GlobalLock(copy)) : found.data;
  HWND dialog =
      CreateDialogIndirectParamW(GetModuleInstance(), used, owner, procedure, reinterpret_cast<LPARAM>(record));
  if (copy != nullptr) {
    GlobalUnlock(copy);
    GlobalFree(copy);
  }
  if (dialog != nullptr) {
    // Moved away before it is shown, so ShowWindow does not bring it up at the template's
    // position.
    SetWindowPos(dialog, nullptr, -2000, -2000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(dialog, SW_SHOWNA);
  }
  return dialog;
}

void SetDialogTextsFromHost(DialogTextCallback callback, HWND dialog, const int* ids, int count, UINT base,
                            bool with_caption) {
  if (callback == nullptr) return;
  WCHAR buffer[255];
  auto ask = [&](UINT text_id) {
    // Cleared before each request, so a callback that writes nothing counts as having no text and
    // the control keeps the template's.
    std::fill(buffer, buffer + 255, WCHAR{0});
    callback(0xFF0000u | text_id, buffer);
    buffer[254] = 0;  // a host that filled the whole buffer still leaves a terminated text
    return buffer[0] != 0;
  };
  if (with_caption && ask(base)) SetWindowTextW(dialog, buffer);
  for (int n = count; n >= 1; --n) {
    // The base id belongs to the caption and control texts follow it: with base 100, text 101 goes
    // to ids[0] and 103 to ids[2].
    if (ask(base + static_cast<UINT>(n))) SetDlgItemTextW(dialog, ids[n - 1], buffer);
  }
}

}  // namespace qd
