/*
 * Saves the document or its selection in the request's format, either to the request's file or as
 * a global memory block handed back in the request. SaveDocument settles the scope as option bits
 * and carries the protection into the settings before anything is built. The bound XML document is
 * serialised directly, while BuildContent makes text or a native image for the other formats. The
 * content then goes one of three ways: through a filter module, straight to the file, or into the
 * result block. Content holds the image until SaveDocument frees it, unless HandContentBack has
 * passed the handle on.
 */
#include "io/document_save.h"

#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "core/stored_protection.h"
#include "core/memory_blocks.h"
#include "edit/selection.h"
#include "io/filter_bridge.h"
#include "io/export_options.h"
#include "io/filter_settings.h"
#include "io/image_module_release.h"
#include "io/load_save_request.h"
#include "io/native_block_writer.h"
#include "io/native_image_builder.h"
#include "io/native_save.h"
#include "io/plain_text_file.h"
#include "io/protection_handover.h"
#include "io/selection_image.h"
#include "io/selection_text.h"
#include "qdwin/kernel.h"
#include "xml/xml_document_state.h"

namespace qd {
namespace {

constexpr uint32_t kSelectionOptions = 0x380;
// This is kSelectionOptions with kWholeOptions added (0x380 | 0x20), so a test for 0x20 also
// catches the empty selection.
constexpr uint32_t kEmptySelectionOptions = 0x3A0;
constexpr uint32_t kWholeOptions = 0x20;
constexpr uint32_t kNativeWholeOptions = 0x100 | 0x404;
constexpr uint32_t kNativeSelectionOptions = 0x4;
constexpr ErrorCode kErrorResultMemory = 4809;
constexpr ErrorCode kErrorProtectionNotSavable = 18257;  // QDERR_PROTECTIONNOTSAVABLE

bool IsPlainText(uint16_t format) { return format == 3 || format == 4 || format == 8 || format == 9; }
// The set differs from the one for loading: 13 and 14 go through a module only here, and 17 only
// on a load.
bool IsFilterSave(uint16_t format) {
  return format == 2 || format == 6 || format == 7 || format == 11 || format == 13 || format == 14 || format == 16;
}
// The word-processor modules get tracked-change-free text and their marked ranges.
bool IsWordModule(uint16_t format) { return format == 7 || format == 11 || format == 16; }
constexpr uint16_t kFormatXml = 12;
constexpr uint32_t kWordModuleOptions = 0x8 | 0x800000;

bool SelectionIsEmpty(const CEditorInstance* instance) {
  const CaretPosition caret = instance->caret;
  const AnchorPosition anchor = instance->anchor;
  return caret.block == anchor.block && caret.offset == anchor.offset;
}

// A new global block holding the bytes.
HGLOBAL CopyToGlobal(const uint8_t* bytes, size_t count, UINT flags) {
  // No bytes gives null just as a failed allocation does, and HandContentBack reports both as
  // kErrorResultMemory.
  if (bytes == nullptr || count == 0) return nullptr;
  HGLOBAL block = GlobalAlloc(flags, count);
  if (block == nullptr) return nullptr;
  void* at = GlobalLock(block);
  if (at == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(at, bytes, count);
  GlobalUnlock(block);
  return block;
}

// The content to save, as one movable block.
struct Content {
  std::vector<uint8_t> text;  // plain text with its terminator
  NativeImage image;
  bool is_text = false;
};

ErrorCode BuildContent(HWND window, CEditorInstance* instance, const LoadSaveRequest& request, uint32_t base,
                       bool selection, const DocumentSettings* settings, Content* content) {
  const uint16_t format = request.format;
  if (format == kFilterFormatPdf) return kOk;  // the module draws the pages itself
  if (IsPlainText(format)) {
    content->is_text = true;
    return GetSelectionAsText(instance, format, base, &content->text);
  }
  // Only format 5 gets the older native form; the module formats that reach this point are fed the
  // same native image as format 10.
  const uint16_t native = format == 5 ? kFormatOlderNative : kFormatNative;
  const bool native_target = format == 5 || format == 10;
  if (selection) {
    const uint32_t options = ApplyRequestOmissions(base | (native_target ? kNativeSelectionOptions : 0u), request.flags);
    return GetSelectionAsNative(instance, native, options, &content->image);
  }
  // The omissions work on the combined bits so that they can take out what the format put in. For
  // format 10 with base 0x20 the sum is 0x524; request flag 0x10000 clears 0xC and leaves 0x520,
  // and flag 0x80000 then leaves 0x420.
  uint32_t options = ApplyRequestOmissions(base | 0x100 | (native_target ? kNativeWholeOptions : 0u) |
                                               (IsWordModule(format) ? 0x8u : 0u),
                                           request.flags);
  // Added after the omissions, so a word module keeps bit 0x8 even when request flag 0x10000 has
  // cleared it.
  if (IsWordModule(format)) options |= kWordModuleOptions;
  // Where the pictures go and what the module can take; a module that cannot be asked leaves
  // the capabilities at 0 (a missing one is reported by the export itself).
  ExportOptions export_options{};
  (void)BuildExportOptions(format, settings, &export_options);
  size_t size = 0;
  ErrorCode error = kOk;
  const LRESULT handle = SaveNativeDocument(window, instance, native, INVALID_HANDLE_VALUE, nullptr, &export_options,
                                            options, &size, &error, settings);
  // The save reads these options, so their blocks go only after it, and before the error is looked
  // at so that a failed save releases them too.
  FreeExportOptionsBlocks(&export_options);
  ReleaseImageModuleLibraries(instance);
  if (error == kOk) content->image = NativeImage{reinterpret_cast<HGLOBAL>(handle), size};
  return error;
}

ErrorCode WriteContentToFile(const LoadSaveRequest& request, const Content& content, size_t* written) {
  const HANDLE file = FileOf(request);
  if (content.is_text) {
    // A file gets the text without its terminator.
    const size_t unit = request.format == 3 || request.format == 4 ? 1 : 2;
    // Four characters of two-byte text are held as 10 bytes and written as 8. The size test keeps
    // the unsigned subtraction from wrapping when the text is empty.
    const size_t bytes = content.text.size() >= unit ? content.text.size() - unit : 0;
    return WriteTransferToFile(file, content.text.data(), bytes, request.format, written);
  }
  ImageLock lock(content.image.handle);
  if (lock.data() == nullptr) return save_error::kImageLock;
  *written = 0;
  const ErrorCode rc = WriteImageToFile(file, lock.data(), content.image.size);
  // The count is either the whole image or 0, never a part of it.
  if (rc == kOk) *written = content.image.size;
  return rc;
}

// The content as the result block: movable, or fixed with flag 0x800.
ErrorCode HandContentBack(LoadSaveRequest* request, Content* content) {
  const UINT flags = (request->flags & QDLS_FIXED_RESULT) ? GMEM_FIXED : GMEM_MOVEABLE;
  HGLOBAL result = nullptr;
  size_t size = 0;
  if (content->is_text) {
    size = content->text.size();
    // Unlike a file, the block keeps the terminator, and the size reported counts it.
    result = CopyToGlobal(content->text.data(), size, flags);
  } else if (flags == GMEM_MOVEABLE) {
    // The handle moves to the request without a copy. Clearing the image matters: SaveDocument
    // frees whatever is left in it, which would otherwise be the block just handed out.
    result = content->image.handle;
    size = content->image.size;
    content->image = NativeImage{};
  } else {
    // A fixed result needs its own copy; the source image stays in the content and is freed by
    // SaveDocument.
    ImageLock lock(content->image.handle);
    size = content->image.size;
    result = lock.data() != nullptr ? CopyToGlobal(lock.data(), size, flags) : nullptr;
  }
  if (result == nullptr) return kErrorResultMemory;
  request->result = reinterpret_cast<ULONGLONG>(result);
  request->size = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
  return kOk;
}

// The content to the request's module: the result field gets its data, or 0 for a file.
ErrorCode ExportThroughModule(HWND window, CEditorInstance* instance, LoadSaveRequest* request, HGLOBAL image,
                              const DocumentSettings* settings) {
  FilterSource source;
  source.block = image;
  source.file = FileOf(*request);
  // The module gets a copy of the structure, so fields it writes there do not change the settings
  // passed in.
  DocumentSettings copy{};
  if (settings != nullptr) copy = *settings;
  int32_t size = 0;
  ErrorCode error = kOk;
  HGLOBAL result = CallFilterModule(window, instance, request->format,
                                    reinterpret_cast<const WCHAR*>(request->module_name), source,
                                    settings != nullptr ? &copy : nullptr, false, &size, &error);
  request->size = size;
  if (error != kOk) return error;
  // A null result without an error also counts as success, and request->result then stays at the 0
  // set by SaveDocument.
  if (HasFile(*request) || result == nullptr) return kOk;
  if (request->flags & QDLS_FIXED_RESULT) {
    HGLOBAL fixed = MakeFixedMemoryCopy(result);
    if (fixed == nullptr) {
      GlobalFree(result);
      return kErrorResultMemory;
    }
    result = fixed;
  }
  request->result = reinterpret_cast<ULONGLONG>(result);
  return kOk;
}

}  // namespace

// Flags and option bits do not line up by value (flag 0x20000 sets 0x40000, flag 0x40000 sets
// 0x80000), so each is translated by itself. Two flags clear bits and the others set them. Only
// flags is tested, so the order of the lines does not matter.
uint32_t ApplyRequestOmissions(uint32_t options, uint32_t flags) {
  if (flags & 0x10000) options &= ~uint32_t{0xC};
  if (flags & 0x20000) options |= 0x40000;
  if (flags & 0x40000) options |= 0x80000;
  if (flags & 0x80000) options &= ~uint32_t{0x100};
  if (flags & 0x100000) options |= 0x100000;
  if (flags & 0x200000) options |= 0x400000;
  if (flags & 0x400000) options |= 0x1000000;
  if (flags & 0x800000) options |= 0x2000000;
  return options;
}

ErrorCode SaveDocument(HWND window, CEditorInstance* instance, LoadSaveRequest* request) {
  // Cleared first, so a failure or a save to a file leaves no old handle in the request.
  request->result = 0;
  const bool empty = SelectionIsEmpty(instance);
  bool selection = (request->flags & (QDLS_INSERT | QDLS_SELECTION_ALWAYS)) != 0;
  uint32_t base = kWholeOptions;
  if (selection) {
    // QDLS_INSERT with an empty selection gives 0x3A0, whose 0x20 bit turns the request into a
    // save of the whole document. With QDLS_SELECTION_ALWAYS the base is 0x380, and even an empty
    // selection is saved as a selection.
    base = empty && (request->flags & QDLS_SELECTION_ALWAYS) == 0 ? kEmptySelectionOptions : kSelectionOptions;
    selection = (base & kWholeOptions) == 0 || IsPlainText(request->format);
  }
  SaveSettings protection(instance, reinterpret_cast<DocumentSettings*>(request->settings));
  if ((base & kWholeOptions) != 0 && protection.Wanted()) {
    // The refusal comes before any content is built, so nothing has been written to the file yet.
    if (HasFile(*request) && !CanSaveProtectedAs(request->format, instance->allowed_operations)) {
      return kErrorProtectionNotSavable;
    }
    const ErrorCode rc = protection.Carry();
    if (rc != kOk) return rc;
    // The bit travels in base through BuildContent to the native writer, so it has to be set
    // before the content is built.
    if (request->format == 5 || request->format == 10) base |= save_option::kPassword;
  }
  Content content;
  ErrorCode rc = kOk;
  if (request->format == kFormatXml) {
    // The bound DOM document, serialised as it writes itself, with the edited texts.
    uint32_t size = 0;
    // Neither the selection nor the omission flags play a part here: the bound document is
    // serialised as a whole.
    content.image.handle = SaveXmlToMemory(instance, &size, &rc);
    content.image.size = size;
  } else {
    rc = BuildContent(window, instance, *request, base, selection, protection.get(), &content);
  }
  // Tested before the file case because a module writes to the request's file itself;
  // WriteContentToFile sees only formats that need no module.
  if (rc == kOk && IsFilterSave(request->format)) {
    rc = ExportThroughModule(window, instance, request, content.image.handle, protection.get());
  } else if (rc == kOk && HasFile(*request)) {
    size_t written = 0;
    rc = WriteContentToFile(*request, content, &written);
    request->size = written > INT32_MAX ? INT32_MAX : static_cast<int32_t>(written);
  } else if (rc == kOk) {
    rc = HandContentBack(request, &content);
  }
  // No step after the content is created returns early, so a failed save comes through here as
  // well.
  FreeNativeImage(&content.image);
  return rc;
}

}  // namespace qd
