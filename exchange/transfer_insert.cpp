/*
 * Inserts text, native images or objects at the caret. InsertTransferData refuses or prepares the
 * caret, then dispatches on the operation. A paste goes either to PasteObjectByCode or to
 * InsertPasted, which lets FetchByCode bring the data and convert RTF and HTML to a native image,
 * falls back to plain text, and ends in InsertNative or InsertText. Replacing the selection and
 * inserting a handed-over image skip the fetching and go straight to those two. Fetched blocks sit
 * in a Fetched object, which frees them on each way out.
 */
#include "exchange/transfer_insert.h"

#include <cstring>
#include <string>

#include "core/charset_lookup.h"
#include "core/editor_instance.h"
#include "edit/edit_bits.h"
#include "edit/edit_positions.h"
#include "edit/input_language.h"
#include "edit/plain_text_insert.h"
#include "exchange/paste_codes.h"
#include "exchange/transfer_formats.h"
#include "fields/footnote_keys.h"
#include "fields/typing_field_services.h"
#include "io/filter_bridge.h"
#include "io/filter_settings.h"
#include "io/native_checker.h"
#include "io/native_insertion.h"
#include "objects/object_clipboard.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "core/record_initializers.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "store/text_block.h"
#include "tables/typing_table_services.h"

namespace qd {
namespace {

constexpr uint16_t kLowestPastedNativeVersion = 1100;
constexpr uint32_t kNativeInsertBits = 0x80000308;
constexpr uint32_t kImportSettingsFlags = 0x20000440;

// A fetched block, freed when the scope ends.
struct Fetched {
  // Filled from outside by plain assignment, which frees nothing, so a holder has to be empty or
  // Reset before it is filled again.
  HGLOBAL block = nullptr;
  uint32_t size = 0;
  Fetched() = default;
  Fetched(const Fetched&) = delete;
  Fetched& operator=(const Fetched&) = delete;
  ~Fetched() { Reset(); }
  void Reset() {
    if (block != nullptr) GlobalFree(block);
    block = nullptr;
    size = 0;
  }
};

bool CaretAllowsInsertion(const CEditorInstance* instance) {
  // Both tests must pass; a caret without a text block has no cell to test and passes the second.
  if (!IsFieldEditableAt(instance)) return false;
  const CTextBlock* block = instance->caret.block;
  return block == nullptr || !CellHasFormulaAtPos(block, instance->caret.offset);
}

// An imported block from a filter module (RTF format 7, clipboard HTML format 15); null
// when there is none, with the module's error in *error.
HGLOBAL ImportThroughFilter(HWND window, CEditorInstance* instance, uint16_t format, const Fetched& data,
                            ErrorCode* error) {
  DocumentSettings settings{};
  InitFilterSettings(&settings);
  settings.settings_flags = kImportSettingsFlags;
  if (format == kFilterFormatHtmlClipboard) settings.source_size = data.size;
  int32_t size = 0;
  return CallFilterModule(window, instance, format, data.block, &settings, true, &size, error);
}

// The text of a block bounded by its size, with a terminator of its own: a block from
// another program need not end in one.
std::u16string BoundedWideText(const uint8_t* bytes, uint32_t size) {
  // A stray odd byte is dropped: 7 bytes give 3 units. The result is then cut at the first null,
  // since GlobalSize can be larger than the text that was stored.
  const size_t units = size / sizeof(WCHAR);
  std::u16string text(units, u'\0');
  if (units > 0) std::memcpy(text.data(), bytes, units * sizeof(WCHAR));
  const size_t end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
  return text;
}

std::string BoundedAnsiText(const uint8_t* bytes, uint32_t size) {
  std::string text(reinterpret_cast<const char*>(bytes), size);
  const size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return text;
}

// CF_LOCALE's language; 0 without one (or a block too short to hold it).
LANGID ClipboardLanguage(HWND window, const CEditorInstance* instance, IDataObject* data) {
  Fetched locale;
  locale.block = GetTransferData(window, instance, CF_LOCALE, data, &locale.size);
  if (locale.block == nullptr || locale.size < sizeof(DWORD)) return 0;
  DWORD lcid = 0;
  if (const void* p = GlobalLock(locale.block)) {
    std::memcpy(&lcid, p, sizeof(lcid));
    GlobalUnlock(locale.block);
  }
  // The low word of a locale id is the language: 0x00010407 gives 0x0407, the upper part holding
  // the sort order.
  return static_cast<LANGID>(lcid & 0xFFFF);
}

// Fetches the data of a paste code into *data, turning it into a native image where a
// filter converts it; the code actually to insert, 0 when nothing usable came.
uint16_t FetchByCode(HWND window, CEditorInstance* instance, uint16_t code, IDataObject* object, Fetched* data,
                     ErrorCode* error) {
  // The answer can differ from the code asked for: converted RTF and HTML come back as
  // kPasteNative, so the caller must go by the answer. *data has to be empty on entry, since the
  // cases assign over it.
  switch (code) {
    case kPasteAnsiText:
      data->block = GetTransferData(window, instance, CF_TEXT, object, &data->size);
      return data->block != nullptr ? code : kPasteNone;
    case kPasteUnicodeText:
      data->block = GetTransferData(window, instance, CF_UNICODETEXT, object, &data->size);
      return data->block != nullptr ? code : kPasteNone;
    case kPasteNative: {
      data->block = GetTransferData(window, instance, NativeClipboardFormat(), object, &data->size);
      if (data->block == nullptr) return kPasteNone;
      uint64_t checked = 0;
      uint16_t version = 0;
      // Besides passing the checker, the image must be of version 1100 or later (1099 is turned
      // away), and the length the checker found must fit the block. A refused image is released at
      // once, which leaves *data empty for the text fallback.
      if (CheckNativeData(data->block, &checked, &version) != kOk || version < kLowestPastedNativeVersion ||
          checked > data->size) {
        data->Reset();
        return kPasteNone;
      }
      return code;
    }
    case kPasteRtf: {
      Fetched rtf;
      rtf.block = GetTransferData(window, instance, RtfClipboardFormat(), object, &rtf.size);
      // HTML is tried only when there is no RTF at all. RTF that the filter cannot convert yields
      // kPasteNone, and InsertPasted then turns to the plain text.
      if (rtf.block != nullptr) {
        data->block = ImportThroughFilter(window, instance, kFilterFormatRtf, rtf, error);
        // The filter's result is a block of its own, so its size is read anew; the source block
        // goes when rtf leaves this scope.
        data->size = data->block != nullptr ? static_cast<uint32_t>(GlobalSize(data->block)) : 0;
        return data->block != nullptr ? kPasteNative : kPasteNone;
      }
      [[fallthrough]];  // no RTF: the HTML step runs instead
    }
    case kPasteHtml: {
      Fetched html;
      html.block = GetTransferData(window, instance, HtmlClipboardFormat(), object, &html.size);
      if (html.block == nullptr) return kPasteNone;
      data->block = ImportThroughFilter(window, instance, kFilterFormatHtmlClipboard, html, error);
      data->size = data->block != nullptr ? static_cast<uint32_t>(GlobalSize(data->block)) : 0;
      return data->block != nullptr ? kPasteNative : kPasteNone;
    }
    default:
      return kPasteNone;
  }
}

uint32_t InsertText(HWND window, CEditorInstance* instance, const void* text, bool wide, UINT code_page,
                    uint32_t* count, uint32_t edit_flags = 0) {
  int32_t inserted = 0;
  const uint32_t result = InsertPlainText(window, instance, text, wide ? kPlainTextWide : kPlainTextAnsi, code_page,
                                          edit_flags, &inserted);
  *count = static_cast<uint32_t>(inserted > 0 ? inserted : 0);
  return result;
}

uint32_t InsertNative(HWND window, HDC dc, CEditorInstance* instance, HGLOBAL image, uint32_t size, uint32_t options,
                      uint32_t* count) {
  uint64_t checked = 0;
  uint16_t version = 0;
  // Pasted images were checked in FetchByCode or made by a filter, but those of QDM_INSERTDATA and
  // QDM_INSERTFILEDATA come straight from the dispatch, so the check sits in front of every native
  // insertion.
  const ErrorCode rc = CheckNativeData(image, &checked, &version);
  if (rc != kOk) return EditResult(rc, kStatusRefused);
  ImageLock lock(image);
  if (lock.data() == nullptr) return EditResult(QDERR_PASTELOCK, kStatusRefused);
  const size_t bytes = size != 0 ? size : GlobalSize(image);
  return InsertNativeData(window, dc, instance, lock.data(), bytes, options | kNativeInsertBits, count);
}

uint32_t InsertPasted(HWND window, HDC dc, CEditorInstance* instance, const TransferSource& source, uint32_t options,
                      uint32_t* count) {
  ErrorCode error = kOk;
  Fetched data;
  uint16_t code = FetchByCode(window, instance, source.code, source.data, &data, &error);
  if (code == kPasteNone) {
    // The text is the fallback of every format; a module's error is forgotten with it.
    data.Reset();
    code = FetchByCode(window, instance, kPasteUnicodeText, source.data, &data, &error);
    if (code == kPasteNone) code = FetchByCode(window, instance, kPasteAnsiText, source.data, &data, &error);
    // A filter's error is reported only when no text was found either: failed RTF beside usable
    // text pastes the text without that error, failed RTF alone returns the filter's error, and an
    // empty clipboard gives QDERR_NOTHINGTOPASTE.
    if (code == kPasteNone) return EditResult(error != kOk ? error : QDERR_NOTHINGTOPASTE, kStatusRefused);
  }
  if (code == kPasteNative) return InsertNative(window, dc, instance, data.block, data.size, options, count);
  // Stays 0, the value of CP_ACP, when the text comes without a locale.
  UINT code_page = 0;
  if (code == kPasteAnsiText) {
    // The text's locale gives its code page, and the caret takes its character set and language.
    const LANGID language = ClipboardLanguage(window, instance, source.data);
    if (language != 0) {
      code_page = GetAnsiCodePageForLocale(language);
      (void)ApplyInputLanguage(window, instance, GetCharsetForLocale(language), language, 0);
    }
  }
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(data.block));
  if (bytes == nullptr) return EditResult(QDERR_PASTELOCK, kStatusRefused);
  uint32_t result = 0;
  if (code == kPasteUnicodeText) {
    const std::u16string text = BoundedWideText(bytes, data.size);
    // The string is a copy, so the block can be unlocked before the insertion runs; the same holds
    // for the ANSI branch.
    GlobalUnlock(data.block);
    result = InsertText(window, instance, text.c_str(), true, 0, count);
  } else {
    const std::string text = BoundedAnsiText(bytes, data.size);
    GlobalUnlock(data.block);
    result = InsertText(window, instance, text.c_str(), false, code_page, count);
  }
  return result;
}

bool IsTextFrameSelected(const CEditorInstance* instance) {
  if (instance->selected_object_window == nullptr) return false;
  const uint16_t id = GetObjectIdFromWindow(instance->selected_object_window);
  ObjectRecord r{};
  // An id of 0 or an id without an entry counts as no text frame, and r is read only after the
  // entry was found.
  return id != 0 && GetObjectEntry(id, &r) != 0 && GetObjectKind(r) == kKindTextFrame;
}

// The object paste codes: host objects (then a picture when none was taken), images, text
// frames and native data for the selected frame. OLE objects are their module's.
uint32_t PasteObjectByCode(HWND window, CEditorInstance* instance, const TransferSource& source, uint16_t* object_id) {
  bool in_text = false;
  uint32_t pasted = 0;
  switch (source.code) {
    case kPasteChart:
    case kPasteBarcode:
    case kPasteDrawing:
      pasted = PasteObjectsFromPrivateFormat(window, instance, &in_text, object_id);
      // 2 is the only answer that means something was inserted. With any other the picture is
      // tried, and its answer replaces the first one, error included.
      if (pasted != 2) pasted = PasteImage(window, instance, source.data, &in_text, object_id);
      break;
    case kPasteImage:
    case kPasteImageObject:
      pasted = PasteImage(window, instance, source.data, &in_text, object_id);
      break;
    case kPasteNativeObject:
    case kPasteNative:
      pasted = PasteObject(window, instance, &in_text, object_id);
      break;
    default:
      return kStatusUnchanged;
  }
  if (pasted == 2) return EditResult(kOk, kStatusChanged);
  // An error becomes a refusal that carries it. Without one, nothing was taken and the caller sees
  // the status for unchanged.
  return ErrorOf(pasted) != kOk ? EditResult(ErrorOf(pasted), kStatusRefused) : kStatusUnchanged;
}

}  // namespace

