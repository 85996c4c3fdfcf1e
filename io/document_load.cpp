#include "io/document_load.h"

#include <cstring>
#include <optional>
#include <vector>

#include "core/document_reset.h"
#include "core/editor_instance.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "edit/edit_positions.h"
#include "edit/selection_positions.h"
#include "format/section_ops.h"
#include "io/file_position.h"
#include "io/filter_bridge.h"
#include "io/filter_settings.h"
#include "io/image_module_release.h"
#include "io/load_save_request.h"
#include "io/native_block_writer.h"
#include "io/native_byte_reader.h"
#include "io/native_checker.h"
#include "io/native_image_builder.h"
#include "io/native_insertion.h"
#include "io/native_reader.h"
#include "io/native_save.h"
#include "io/plain_text_document.h"
#include "io/protection_handover.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "qdwin/windows.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/text_block.h"
#include "undo/undo_data.h"
#include "xml/xml_load.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourNoWaitCursor = 0x2;
constexpr uint32_t kSnapshotOptions = 0x504;  // with the section records, as a save to a file
constexpr uint32_t kSectionBreakNewPage = 0x200;
constexpr uint32_t kSectionBreak = 0x100;
constexpr uint32_t kRedrawAfterInsertion = 0x2000480;
constexpr uint32_t kStyleNoSettle = 0x40;
// What InsertTransferData adds for an image: fonts validated, new table parts, new field
// ids, the editability check.
constexpr uint32_t kDeleteAskFields = 0x8000;
constexpr uint32_t kTransferImageOptions = 0x8 | 0x100 | 0x200 | 0x8000 | 0x80000000u;

bool IsPlainText(uint16_t format) { return format == 3 || format == 4 || format == 8 || format == 9; }
bool IsNative(uint16_t format) { return format == 5 || format == 10; }
bool IsFilterFormat(uint16_t format) {
  return format == 2 || format == 6 || format == 7 || format == 11 || format == 16 || format == 17;
}
constexpr uint16_t kFormatXml = 12;

// A module's import of the request's source: a checked native image (request size = the
// module's size). The caller frees the image.
ErrorCode ImportThroughModule(HWND window, CEditorInstance* instance, LoadSaveRequest* request, uint16_t format,
                              NativeImage* image) {
  FilterSource source;
  source.file = FileOf(*request);
  source.memory = reinterpret_cast<const void*>(request->memory);
  int32_t size = 0;
  ErrorCode error = kOk;
  HGLOBAL handle =
      CallFilterModule(window, instance, format, reinterpret_cast<const WCHAR*>(request->module_name), source,
                       reinterpret_cast<DocumentSettings*>(request->settings), true, &size, &error);
  request->size = size;
  if (handle == nullptr) return error != kOk ? error : read_error::kNoSource;
  *image = NativeImage{handle, GlobalSize(handle)};
  return kOk;
}

// A module image held locked for the span of a read or an insertion.
class ModuleImage {
 public:
  ModuleImage() = default;
  ~ModuleImage() {
    if (data_ != nullptr) GlobalUnlock(image_.handle);
    FreeNativeImage(&image_);
  }
  ModuleImage(const ModuleImage&) = delete;
  ModuleImage& operator=(const ModuleImage&) = delete;
  ErrorCode Import(HWND window, CEditorInstance* instance, LoadSaveRequest* request, uint16_t format) {
    const ErrorCode rc = ImportThroughModule(window, instance, request, format, &image_);
    if (rc != kOk) return rc;
    data_ = GlobalLock(image_.handle);
    return data_ != nullptr ? kOk : kErrorReadMemory;
  }
  const void* data() const { return data_; }
  size_t size() const { return image_.size; }

 private:
  NativeImage image_;
  void* data_ = nullptr;
};

// The bytes of a native source: the file's rest (the file position kept), or a host block
// bounded by its own size.
struct NativeSourceBytes {
  std::vector<uint8_t> file_bytes;
  NativeCursor cursor{};
  uint64_t file_start = 0;
};

