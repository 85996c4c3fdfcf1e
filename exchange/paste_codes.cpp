/*
 * Decides in which form the clipboard or a dropped data object is pasted. A null data pointer
 * stands for the clipboard throughout. One path picks the single best code by testing formats from
 * richest to plainest, another collects the codes the clipboard offers, and a request for a
 * particular code is checked against that collection. Windows in XML mode are held to text on both
 * paths.
 */
#include "exchange/paste_codes.h"

#include <initializer_list>

#include "core/editor_instance.h"
#include "exchange/transfer_formats.h"
#include "objects/object_clipboard.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr uint16_t kAcceptRtf = 0x1;
constexpr uint16_t kAcceptOleObjects = 0x2;
constexpr uint16_t kAcceptText = 0x4;
constexpr uint16_t kAcceptHtml = 0x8;
constexpr uint32_t kListCapacity = 10;
constexpr int kFormatNameCapacity = 64;

bool Accepts(const CEditorInstance* instance, IDataObject* data, uint16_t bit) {
  return data == nullptr || (instance->extra_options & bit) != 0;
}

bool HasFormat(const CEditorInstance* instance, UINT format, IDataObject* data) {
  return IsTransferFormatAvailable(instance, format, data);
}

bool HasImageFormat(const CEditorInstance* instance, IDataObject* data) {
  for (UINT format : {CF_METAFILEPICT, CF_DIB, CF_TIFF, CF_BITMAP}) {
    if (HasFormat(instance, format, data)) return true;
  }
  return false;
}

// The host objects in private object data; asked as for a text paste (a chart offers itself
// there, not for an image paste).
uint16_t PrivateObjectCode(HWND window, const CEditorInstance* instance, IDataObject* data) {
  return CanPastePrivateObjectFormat(window, instance, data, kPasteAnsiText);
}
// Likewise the image module, which would paste images and image objects.
bool ImageModuleCanPaste(const CEditorInstance* /*instance*/) { return false; }

bool HostModeTakesOleObjects(const CEditorInstance* instance) {
  return instance->host_mode == 0 || instance->host_mode == 2;
}

// Whether the system clipboard carries one of the OLE embedding formats, by name.
bool ClipboardHasOleObject(HWND window) {
  // If the clipboard cannot be opened, for instance while another window holds it, the answer is
  // no. It must be open for the enumeration, and the single exit below closes it again.
  if (!OpenClipboard(window)) return false;
  bool found = false;
  WCHAR name[kFormatNameCapacity];
  for (UINT format = EnumClipboardFormats(0); format != 0 && !found; format = EnumClipboardFormats(format)) {
    // Registered formats start at 0xC000; only those have a name to ask for.
    if (format >= 0xC000 && GetClipboardFormatNameW(format, name, kFormatNameCapacity) > 0) {
      found = IsOleObjectFormatName(name);
    }
  }
  CloseClipboard();
  return found;
}

// Codes beyond the capacity are dropped silently, so the count never exceeds the array.
void Append(uint32_t* codes, uint32_t capacity, uint32_t* count, uint16_t code) {
  if (*count < capacity) codes[(*count)++] = code;
}

}  // namespace

// kPasteNative is not among them, although kPasteNativeObject is.
bool IsObjectPasteCode(uint16_t code) {
  switch (code) {
    case kPasteImage:
    case kPasteOleObject:
    case kPasteNativeObject:
    case kPasteImageObject:
    case kPasteChart:
    case kPasteBarcode:
    case kPasteDrawing:
      return true;
    default:
      return false;
  }
}