uint32_t InsertTransferData(HWND window, HDC dc, UINT operation, const TransferSource& source,
                            CEditorInstance* instance, uint32_t options, uint32_t* count, uint16_t* object_id) {
  *count = 0;
  *object_id = 0;
  // Tested only on request, and before the footnote step, so a refused call does not reach the
  // format reset.
  if ((options & insert_option::kCheckEditable) && !CaretAllowsInsertion(instance)) {
    BeepForRefusal(instance);
    return kStatusRefused;
  }
  if (HasFootnotes(instance)) {
    (void)ResetFormatAfterFootnoteRef(instance, instance->caret.block, instance->caret.offset, 0);
  }
  switch (operation) {
    case WM_PASTE:
    case QDM_PASTEFORMAT:
      // A native image is pasted as an object while a text frame is selected, and into the text
      // otherwise.
      if (IsObjectPasteCode(source.code) || (source.code == kPasteNative && IsTextFrameSelected(instance))) {
        return PasteObjectByCode(window, instance, source, object_id);
      }
      return InsertPasted(window, dc, instance, source, options, count);
    case QDM_REPLACESEL:
      // The caller's edit flags say whether the insertion is a tracked change.
      return InsertText(window, instance, source.text, true, 0, count, options & insert_option::kTracked);
    case kReplaceSelAnsi:
      return InsertText(window, instance, source.text, false, CP_ACP, count);
    case QDM_INSERTDATA:
    case QDM_INSERTFILEDATA:
      if (source.native_image == nullptr) return kStatusUnchanged;
      // Size 0 makes InsertNative measure the block itself. The image is not freed here; it stays
      // with whoever handed it over.
      return InsertNative(window, dc, instance, source.native_image, 0, options, count);
    default:
      return kStatusRefused;
  }
}

}  // namespace qd