ErrorCode TakeNativeSource(const LoadSaveRequest& request, NativeSourceBytes* source) {
  const HANDLE file = FileOf(request);
  if (request.memory == 0 && file != INVALID_HANDLE_VALUE) {
    source->file_start = GetFilePosition(file);
    const bool read = ReadRestOfFile(file, &source->file_bytes);
    (void)SetFilePosition(file, source->file_start);
    if (!read) return kErrorReadFile;
    source->cursor = MakeNativeCursor(source->file_bytes.data(), source->file_bytes.size());
    return kOk;
  }
  const void* memory = reinterpret_cast<const void*>(request.memory);
  HGLOBAL block = memory != nullptr ? GlobalHandle(memory) : nullptr;
  if (block == nullptr) return request.memory == 0 ? read_error::kNoSource : kErrorReadMemory;
  source->cursor = MakeNativeCursor(memory, GlobalSize(block));
  return kOk;
}

// The previous document as an image, to be put back when a reader fails part way; none for
// an empty document (a reset gives it back as it was) or when it cannot be saved.
NativeImage SnapshotDocument(HWND window, CEditorInstance* instance) {
  NativeImage snapshot;
  if (instance->document_length == 0) return snapshot;
  size_t size = 0;
  ErrorCode error = kOk;
  const LRESULT handle = SaveNativeDocument(window, instance, kFormatNative, INVALID_HANDLE_VALUE, nullptr, nullptr,
                                            kSnapshotOptions, &size, &error);
  if (error == kOk && handle != 0) snapshot = NativeImage{reinterpret_cast<HGLOBAL>(handle), size};
  return snapshot;
}

void RestoreSnapshot(HWND window, HDC dc, CEditorInstance* instance, NativeImage* snapshot) {
  (void)ResetDocument(window, instance);
  if (snapshot->handle == nullptr) return;
  ImageLock lock(snapshot->handle);
  if (lock.data() == nullptr) return;
  NativeCursor cursor = MakeNativeCursor(lock.data(), snapshot->size);
  ErrorCode error = kOk;
  if (!ReadNativeDocument(window, dc, instance, &cursor, nullptr, nullptr, nullptr, &error)) {
    (void)ResetDocument(window, instance);
  }
}

