#include "io/filter_bridge.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/record_initializers.h"
#include "core/sibling_modules.h"
#include "io/filter_settings.h"
#include "io/native_checker.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

constexpr uint32_t kFilterInfoSize = 56;
constexpr uint16_t kSettingsVersion = 1800;
constexpr uintptr_t kResultVersion = 1800;

using FilterInfoProc = int (*)(void* info);
using ImportProc = uint16_t (*)(HGLOBAL source, HANDLE file, const void* memory, uintptr_t* result,
                                DocumentSettings* options, int32_t* size);
using ExportProc = uint16_t (*)(HGLOBAL image, HANDLE file, uintptr_t* result, DocumentSettings* options,
                                int32_t* size);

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

class ModuleHold {
 public:
  explicit ModuleHold(const WCHAR* file) {
    if (file != nullptr && LoadSiblingModule(file, 0, 0, nullptr, &module_) != kSiblingLoaded) module_ = nullptr;
  }
  ~ModuleHold() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  ModuleHold(const ModuleHold&) = delete;
  ModuleHold& operator=(const ModuleHold&) = delete;
  HMODULE get() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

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
  if (options->language == 0 && instance != nullptr) options->language = instance->language_code;
  if ((options->settings_flags & 0x200) == 0) {
    options->module_value = 0;
    options->module_value_wide = 0;
  }
}

}  // namespace

HGLOBAL CallFilterModule(HWND /*window*/, CEditorInstance* instance, uint16_t format, HGLOBAL source,
                         const DocumentSettings* settings, bool import, int32_t* size, ErrorCode* error) {
  *error = kOk;
  if (size != nullptr) *size = 0;
  ModuleHold module(ModuleFileFor(format));
  if (module.get() == nullptr) {
    *error = filter_error::kModuleMissing;
    return nullptr;
  }
  *error = CheckUsable(module.get());
  if (*error != kOk) return nullptr;
  DocumentSettings options{};
  PrepareOptions(instance, settings, &options);
  uintptr_t result = kResultVersion;
  int32_t module_size = -1;
  uint16_t status = 0;
  if (import) {
    auto entry = reinterpret_cast<ImportProc>(GetProcAddress(module.get(), "QD_Import"));
    if (entry == nullptr) {
      *error = filter_error::kEntryMissing;
      return nullptr;
    }
    status = entry(source, reinterpret_cast<HANDLE>(-1), nullptr, &result, &options, &module_size);
  } else {
    uint64_t checked = 0;
    uint16_t version = 0;
    *error = CheckNativeData(source, &checked, &version);
    if (*error != kOk) return nullptr;
    auto entry = reinterpret_cast<ExportProc>(GetProcAddress(module.get(), "QD_Export"));
    if (entry == nullptr) {
      *error = filter_error::kEntryMissing;
      return nullptr;
    }
    status = entry(source, reinterpret_cast<HANDLE>(-1), &result, &options, &module_size);
  }
  // The slot holds the version until the module puts a handle there.
  auto* handed = result == kResultVersion ? nullptr : reinterpret_cast<HGLOBAL>(result);
  if (status != 0) {
    if (handed != nullptr) GlobalFree(handed);
    *error = static_cast<ErrorCode>(status | filter_error::kStatusBits);
    return nullptr;
  }
  if (handed == nullptr) return nullptr;
  if (import) {
    uint64_t checked = 0;
    uint16_t version = 0;
    *error = CheckNativeData(handed, &checked, &version);
    if (*error != kOk) {
      GlobalFree(handed);
      return nullptr;
    }
  }
  if (size != nullptr) *size = module_size >= 0 ? module_size : static_cast<int32_t>(GlobalSize(handed));
  return handed;
}

}  // namespace qd
