// The image control module bridge and the creation of image windows.
#include "objects/image_module.h"

#include <cstring>
#include <initializer_list>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/module_state.h"
#include "core/sibling_modules.h"
#include "core/window_dc.h"
#include "layout/formatting_ic_cache.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_picture.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {

namespace {

constexpr int kImageModuleVersion = 1800;
// The request flags that are kept in an image's record; the other bits are dropped.
constexpr uint32_t kImageOptionMask = 0x4B31;
constexpr uint32_t kStyleKeepImageLibraries = 0x10000000;

// Null for a selector without a name, which ICGetProc turns into QDERR_IMAGE_MODULE_VERSION.
const char* EntryName(int selector) {
  switch (selector) {
    case kIcErrorCode: return "GetICErrorCode";
    case kIcVersion: return "ICGetVersion";
    case kIcCreateControl: return "CreateImageControlEx";
    case kIcImportFilters: return "GetFilterStringsW";
    case kIcExportFilters: return "GetImageExportFiltersW";
    case kIcFreeLibraries: return "ICFreeAllLibraries";
    case kIcClipboardFormats: return "ICGetAvailableClipboardFormats";
    case kIcCanPaste: return "ICCanPaste";
    case kIcClearClipboard: return "ICClearInternalClipboard";
    default: return nullptr;
  }
}

// The same number is passed for both version arguments. Every result but kSiblingLoaded is an
// error, an older module included, so ICGetProc then keeps no handle.
ErrorCode LoadImageModule(HMODULE* module) {
  const int result = LoadSiblingModule(u"qd34_ic.dll", kImageModuleVersion, kImageModuleVersion, "ICGetVersion", module);
  switch (result) {
    case kSiblingLoaded: return kOk;
    case kSiblingOlderThanPreferred: return 0x9202;
    case kSiblingTooOld: return QDERR_IMAGE_MODULE_VERSION;
    default: return QDERR_IMAGE_MODULE_MISSING;
  }
}

bool InList(uint32_t v, std::initializer_list<uint32_t> list) {
  for (uint32_t x : list) {
    if (x == v) return true;
  }
  return false;
}

// Does nothing when the style bit asks for the libraries to stay. An absent module is not loaded
// for this, as ICGetProc answers null for this selector.
void FreeImageLibraries(const CEditorInstance* instance) {
  if (instance->style_options & kStyleKeepImageLibraries) return;
  ErrorCode ignored = kOk;
  if (auto f = reinterpret_cast<void (*)()>(ICGetProc(kIcFreeLibraries, &ignored))) f();
}

void DestroyImage(HWND window) {
  if (window && IsWindow(window)) DestroyWindow(window);
}

// The picture's pixels in twips at the resolution.
SIZE PictureTwips(uint32_t answer, int dpi) {
  const int w = static_cast<int>(answer & 0xFFFF);
  const int h = static_cast<int>((answer >> 16) & 0xFFFF);
  // The module packs a size as width in the low word and height in the high word. 144000 is 1440
  // twips per inch times 100, matching dpi * 100: 96 pixels at 96 dpi give 1440 twips.
  return SIZE{MulDiv(w, 144000, dpi * 100), PixelsToTwips(h, dpi, 100)};
}

// Sizes the window for 100 percent zoom without moving, redrawing or activating it.
void SizeWindow(HWND window, int32_t width, int32_t height, uint16_t sx, uint16_t sy, int dpi) {
  const int px = TwipsToPixels(MulDiv(width, sx, 100), dpi, 100);
  const int py = TwipsToPixels(MulDiv(height, sy, 100), dpi, 100);
  SetWindowPos(window, nullptr, 0, 0, px, py, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

}  // namespace

// The handle is cached in the module state only after a successful load, so a failed load is tried
// again at the next call.
void* ICGetProc(int selector, ErrorCode* error) {
  *error = kOk;
  ModuleState& state = GetModuleState();
  const char* name = EntryName(selector);
  if (state.image_control_module == nullptr) {
    // These two only clean up inside a loaded module, so loading one for them would be pointless.
    // The result is null with kOk; callers must test the pointer and not just the error.
    if (selector == kIcFreeLibraries || selector == kIcClearClipboard) return nullptr;
    HMODULE module = nullptr;
    *error = LoadImageModule(&module);
    if (*error != kOk) return nullptr;
    state.image_control_module = module;
  }
  void* entry = name ? reinterpret_cast<void*>(GetProcAddress(state.image_control_module, name)) : nullptr;
  // A module without the entry point is reported like one of the wrong version.
  if (entry == nullptr) *error = QDERR_IMAGE_MODULE_VERSION;
  return entry;
}

// The 16-bit form holds the class from bit 12 up, six bits of the second byte from bit 6 and six
// bits of the lowest byte. For 0x00030103 the high word is 3 and the low word 259, so the class is
// 1, the fields are 1 and 3, and the result is 0x1043.
ErrorCode TranslateImageError(uint32_t v) {
  if (v == 0) return kOk;
  const uint32_t high = v >> 16;
  const uint32_t low = v & 0xFFFF;
  // Class 3 stands for all that is not listed below: a high word other than 3, or a low word in
  // none of the groups.
  uint32_t error_class = 3;
  if (high == 3) {
    if ((low >= 1 && low <= 6) || low == 2051) {
      error_class = 4;
    } else if (low == 9 || (low >= 781 && low <= 786)) {
      error_class = 12;
    } else if (low >= 256 && low <= 258) {
      error_class = 6;
    } else if (InList(low, {259, 261, 263, 769, 771, 773, 776, 779, 2305, 2307, 2310, 2313, 2315, 2317, 2319, 2321,
                            2323, 2325, 2327, 3842, 4097, 4110, 4353, 4864, 4866, 4868})) {
      error_class = 1;
    } else if (InList(low, {775, 778, 1283, 1286, 2304, 2309, 2312, 4096, 4352})) {
      error_class = 10;
    } else if (low == 4098 || low == 4354) {
      error_class = 11;
    } else if (low == 4099 || low == 4355) {
      error_class = 2;
    }
  }
  // The number field holds six bits; a wider low byte would spill into the area.
  return static_cast<ErrorCode>(error_class << 12 | ((v >> 8) & 0x3F) << 6 | (v & 0x3F));
}

ErrorCode TakeImageModuleError(uint8_t* extra) {
  // Tested first because ICGetProc would load the module just to ask for an error. *extra is not
  // written on this path, so callers set it beforehand.
  if (GetModuleState().image_control_module == nullptr) return kOk;
  ErrorCode ignored = kOk;
  auto f = reinterpret_cast<uint32_t (*)()>(ICGetProc(kIcErrorCode, &ignored));
  const uint32_t v = f ? f() : 0;
  if (extra) *extra = static_cast<uint8_t>(v >> 16);
  return TranslateImageError(v);
}

// The control is created at a provisional size, loaded from the source, then sized from the
// request or the picture. Source 2 takes native data from memory; values other than 1 and 2 hand
// request.data over with message 1137. A failed load destroys the window but leaves its handle in
// the record, so record->window counts only after kOk.
ErrorCode CreateImageWindow(HWND owner, CEditorInstance* instance, const ObjectInsertRequest& request,
                            ObjectRecord* record, int source, int control_id) {
  // A scale of 0 in the request means 100 percent.
  const uint16_t sx = request.horizontal_scale != 0 ? request.horizontal_scale : 100;
  const uint16_t sy = request.vertical_scale != 0 ? request.vertical_scale : 100;
  ErrorCode error = kOk;
  using Create = HWND (*)(HWND, int, const RECT*, const ImageCreationRecord*);
  auto create = reinterpret_cast<Create>(ICGetProc(kIcCreateControl, &error));
  if (create == nullptr) return error != kOk ? error : static_cast<ErrorCode>(QDERR_IMAGE_CREATE);
  ImageCreationRecord creation{};
  creation.style = static_cast<int32_t>(WS_CHILD | ((request.flags & 0x20) ? 0 : WS_CLIPSIBLINGS));
  creation.one = 1;
  const RECT rect{0, 0, 100, 100};
  HWND window = create(owner, control_id, &rect, &creation);
  if (window == nullptr) return QDERR_IMAGE_CREATE;
  record->window = window;
  record->width = record->height = 100;
  record->x = record->y = 0;
  record->flags = request.flags & kImageOptionMask;
  record->horizontal_scale = record->vertical_scale = 100;
  const WPARAM options = ((request.flags & 1) ? 32 : 16) | 0x4A01;
  SendMessageW(window, kImageSetOptions, options, 0);
  // Sent before the loading below, so the control has the resolution when the picture arrives.
  if (instance->resolution_override != 0) SendMessageW(window, kImageSetResolution, instance->resolution_override, 0);

  const auto* data = static_cast<const uint8_t*>(request.data);
  // data_length decides what data is: 0 makes it a zero-terminated file name, anything else a
  // memory block. At most one of the two pointers is set.
  const WCHAR* file_name = data != nullptr && request.data_length == 0 ? static_cast<const WCHAR*>(request.data) : nullptr;
  const void* memory = request.data_length != 0 ? request.data : nullptr;
  uint32_t answer = 0;
  bool placeholder = false;
  if (source == 1) {
    if (file_name == nullptr && memory == nullptr) {
      // An image needs a picture, but a signature field may start empty: it is marked with object
      // bit 1 and gets a placeholder at the end.
      if (control_id != kSignatureControlId) {
        DestroyImage(window);
        return QDERR_IMAGE_NO_SOURCE;
      }
      placeholder = true;
      record->object_bits |= 1;
      answer = 0x10000;  // nothing loaded, no error
    } else {
      ImageLoadRecord load{};
      load.size = sizeof(ImageLoadRecord);
      load.format = static_cast<uint16_t>(request.data_format);
      load.file_name = file_name;
      load.data = memory;
      load.data_size = request.data_length;
      answer = static_cast<uint32_t>(SendMessageW(window, kImageLoad, 0, reinterpret_cast<LPARAM>(&load)));
    }
  } else if (source == 2) {
    ImagePictureRecord native{};
    native.size = sizeof(ImagePictureRecord);
    native.buffer = const_cast<void*>(memory);
    if (SendMessageW(window, kImageLoadNative, 0, reinterpret_cast<LPARAM>(&native)) == 0) {
      DestroyImage(window);
      return QDERR_IMAGE_NATIVE_LOAD;
    }
    // A module error of 0 after a native load is no error.
    uint8_t extra = 0;
    const ErrorCode module_error = TakeImageModuleError(&extra);
    // The native load has succeeded by now, so a module error is reported to the owner but does
    // not end the creation. It is read before the libraries are released.
    if (module_error != kOk) ReportError(owner, module_error, extra);
    // The record went out zeroed, so this bit can only come from the control.
    if (native.flags & 0x100) record->flags &= ~0x800u;
    FreeImageLibraries(instance);
    answer = static_cast<uint32_t>(SendMessageW(window, kImageGetSize, 0, 0));
  } else {
    SendMessageW(window, 1137, 0, reinterpret_cast<LPARAM>(request.data));
    answer = static_cast<uint32_t>(SendMessageW(window, kImageGetSize, 0, 0));
  }
  const bool loaded = (answer & 0xFFFF) != 0;
  // A width of 0 means no picture. With 1 in the high word the window is kept all the same, as for
  // the empty signature field; any other high word is the error, and 0 there becomes
  // QDERR_IMAGE_NO_SOURCE.
  if (!loaded && (answer >> 16) != 1) {
    DestroyImage(window);
    const ErrorCode code = static_cast<ErrorCode>(answer >> 16);
    return code != 0 ? code : static_cast<ErrorCode>(QDERR_IMAGE_NO_SOURCE);
  }
  WindowDc dc(owner);
  const int dpi = GetEffectiveDpi(dc.get(), instance, LOGPIXELSX);
  // A requested size counts only when both sides are positive; otherwise a loaded picture gives
  // its own size. With neither, the record keeps the 100 by 100 set above.
  if (request.width > 0 && request.height > 0 && loaded) {
    record->width = request.width;
    record->height = request.height;
  } else if (!loaded) {
    if (request.width > 0 && request.height > 0) {
      record->width = request.width;
      record->height = request.height;
    }
  } else {
    const SIZE size = PictureTwips(answer, dpi);
    record->width = size.cx;
    record->height = size.cy;
  }
  record->horizontal_scale = sx;
  record->vertical_scale = sy;
  SizeWindow(window, record->width, record->height, sx, sy, dpi);
  if (placeholder) {
    HDC ic = GetFormattingIC(instance);
    (void)LoadSignaturePlaceholder(window, ic, record->width, record->height);
    if (ic != nullptr) (void)ReleaseFormattingIC(ic);
  } else {
    SendMessageW(window, kImageSetOption, 0x8000, 0);
    // Asked after the window has its size. A nonzero answer replaces the requested scales,
    // horizontal in the low word: 0x00640032 means 50 percent across and 100 down.
    const auto scale = static_cast<uint32_t>(SendMessageW(window, kImageGetScale, 0, 0));
    if (scale != 0) {
      record->horizontal_scale = static_cast<uint16_t>(scale & 0xFFFF);
      record->vertical_scale = static_cast<uint16_t>(scale >> 16);
    }
  }
  return kOk;
}

// Bit 0 of wparam picks export over import, and values from 2 up ask for the joined form. The
// result is a separate copy because the module's list is freed here and the module itself may be
// unloaded before the return.
HGLOBAL GetImageFilterString(WPARAM wparam) {
  if (wparam > 3) return nullptr;
  ModuleState& state = GetModuleState();
  // Noted before ICGetProc can load the module; a module that was already there must stay loaded
  // for its other users.
  const bool loaded_for_call = state.image_control_module == nullptr;
  ErrorCode error = kOk;
  const int selector = (wparam & 1) ? kIcExportFilters : kIcImportFilters;
  auto list_proc = reinterpret_cast<HGLOBAL (*)()>(ICGetProc(selector, &error));
  HGLOBAL list = list_proc ? list_proc() : nullptr;
  HGLOBAL copy = nullptr;
  if (list != nullptr) {
    const auto* text = static_cast<const WCHAR*>(GlobalLock(list));
    const SIZE_T bytes = GlobalSize(list);
    const SIZE_T n = bytes / sizeof(WCHAR);
    // The list ends with an empty string: the first zero that follows a zero (or opens it).
    SIZE_T end = 0;
    while (text != nullptr && end < n && !(text[end] == 0 && (end == 0 || text[end - 1] == 0))) ++end;
    // end is the index of the zero that closes the list. For a, 0, b, 0, 0 it is 4: five
    // characters are copied and one more zero is added. A list without such an end within its
    // block gives null.
    if (text != nullptr && end < n) {
      copy = GlobalAlloc(GMEM_FIXED, (end + 2) * sizeof(WCHAR));
      if (copy != nullptr) {
        auto* out = static_cast<WCHAR*>(copy);
        std::memcpy(out, text, (end + 1) * sizeof(WCHAR));
        out[end + 1] = 0;
        // Stops short of the last string's own zero, so that the joined text stays terminated: a,
        // 0, b, 0, 0 becomes a|b.
        for (SIZE_T i = 0; wparam >= 2 && i + 1 < end; ++i) {
          if (out[i] == 0) out[i] = u'|';
        }
      }
    }
    GlobalUnlock(list);
    GlobalFree(list);
  }
  // Tests the handle again because the load may have failed.
  if (loaded_for_call && state.image_control_module != nullptr) {
    FreeLibrary(state.image_control_module);
    state.image_control_module = nullptr;
  }
  return copy;
}

}  // namespace qd
