/*
 * Finds and copies transferred data, and manages the process-wide slots that hold copied images.
 * IsTransferFormatAvailable and GetTransferData choose the source in the same order: a data object
 * if one is given, else the internal clipboard if the control uses it, else the system clipboard.
 * The first that applies decides alone, with no falling back to the next. What GetTransferData
 * returns is a fresh copy, whereas RenderingImage lends the slot's own block.
 */
#include "exchange/transfer_formats.h"

#include "core/editor_instance.h"
#include "core/module_state.h"
#include "exchange/selection_copy.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

void FreeBlock(HGLOBAL* block) {
  if (*block != nullptr) GlobalFree(*block);
  *block = nullptr;
}

bool IsImageFormat(UINT format) {
  return format == CF_BITMAP || format == CF_METAFILEPICT || format == CF_TIFF || format == CF_DIB;
}

}  // namespace

UINT NativeClipboardFormat() { return GetModuleState().clipboard_formats[kFormatNative]; }
UINT RtfClipboardFormat() { return GetModuleState().clipboard_formats[kFormatRtf]; }
UINT HtmlClipboardFormat() { return GetModuleState().clipboard_formats[kFormatHtml]; }
UINT ObjectClipboardFormat() { return GetModuleState().clipboard_formats[kFormatObject]; }

bool UsesInternalClipboard(const CEditorInstance* instance) {
  return (instance->behaviour_options & kBehaviourInternalClipboard) != 0;
}

FORMATETC TransferFormatEtc(UINT format) {
  FORMATETC etc{};
  etc.cfFormat = static_cast<CLIPFORMAT>(format);
  etc.ptd = nullptr;
  etc.dwAspect = DVASPECT_CONTENT;
  etc.lindex = -1;
  etc.tymed = TYMED_HGLOBAL;
  return etc;
}

bool IsTransferFormatAvailable(const CEditorInstance* instance, UINT format, IDataObject* data) {
  // RegisterClipboardFormat returns 0 when it fails, so an id of 0 matches nothing.
  if (format == 0) return false;
  if (data != nullptr) {
    FORMATETC etc = TransferFormatEtc(format);
    return data->QueryGetData(&etc) == S_OK;
  }
  if (UsesInternalClipboard(instance)) {
    const ModuleState& state = GetModuleState();
    if (format == NativeClipboardFormat()) return state.clipboard_native_image != nullptr;
    if (format == ObjectClipboardFormat()) return state.clipboard_object_image != nullptr;
    // Images would come from the image module's own internal clipboard, which is not here.
    (void)IsImageFormat(format);
    return false;
  }
  return IsClipboardFormatAvailable(format) != FALSE;
}

HGLOBAL GetTransferData(HWND window, const CEditorInstance* instance, UINT format, IDataObject* data, uint32_t* size) {
  *size = 0;
  HGLOBAL copy = nullptr;
  if (data != nullptr) {
    FORMATETC etc = TransferFormatEtc(format);
    STGMEDIUM medium{};
    if (data->GetData(&etc, &medium) != S_OK) return nullptr;
    // A source may answer with another medium than the one asked for; that counts as no data but
    // still has to be released.
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
      const SIZE_T bytes = GlobalSize(medium.hGlobal);
      copy = ShrinkToSize(medium.hGlobal, bytes);
      if (copy != nullptr) *size = static_cast<uint32_t>(bytes);
    }
    ReleaseStgMedium(&medium);
    return copy;
  }
  if (UsesInternalClipboard(instance)) {
    const ModuleState& state = GetModuleState();
    if (format == NativeClipboardFormat()) {
      // An empty slot is a null block with size 0, for which ShrinkToSize returns null, so no
      // separate test is needed.
      copy = ShrinkToSize(state.clipboard_native_image, state.clipboard_native_size);
      if (copy != nullptr) *size = state.clipboard_native_size;
    } else if (format == ObjectClipboardFormat()) {
      copy = ShrinkToSize(state.clipboard_object_image, state.clipboard_object_size);
      if (copy != nullptr) *size = state.clipboard_object_size;
    }
    return copy;
  }
  if (!OpenClipboard(window)) return nullptr;
  // For a format that was only announced, this call makes the system send WM_RENDERFORMAT to the
  // clipboard's owner. The handle stays the clipboard's: it is copied before CloseClipboard and
  // never freed here.
  HGLOBAL held = GetClipboardData(format);
  if (held != nullptr) {
    const SIZE_T bytes = GlobalSize(held);
    copy = ShrinkToSize(held, bytes);
    if (copy != nullptr) *size = static_cast<uint32_t>(bytes);
  }
  CloseClipboard();
  return copy;
}

bool IsOleObjectFormatName(const WCHAR* name) {
  static constexpr const char16_t* kNames[] = {u"Embed Source", u"Embedded Object", u"FileName",
                                               u"FileNameW",    u"OwnerLink",       u"Native"};
  if (name == nullptr) return false;
  for (const char16_t* candidate : kNames) {
    size_t i = 0;
    while (candidate[i] != 0 && candidate[i] == name[i]) ++i;
    // Both must end together: for the name FileNameW the candidate FileName stops at index 8,
    // where the name still has a W, and only the next candidate matches.
    if (candidate[i] == 0 && name[i] == 0) return true;
  }
  return false;
}

void KeepInternalImages(HGLOBAL native_image, uint32_t native_size, HGLOBAL object_image, uint32_t object_size) {
  ModuleState& state = GetModuleState();
  // The old blocks are freed without comparing them to the new ones, so the caller must pass
  // blocks that are not already in the slots.
  FreeBlock(&state.clipboard_native_image);
  FreeBlock(&state.clipboard_object_image);
  state.clipboard_native_image = native_image;
  state.clipboard_native_size = native_image != nullptr ? native_size : 0;
  state.clipboard_object_image = object_image;
  state.clipboard_object_size = object_image != nullptr ? object_size : 0;
}

void KeepRenderingImage(HGLOBAL image) {
  ModuleState& state = GetModuleState();
  // Storing the block already held must not free it.
  if (state.rendering_image != image) FreeBlock(&state.rendering_image);
  state.rendering_image = image;
}

HGLOBAL RenderingImage() { return GetModuleState().rendering_image; }

void FreeRenderingImage() { FreeBlock(&GetModuleState().rendering_image); }

}  // namespace qd