// The first match wins, so the order of the tests is the preference. A drop offering RTF, HTML and
// Unicode text gives kPasteRtf when extra_options is 0x5, but kPasteUnicodeText when it is 0x4.
// Private and native formats are tested without asking that word.
uint16_t ChoosePasteCode(HWND window, const CEditorInstance* instance, IDataObject* data) {
  const bool xml = instance->xml_state != nullptr;
  if (!xml) {
    // The private format only says that an object was copied. A host object is tried first, then
    // native content, then a picture; if none fits, the ordinary formats below still get their
    // turn.
    if (HasFormat(instance, ObjectClipboardFormat(), data)) {
      const uint16_t code = PrivateObjectCode(window, instance, data);
      if (code != kPasteNone) return code;
      if (HasFormat(instance, NativeClipboardFormat(), data)) return kPasteNativeObject;
      if (HasImageFormat(instance, data)) return kPasteImageObject;
    }
    if (HasFormat(instance, NativeClipboardFormat(), data)) return kPasteNative;
    if (Accepts(instance, data, kAcceptRtf) && HasFormat(instance, RtfClipboardFormat(), data)) return kPasteRtf;
    if (Accepts(instance, data, kAcceptHtml) && HasFormat(instance, HtmlClipboardFormat(), data)) return kPasteHtml;
  }
  if (Accepts(instance, data, kAcceptText)) {
    if (HasFormat(instance, CF_UNICODETEXT, data)) return kPasteUnicodeText;
    if (HasFormat(instance, CF_TEXT, data)) return kPasteAnsiText;
  }
  if (xml) return kPasteNone;
  // Only the clipboard can give kPasteOleObject. For a drop, the OLE bit merely decides whether
  // image formats are looked at.
  if (data == nullptr) {
    if (HostModeTakesOleObjects(instance) && !UsesInternalClipboard(instance) && ClipboardHasOleObject(window)) {
      return kPasteOleObject;
    }
  } else if ((instance->extra_options & kAcceptOleObjects) == 0) {
    return kPasteNone;
  }
  if (HasImageFormat(instance, data)) return kPasteImage;
  return kPasteNone;
}

// The order of the list is not the preference of ChoosePasteCode: text comes first here.
uint32_t ListPasteCodes(HWND window, const CEditorInstance* instance, uint32_t* codes, uint32_t capacity) {
  if (codes == nullptr) return 0;
  for (uint32_t i = 0; i < capacity; ++i) codes[i] = 0;
  uint32_t count = 0;
  // Either kind of text is listed as kPasteUnicodeText; IsPasteCodeAvailable tells them apart.
  if (HasFormat(instance, CF_UNICODETEXT, nullptr) || HasFormat(instance, CF_TEXT, nullptr)) {
    Append(codes, capacity, &count, kPasteUnicodeText);
  }
  if (instance->xml_state != nullptr) return count;
  const bool image_module = ImageModuleCanPaste(instance);
  if (HasFormat(instance, ObjectClipboardFormat(), nullptr)) {
    const uint16_t code = PrivateObjectCode(window, instance, nullptr);
    if (code != kPasteNone) {
      Append(codes, capacity, &count, code);
      if (image_module) Append(codes, capacity, &count, kPasteImage);
    } else if (HasFormat(instance, NativeClipboardFormat(), nullptr)) {
      Append(codes, capacity, &count, kPasteNativeObject);
      Append(codes, capacity, &count, kPasteNative);
    } else if (image_module) {
      Append(codes, capacity, &count, kPasteImageObject);
    }
  } else {
    if (HasFormat(instance, NativeClipboardFormat(), nullptr)) Append(codes, capacity, &count, kPasteNative);
    if (image_module) Append(codes, capacity, &count, kPasteImage);
  }
  // The remaining codes come from enumerating the system clipboard. With the internal clipboard,
  // or when opening fails, the codes gathered so far are the answer.
  if (UsesInternalClipboard(instance) || !OpenClipboard(window)) return count;
  bool ole_listed = false;
  WCHAR name[kFormatNameCapacity];
  for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
    if (format == RtfClipboardFormat()) {
      Append(codes, capacity, &count, kPasteRtf);
    } else if (format == HtmlClipboardFormat()) {
      Append(codes, capacity, &count, kPasteHtml);
    } else if (!ole_listed && HostModeTakesOleObjects(instance) && format >= 0xC000 &&
               GetClipboardFormatNameW(format, name, kFormatNameCapacity) > 0 && IsOleObjectFormatName(name)) {
      Append(codes, capacity, &count, kPasteOleObject);
      ole_listed = true;
    }
  }
  CloseClipboard();
  return count;
}

uint16_t IsPasteCodeAvailable(HWND window, const CEditorInstance* instance, uint16_t code) {
  uint32_t codes[kListCapacity];
  const uint32_t count = ListPasteCodes(window, instance, codes, kListCapacity);
  bool listed = false;
  bool text_listed = false;
  for (uint32_t i = 0; i < count; ++i) {
    listed = listed || codes[i] == code;
    text_listed = text_listed || codes[i] == kPasteUnicodeText;
  }
  // Text is the one case where the answer can differ from the request: with only CF_TEXT present,
  // a request for code 5 returns 1. A request for 1 is granted when either kind of text is there.
  if (code == kPasteAnsiText || code == kPasteUnicodeText) {
    if (!text_listed) return kPasteNone;
    if (code == kPasteUnicodeText && !HasFormat(instance, CF_UNICODETEXT, nullptr)) return kPasteAnsiText;
    return code;
  }
  return listed ? code : kPasteNone;
}

}  // namespace qd