class WaitCursor {
 public:
  explicit WaitCursor(bool show) : previous_(show ? SetCursor(LoadCursorW(nullptr, IDC_WAIT)) : nullptr), shown_(show) {}
  ~WaitCursor() {
    if (shown_) SetCursor(previous_);
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
  bool shown_;
};

ErrorCode ReadNativeSource(HWND window, HDC dc, CEditorInstance* instance, LoadSaveRequest* request,
                           DocumentSettings* settings, NativeSourceBytes* source) {
  int32_t extent[2] = {0, 0};
  uint64_t read = 0;
  ErrorCode error = kOk;
  const bool ok = ReadNativeDocument(window, dc, instance, &source->cursor, reinterpret_cast<uint8_t*>(settings),
                                     extent, &read, &error);
  std::memcpy(request->content_extents, extent, sizeof(extent));
  if (!source->file_bytes.empty() && error == kErrorReadMemory) error = kErrorReadFile;
  if (ok) {
    request->size = read > INT32_MAX ? INT32_MAX : static_cast<int32_t>(read);
    if (!source->file_bytes.empty()) (void)SetFilePosition(FileOf(*request), source->file_start + read);
    return kOk;
  }
  return error != kOk ? error : read_error::kNoSource;
}

// The check of request flag 0x20: the image is checked whole before anything changes.
ErrorCode PrecheckNative(const NativeSourceBytes& source) {
  uint64_t size = 0;
  uint16_t version = 0;
  return CheckNativeBytes(source.cursor.at(), source.cursor.remaining(), &size, &version);
}

// Caret and anchor at the end of the document, for an append.
void PlaceAtDocumentEnd(CEditorInstance* instance) {
  CTextBlock* last = instance->last_block;
  CaretPosition caret = instance->caret;
  caret.block = last;
  caret.offset = last->length;
  caret.cell = 0;
  instance->caret = caret;
  AnchorPosition anchor = instance->anchor;
  anchor.block = last;
  anchor.offset = last->length;
  anchor.cell = 0;
  instance->anchor = anchor;
}

ErrorCode TypeParagraphMark(HWND window, CEditorInstance* instance) {
  const WCHAR mark[] = {10, 0};
  PlainTextSource source;
  source.memory = reinterpret_cast<const uint8_t*>(mark);
  source.bytes = 2;
  source.format = kFormatUnicodeText;
  return InsertPlainTextSource(window, instance, source);
}

bool CaretAtParagraphStart(const CEditorInstance* instance) {
  return IsParagraphStart(instance->caret.block, instance->caret.offset);
}

// The placement steps of an insertion: an append moves to the end (and may start a new
// section there), else the selection goes; a new paragraph may be started.
ErrorCode PlaceInsertion(HWND window, CEditorInstance* instance, const LoadSaveRequest& request, bool* refused,
                         uint32_t* options) {
  const uint32_t flags = request.flags;
  if (flags & QDLS_APPEND) {
    PlaceAtDocumentEnd(instance);
    const bool section = (flags & (QDLS_NEW_PAGE_SECTION | QDLS_NEW_SECTION)) != 0;
    if (section && GetSectionStartingAt(instance->caret.block, instance->caret.offset) == 0) {
      const uint32_t kind = (flags & QDLS_NEW_PAGE_SECTION) ? kSectionBreakNewPage : kSectionBreak;
      const ErrorCode rc = InsertSectionBreak(window, instance, kind, -1);
      if (rc != kOk) return rc;
    } else if ((flags & QDLS_NEW_PARAGRAPH) && !CaretAtParagraphStart(instance)) {
      const ErrorCode rc = TypeParagraphMark(window, instance);
      if (rc != kOk) return rc;
    }
    *options = 0x8800001;
  } else {
    // The fields in the selection are asked whether they may go, unless the request says
    // the selection is deleted without that check.
    const uint32_t ask_fields = (flags & QDLS_DELETE_UNCHECKED) != 0 ? 0 : kDeleteAskFields;
    const uint32_t removed = DeleteSelectionBeforeInsertion(window, instance, 0x8000000 | ask_fields);
    if ((removed & 0xFFFF) == 0) {
      *refused = true;
      return static_cast<ErrorCode>(removed >> 16);
    }
    if ((removed >> 16) != 0) return static_cast<ErrorCode>(removed >> 16);
    if ((removed & 0xFFFF) == 2) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
    *options = 0x8000000;
    if (flags & QDLS_NEW_PARAGRAPH) {
      const ErrorCode rc = TypeParagraphMark(window, instance);
      if (rc != kOk) return rc;
      *options = 0x8000001;
    }
    if (flags & QDLS_LAST_PARAGRAPH) *options |= 0x1;
  }
  if (flags & QDLS_NOT_FIRST_PIECE) *options |= 0x1000;
  return kOk;
}

ErrorCode InsertNativeSource(HWND window, HDC dc, CEditorInstance* instance, LoadSaveRequest* request,
                             uint32_t* count, bool* refused) {
  NativeImage copy;
  ErrorCode rc = CopyNativeImage(FileOf(*request), reinterpret_cast<const void*>(request->memory), &copy);
  if (rc != kOk) return rc;
  request->size = static_cast<int32_t>(copy.size);
  {
    ImageLock lock(copy.handle);
    NativeImageFacts facts;
    rc = lock.data() != nullptr ? WalkNativeImage(lock.data(), copy.size, &facts) : insert_error::kImageCopyNoMemory;
    if (rc == kOk) rc = CheckInsertableImage(lock.data(), copy.size, facts);
    if (rc == kOk && !FitsMaximumLength(instance, (request->flags & QDLS_APPEND) ? 0 : SelectedLength(instance),
                                        facts.characters)) {
      BeepForRefusal(instance);
      *refused = true;
    }
    uint32_t options = 0;
    if (rc == kOk && !*refused) rc = PlaceInsertion(window, instance, *request, refused, &options);
    if (rc == kOk && !*refused) {
      const uint32_t result =
          InsertNativeData(window, dc, instance, lock.data(), copy.size, options | kTransferImageOptions, count);
      rc = static_cast<ErrorCode>(result >> 16);
      if ((result & 0xFFFF) == 0 && rc == kOk) *refused = true;
    }
  }
  FreeNativeImage(&copy);
  return rc;
}

ErrorCode InsertPlainSource(HWND window, CEditorInstance* instance, LoadSaveRequest* request, uint16_t format,
                            uint32_t* count, bool* refused) {
  PlainTextSource source;
  ErrorCode rc = PreparePlainText(FileOf(*request), reinterpret_cast<const void*>(request->memory), format, &source);
  if (rc == kOk && source.bytes > 0) {
    const uint32_t characters = static_cast<uint32_t>(source.format == kFormatText ? source.bytes : source.bytes / 2);
    if (!FitsMaximumLength(instance, (request->flags & QDLS_APPEND) ? 0 : SelectedLength(instance), characters)) {
      BeepForRefusal(instance);
      *refused = true;
    }
    uint32_t options = 0;
    if (!*refused) rc = PlaceInsertion(window, instance, *request, refused, &options);
    const int32_t before = instance->document_length;
    if (rc == kOk && !*refused) rc = InsertPlainTextSource(window, instance, source);
    if (!*refused) *count = static_cast<uint32_t>(instance->document_length - before);
    if (rc == kOk && !*refused) {
      request->size = static_cast<int32_t>(source.bytes);
      request->format = source.format;
    }
  }
  FreePlainTextSource(&source);
  return rc;
}

}  // namespace

