/*
 * Runs one import or export through a separately loaded filter module. CallFilterModule copies the
 * settings into private options, loads the module and asks it whether it is usable, adds what the
 * format needs (helper window, fonts, PDF index, XML document), calls QD_Import or QD_Export, and
 * then sorts out status, handle and size. What the call acquires is parked in a CallResources
 * object, so an early return releases it too. Native images are checked on the way out to a module
 * and on the way back from one. GetExportFilterCaps is a shorter path that loads a module only to
 * read its capability words.
 */
#include "io/filter_bridge.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/record_initializers.h"
#include "core/sibling_modules.h"
#include "format/default_font.h"
#include "io/document_part_choice.h"
#include "io/export_options.h"
#include "io/image_module_release.h"
#include "io/filter_settings.h"
#include "io/pdf_document_index.h"
#include "qd34.h"
#include "io/helper_controls.h"
#include "layout/formatting_ic_cache.h"
#include "io/native_checker.h"
#include "qdwin/windows.h"
#include "tables/formula_module.h"
#include "xml/xml_document_state.h"

namespace qd {
namespace {

constexpr uint32_t kFilterInfoSize = 56;
constexpr uint16_t kSettingsVersion = 1800;
// Start value of the result slot. It doubles as the sign that the module stored no handle, so the
// comparison after the call must use this same constant.
constexpr uintptr_t kResultVersion = 1800;

using FilterInfoProc = int (*)(void* info);
using ImportProc = uint16_t (*)(HGLOBAL source, HANDLE file, const void* memory, uintptr_t* result,
                                DocumentSettings* options, int32_t* size);
using ExportProc = uint16_t (*)(HGLOBAL image, HANDLE file, uintptr_t* result, DocumentSettings* options,
                                int32_t* size);


// Formats not listed have no module of their own and end as a missing module. Format 2 does not
// come through here, because the caller names its module.
const WCHAR* ModuleFileFor(uint16_t format) {
  switch (format) {
    case 6:
    case 15: return u"qd34_htm.dll";
    case 7: return u"qd34_rtf.dll";
    case 11: return u"qd34_doc.dll";
    case 12: return u"qd34_xml.dll";
    case 13: return u"qd34_css.dll";
    case 14: return u"qd34_pdf.dll";
    case 16: return u"qd34_dox.dll";
    case 17: return u"qd34_xlx.dll";
    default: return nullptr;
  }
}

constexpr size_t kMaxModulePath = 260;  // characters with the terminator

// The file-name part of a caller's module name (after the last '/', ':' or '\').
const WCHAR* FileNamePart(const WCHAR* name) {
  const WCHAR* part = name;
  for (const WCHAR* at = name; *at != 0; ++at) {
    if (*at == u'/' || *at == u':' || *at == u'\\') part = at + 1;
  }
  return part;
}

size_t Length(const WCHAR* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

HMODULE LoadFromSecondFolder(const WCHAR* folder, const WCHAR* file) {
  if (folder == nullptr || folder[0] == 0) return nullptr;
  WCHAR path[kMaxModulePath];
  const size_t folder_length = Length(folder);
  const bool separated = folder[folder_length - 1] == u'\\';
  const size_t total = folder_length + (separated ? 0 : 1) + Length(file);
  // The total leaves out the terminator, so 259 characters is the longest path that fits the
  // 260-unit buffer.
  if (total >= kMaxModulePath) return nullptr;
  size_t at = 0;
  for (size_t i = 0; i < folder_length; ++i) path[at++] = folder[i];
  if (!separated) path[at++] = u'\\';
  for (const WCHAR* c = file; *c != 0; ++c) path[at++] = *c;
  path[at] = 0;
  return LoadLibraryW(path);
}

// The filter module: beside the component, else in the caller's second folder.
HMODULE LoadFilterModule(const WCHAR* file, const DocumentSettings* settings) {
  if (file == nullptr || file[0] == 0) return nullptr;
  HMODULE module = nullptr;
  // The handle is reset on failure so that the test for the second folder does not depend on what
  // the loader left in it.
  if (LoadSiblingModule(file, 0, 0, nullptr, &module) != kSiblingLoaded) module = nullptr;
  if (module == nullptr && settings != nullptr) module = LoadFromSecondFolder(settings->second_module_folder, file);
  return module;
}

// Everything a call holds until its end, released in the order the bridge promises.
struct CallResources {
  HMODULE module = nullptr;
  HWND helper = nullptr;
  HDC information_context = nullptr;
  uint8_t* index = nullptr;
  ExportOptions* pdf_options = nullptr;
  const WCHAR* part_names = nullptr;
  // Runs on each way out of the call, which is why the error returns there contain no cleanup. A
  // field is set only once its resource exists, and null means nothing to release.
  ~CallResources() {
    if (module != nullptr) FreeLibrary(module);
    if (helper != nullptr) DestroyWindow(helper);
    // A list in a fixed block is the call's to free; one in the module's memory went with it.
    if (part_names != nullptr) {
      // For a fixed global block the handle equals the pointer, so equality identifies a block
      // that can be freed by this address.
      HGLOBAL owner = GlobalHandle(part_names);
      if (owner == static_cast<HGLOBAL>(const_cast<WCHAR*>(part_names))) GlobalFree(owner);
    }
    if (information_context != nullptr) ReleaseFormattingIC(information_context);
    if (index != nullptr) FreePdfDocumentIndex(index);
    if (pdf_options != nullptr) FreeExportOptionsBlocks(pdf_options);
  }
};

// The record's first four bytes carry its size and are written before the call. The module's
// answer is the 32-bit word at offset 12, where zero means it cannot be used.
ErrorCode CheckUsable(HMODULE module) {
  auto info_proc = reinterpret_cast<FilterInfoProc>(GetProcAddress(module, "GetFilterInfo"));
  if (info_proc == nullptr) return filter_error::kInfoMissing;
  uint8_t info[kFilterInfoSize] = {};
  std::memcpy(info, &kFilterInfoSize, sizeof(kFilterInfoSize));
  (void)info_proc(info);
  uint32_t usable = 0;
  std::memcpy(&usable, info + 12, sizeof(usable));
  return usable != 0 ? kOk : filter_error::kUnusable;
}

// Fills the private copy the module may write to. The fields that belong to a single call are
// cleared even when the caller's settings carry values, so pointers from an earlier call do not
// reach the module.
void PrepareOptions(const CEditorInstance* instance, const DocumentSettings* settings, DocumentSettings* options) {
  if (settings != nullptr) {
    *options = *settings;
  } else {
    InitFilterSettings(options);
  }
  options->version = kSettingsVersion;
  options->xml_data_1 = 0;
  options->xml_data_2 = 0;
  options->helper_window = nullptr;
  options->document_index = nullptr;
  if (settings != nullptr) std::memset(options->module_scratch, 0, sizeof(options->module_scratch));
  // A language set by the caller wins; zero takes the window's.
  if (options->language == 0 && instance != nullptr) options->language = instance->language_code;
  // The two module values survive from the caller's settings only under flag 0x200.
  if ((options->settings_flags & 0x200) == 0) {
    options->module_value = 0;
    options->module_value_wide = 0;
  }
}

// An empty face of the options gets the control's default font of that kind, as installed.
void FillDefaultFace(HWND window, CEditorInstance* instance, bool fixed_pitch, WCHAR* face) {
  if (face[0] != 0 || window == nullptr || instance == nullptr) return;
  LOGFONTW font{};
  GetDefaultLogFont(window, fixed_pitch, &font);
  ErrorCode ignored = kOk;
  (void)ValidateLogFonts(instance, 1, &font, &ignored);
  constexpr size_t kFaceCharacters = 32;
  size_t i = 0;
  // Copies at most 31 characters, leaving the last of the 32 units for the terminator.
  for (; i + 1 < kFaceCharacters && font.lfFaceName[i] != 0; ++i) face[i] = font.lfFaceName[i];
  face[i] = 0;
}

bool ImportGetsHelper(uint16_t format) {
  return format == 6 || format == 7 || format == 11 || format == 12 || format == 15 || format == 16;
}
bool ExportGetsHelper(uint16_t format) { return format == 7 || format == 11 || format == 16; }

// The fields an import hands back; blocks among them belong to the caller's settings now.
void CopyBack(const DocumentSettings& options, DocumentSettings* settings) {
  settings->page_width = options.page_width;
  settings->page_height = options.page_height;
  std::memcpy(settings->page_margins, options.page_margins, sizeof(settings->page_margins));
  settings->trailer_string = options.trailer_string;
  settings->page_color = options.page_color;
  settings->trailer_value = options.trailer_value;
  settings->settings_flags = options.settings_flags;
  settings->module_value = options.module_value;
  settings->module_value_wide = options.module_value_wide;
  settings->css_file = options.css_file;
  settings->stored_protection_flags = options.stored_protection_flags;
  settings->property_strings = options.property_strings;
  settings->property_list = options.property_list;
  settings->stored_password_data = options.stored_password_data;
}

// PDF: the export options, the page callback and the document index go into the options;
// any other export: the image must pass the checker, and word processor formats get a helper.
ErrorCode PrepareExport(HWND window, CEditorInstance* instance, uint16_t format, const FilterSource& source,
                        DocumentSettings* options, CallResources* held, ExportOptions* pdf_options,
                        QDPAGECALLBACKCONTEXT* page_context, uint8_t* index) {
  // Only a PDF export without a source block draws pages from the window. A PDF export that brings
  // a block takes the ordinary path below and has its image checked.
  if (format == kFilterFormatPdf && source.block == nullptr) {
    (void)BuildExportOptions(kFilterFormatPdf, options, pdf_options);
    // Registered whatever the build returned, since the record may hold blocks even when the
    // capability read failed.
    held->pdf_options = pdf_options;
    page_context->window = window;
    page_context->instance = instance;
    page_context->export_options = pdf_options;
    options->page_callback = reinterpret_cast<void*>(&PageDataCallBack);
    options->page_callback_context = page_context;
    // Without an instance there is nothing to index, so the module runs with a null document
    // index.
    if (instance == nullptr) return kOk;
    ErrorCode error = kOk;
    if (BuildPdfDocumentIndex(instance, index, &error) == nullptr) return error;
    // Registered only after a successful build, so a failed one is not passed to the release
    // function.
    held->index = index;
    options->document_index = index;
    return kOk;
  }
  uint64_t checked = 0;
  uint16_t version = 0;
  const ErrorCode error = CheckNativeData(source.block, &checked, &version);
  if (error != kOk) return error;
  if (ExportGetsHelper(format) && window != nullptr) {
    held->helper = CreateFilterHelperControl(window);
    options->helper_window = held->helper;
  }
  return kOk;
}

// A workbook whose part the caller leaves open: with more than one part the user chooses (in
// the host modes that show dialogs); the options name the chosen part.
void ChoosePart(HWND window, CEditorInstance* instance, HMODULE module, const FilterSource& source,
                DocumentSettings* options, CallResources* held) {
  // Null and empty differ: a null part name leaves the options alone, and only a present but empty
  // string asks for a choice.
  const bool open = options->document_part != nullptr && options->document_part[0] == 0;
  if (!open || instance == nullptr || window == nullptr) return;
  if (instance->host_mode != 0 && instance->host_mode != 1 && instance->host_mode != 4) return;
  auto names_proc = reinterpret_cast<GetDocumentPartNamesProc>(GetProcAddress(module, "GetDocumentPartNames"));
  if (names_proc == nullptr) return;
  held->part_names = names_proc(source.block, reinterpret_cast<ULONG_PTR>(source.file),
                                reinterpret_cast<ULONG_PTR>(source.memory), options->source_size);
  // A list with one name or none needs no question, and the part name stays empty.
  if (CountNameList(held->part_names) <= 1) return;
  const int chosen = ChooseDocumentPart(window, instance, held->part_names);
  // A result of zero or less keeps the part name empty. The list is held until the call ends, so
  // an entry pointing into it stays valid while the module runs.
  if (chosen > 0) options->document_part = GetNameListEntry(held->part_names, chosen);
}

}  // namespace

// With a file as export target the return value is the marker 1, not a handle, and must not be
// freed. Otherwise a non-null result is a global block that passes to the caller. Null can come
// with kOk when the module succeeded but stored no handle, so failure is judged by *error.
HGLOBAL CallFilterModule(HWND window, CEditorInstance* instance, uint16_t format, const WCHAR* module_name,
                         const FilterSource& source, DocumentSettings* settings, bool import, int32_t* size,
                         ErrorCode* error) {
  *error = kOk;
  if (size != nullptr) *size = 0;
  ExportOptions pdf_options{};
  QDPAGECALLBACKCONTEXT page_context{};
  uint8_t index[kPdfDocumentIndexSize] = {};
  // Declared after the PDF options and the index buffer because locals are destroyed in reverse
  // order: the release code still uses both, so they must outlive this object.
  CallResources held;
  DocumentSettings options{};
  PrepareOptions(instance, settings, &options);
  if (instance != nullptr) {
    held.information_context = GetFormattingIC(instance);
    options.information_context = held.information_context;
  }
  // For format 2 only the file name of the caller's module is kept. C:\tools\my.dll becomes my.dll
  // and is then searched for in the usual two folders. Without a name the call ends with
  // kModuleMissing.
  const WCHAR* file = format == 2 ? (module_name != nullptr ? FileNamePart(module_name) : nullptr) : ModuleFileFor(format);
  held.module = LoadFilterModule(file, settings);
  HMODULE module = held.module;
  if (module == nullptr) {
    *error = filter_error::kModuleMissing;
    return nullptr;
  }
  *error = CheckUsable(module);
  if (*error != kOk) return nullptr;
  uintptr_t result = kResultVersion;
  // A negative size means the module reported none. It is then taken from the block, or given as 0
  // for a file export.
  int32_t module_size = -1;
  uint16_t status = 0;
  if (import) {
    // The two faces are filled separately, proportional and fixed pitch, and a face the caller has
    // set is kept.
    FillDefaultFace(window, instance, false, options.default_face);
    FillDefaultFace(window, instance, true, options.default_fixed_face);
    if (ImportGetsHelper(format) && window != nullptr) {
      held.helper = CreateFilterHelperControl(window);
      options.helper_window = held.helper;
    }
    if (instance != nullptr && (instance->host_mode == 1 || instance->host_mode == 3 || instance->host_mode == 4)) {
      options.settings_flags |= 0x10000;
    }
    if (format == kFilterFormatHtmlClipboard) options.settings_flags |= 0x20000;
    // Must come before the entry call, since the choice changes the options the module reads.
    if (format == kFilterFormatWorkbook) ChoosePart(window, instance, module, source, &options, &held);
    if (format == kFilterFormatXml && instance != nullptr && instance->xml_state != nullptr) {
      // The XML module works on the window's DOM document (or the fragment it is to convert).
      const XmlDocumentState* state = instance->xml_state;
      options.document_path = state->file_name;
      options.xml_data_1 = reinterpret_cast<uint64_t>(state->document);
      options.xml_data_2 = reinterpret_cast<uint64_t>(state->fragment);
    }
    auto entry = reinterpret_cast<ImportProc>(GetProcAddress(module, "QD_Import"));
    if (entry == nullptr) {
      *error = filter_error::kEntryMissing;
      return nullptr;
    }
    status = entry(source.block, source.file, source.memory, &result, &options, &module_size);
  } else {
    // Runs before the entry point is looked up, so a refused image is reported ahead of a missing
    // entry.
    const ErrorCode prepared = PrepareExport(window, instance, format, source, &options, &held, &pdf_options,
                                             &page_context, index);
    if (prepared != kOk) {
      *error = prepared;
      return nullptr;
    }
    auto entry = reinterpret_cast<ExportProc>(GetProcAddress(module, "QD_Export"));
    if (entry == nullptr) {
      *error = filter_error::kEntryMissing;
      return nullptr;
    }
    status = entry(source.block, source.file, &result, &options, &module_size);
    if (held.pdf_options != nullptr) {
      // The pages are drawn: their image settings and the pictures' libraries can go.
      FreeExportOptionsBlocks(held.pdf_options);
      // Cleared so that the destructor does not release the same record again.
      held.pdf_options = nullptr;
      ReleaseImageModuleLibraries(instance);
    }
  }
  // The slot holds the version until the module puts a handle there.
  auto* handed = result == kResultVersion ? nullptr : reinterpret_cast<HGLOBAL>(result);
  if (status != 0) {
    // A module can store a handle and still report failure; the block is released here because the
    // caller receives only null.
    if (handed != nullptr) GlobalFree(handed);
    *error = static_cast<ErrorCode>(status | filter_error::kStatusBits);
    return nullptr;
  }
  // The module worked on the private copy, so without this step its results would be lost to the
  // caller.
  if (import && settings != nullptr) CopyBack(options, settings);
  if (!import && source.file != INVALID_HANDLE_VALUE && source.file != nullptr) {
    // The output is already in the file, so a block handed over as well has no receiver.
    if (handed != nullptr) GlobalFree(handed);
    if (size != nullptr) *size = module_size >= 0 ? module_size : 0;
    return reinterpret_cast<HGLOBAL>(1);
  }
  if (handed == nullptr) return nullptr;
  if (import) {
    // An imported image is checked before anyone else sees it, and a refused one is freed here
    // with the checker's error returned.
    uint64_t checked = 0;
    uint16_t version = 0;
    *error = CheckNativeData(handed, &checked, &version);
    if (*error != kOk) {
      GlobalFree(handed);
      return nullptr;
    }
  }
  // The block's own size can be larger than the data, because the system may round an allocation
  // up, so the module's figure is preferred.
  if (size != nullptr) *size = module_size >= 0 ? module_size : static_cast<int32_t>(GlobalSize(handed));
  return handed;
}

// Formats outside this list return kOk with the record untouched. The module is looked for only
// beside the component, not in a second folder.
ErrorCode GetExportFilterCaps(uint16_t format, ExportOptions* record) {
  if (format != 6 && format != 7 && format != 11 && format != kFilterFormatPdf && format != 16) return kOk;
  HMODULE module = nullptr;
  if (LoadSiblingModule(ModuleFileFor(format), 0, 0, nullptr, &module) != kSiblingLoaded) {
    return filter_error::kModuleMissing;
  }
  auto info_proc = reinterpret_cast<FilterInfoProc>(GetProcAddress(module, "GetFilterInfo"));
  if (info_proc == nullptr) {
    FreeLibrary(module);
    return filter_error::kInfoMissing;
  }
  uint8_t info[kFilterInfoSize] = {};
  std::memcpy(info, &kFilterInfoSize, sizeof(kFilterInfoSize));
  (void)info_proc(info);
  // The source offsets do not follow the field order: capability_b comes from 20 and capability_c
  // from 18.
  std::memcpy(&record->capability_a, info + 16, 2);
  std::memcpy(&record->capability_b, info + 20, 2);
  std::memcpy(&record->capability_c, info + 18, 2);
  std::memcpy(&record->capability_d, info + 22, 2);
  std::memcpy(&record->capability_e, info + 24, 2);
  // Balances the load above. During a PDF export CallFilterModule holds its own reference to the
  // module, so it stays loaded.
  FreeLibrary(module);
  return kOk;
}

// Works on a copy of the settings, so the caller's record does not change, not even by an import.
// No module name is passed on, so format 2 ends with kModuleMissing here.
HGLOBAL CallFilterModule(HWND window, CEditorInstance* instance, uint16_t format, HGLOBAL source,
                         const DocumentSettings* settings, bool import, int32_t* size, ErrorCode* error) {
  DocumentSettings copy{};
  if (settings != nullptr) copy = *settings;
  FilterSource from;
  from.block = source;
  return CallFilterModule(window, instance, format, nullptr, from, settings != nullptr ? &copy : nullptr, import, size,
                          error);
}

}  // namespace qd