namespace {

ErrorCode LoadThroughFormat(HWND window, CEditorInstance* instance, LoadSaveRequest* request, uint16_t format) {
  PlainTextSource text;
  NativeSourceBytes native;
  ModuleImage module_image;
  ErrorCode rc = kOk;
  // A module hands back the protection its file carries when the settings ask for it.
  std::optional<LoadSettings> module_settings;
  if (IsFilterFormat(format) && request->settings != 0) {
    module_settings.emplace(window, instance, reinterpret_cast<DocumentSettings*>(request->settings));
  }
  if (IsFilterFormat(format) || format == kFormatXml) {
    // The module converts before the document changes, so a failing one leaves it as it was.
    rc = module_image.Import(window, instance, request, format);
    if (rc == kOk) native.cursor = MakeNativeCursor(module_image.data(), module_image.size());
  } else if (IsPlainText(format)) {
    rc = PreparePlainText(FileOf(*request), reinterpret_cast<const void*>(request->memory), format, &text);
  } else if (IsNative(format)) {
    rc = TakeNativeSource(*request, &native);
    if (rc == kOk && (request->flags & QDLS_PRECHECK)) rc = PrecheckNative(native);
  }
  if (rc != kOk) {
    FreePlainTextSource(&text);
    return rc;
  }
  NativeImage snapshot = SnapshotDocument(window, instance);
  PreviousProtection protection(instance);
  {
    // The binding just opened for this load outlives the reset.
    XmlStateAside xml(instance);
    rc = ResetDocument(window, instance);
  }
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  if (rc == kOk && IsPlainText(format)) {
    rc = InsertPlainTextSource(window, instance, text);
    PlaceSelectionAtDocumentStart(instance);
    if (rc == kOk) {
      request->size = static_cast<int32_t>(text.bytes > INT32_MAX ? INT32_MAX : text.bytes);
      request->format = text.format;
    }
  } else if (rc == kOk && IsNative(format)) {
    LoadSettings settings(window, instance, reinterpret_cast<DocumentSettings*>(request->settings));
    rc = ReadNativeSource(window, dc.get(), instance, request, settings.get(), &native);
    if (rc == kOk) settings.HandOver(window, instance);
  } else if (rc == kOk && (IsFilterFormat(format) || format == kFormatXml)) {
    rc = ReadNativeSource(window, dc.get(), instance, request, nullptr, &native);
    if (rc == kOk && module_settings) module_settings->HandOver(window, instance);
  }
  FreePlainTextSource(&text);
  if (rc == kStatusDoesNotFit) {
    // Content too large for the fixed size: the document stays empty, as the caller asked
    // for that size.
    (void)ResetDocument(window, instance);
    rc = request_error::kDoesNotFit;
  } else if (rc != kOk) {
    RestoreSnapshot(window, dc.get(), instance, &snapshot);
    protection.Restore(window, instance);
  }
  FreeNativeImage(&snapshot);
  (void)ReformatAndDisplay(window, dc.get(), nullptr, instance, kReformatAll);
  if (rc == kOk) QueueNotification(instance, QDN_DOCUMENTLOADED, 0, 1);
  return rc;
}

}  // namespace

ErrorCode LoadDocumentByFormat(HWND window, CEditorInstance* instance, LoadSaveRequest* request, uint16_t format) {
  if (format != kFormatXml) return LoadThroughFormat(window, instance, request, format);
  ErrorCode rc = BeginXmlLoad(instance, reinterpret_cast<const DocumentSettings*>(request->settings));
  if (rc == kOk) rc = LoadThroughFormat(window, instance, request, format);
  return EndXmlLoad(instance, rc);
}

ErrorCode InsertDocumentAtSelection(HWND window, CEditorInstance* instance, LoadSaveRequest* request,
                                    uint16_t format, uint32_t* count, bool* refused) {
  *count = 0;
  *refused = false;
  // An XML document is bound to its own DOM: there is no element to take it in, so nothing
  // goes in and the host hears so.
  if (format == kFormatXml) return request_error::kBadLoadRequest;
  if (!IsPlainText(format) && !IsNative(format) && !IsFilterFormat(format)) return kOk;  // nothing to insert
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  const int32_t before = instance->document_length;
  ErrorCode rc = kOk;
  if (IsFilterFormat(format)) {
    ModuleImage module_image;
    rc = module_image.Import(window, instance, request, format);
    if (rc == kOk) {
      // The module's image is inserted as a host's image in memory would be.
      LoadSaveRequest from_image = *request;
      from_image.file = UINT64_MAX;
      from_image.memory = reinterpret_cast<ULONGLONG>(module_image.data());
      rc = InsertNativeSource(window, dc.get(), instance, &from_image, count, refused);
    }
  } else {
    rc = IsNative(format) ? InsertNativeSource(window, dc.get(), instance, request, count, refused)
                          : InsertPlainSource(window, instance, request, format, count, refused);
  }
  if (instance->document_length != before) {
    // Only the inserted range is laid out again, as after a paste: a whole-document pass here
    // made building a document piece by piece quadratic.
    instance->layout_request_bits |= kRedrawAfterInsertion;
    if ((instance->style_options & kStyleNoSettle) == 0) instance->layout_request_bits |= kRequestSettleCaret;
    (void)ReformatAndDisplay(window, dc.get(), nullptr, instance, kReformatChanged);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
  return rc;
}

ErrorCode LoadDocument(HWND window, CEditorInstance* instance, LoadSaveRequest* request, bool* refused) {
  instance->style_options |= kLoadingStyleBit;
  uint16_t format = request->format;
  ErrorCode rc = kOk;
  *refused = false;
  if (request->flags & QDLS_INSERT) {
    uint32_t count = 0;
    rc = InsertDocumentAtSelection(window, instance, request, format, &count, refused);
    // The undo step of the insertion needs to know how much went in.
    if (rc == kOk && !*refused) AttachUndoData(window, QDM_LOAD, count, nullptr, instance);
  } else {
    WaitCursor wait((instance->behaviour_options & kBehaviourNoWaitCursor) == 0);
    rc = LoadDocumentByFormat(window, instance, request, format);
  }
  instance->style_options &= ~kLoadingStyleBit;
  ReleaseImageModuleLibraries(instance);
  return rc;
}

}  // namespace qd
