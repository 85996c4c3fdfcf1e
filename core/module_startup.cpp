// Module start-up and shut-down: the entry point, the start-up steps that prepare what all
// editor windows share, and the teardown that takes it down again.
//
// Start-up stops at the first failing step; success shows only in the lock flag, which
// the entry point reads to refuse or accept the load. Teardown tolerates every state that a
// partial start-up can leave, so it runs after a failed start-up as well.
#include "core/module_startup.h"

#include <new>

#include "core/module_state.h"
#include "core/worker_pool.h"
#include "core/process_tables.h"
#include "core/wide_text.h"
#include "core/window_procedure.h"
#include "format/char_format_ops.h"
#include "layout/formatting_device_messages.h"
#include "objects/object_list.h"
#include "qdsvggen.h"
#include "qdwin/windows.h"
#include "render/header_footer_registry.h"
#include "store/font_table.h"
#include "store/paragraph_format_pool.h"
#include "store/section_format_table.h"

namespace qd {
namespace {

constexpr int kMinimumSvgVersion = 200;
constexpr const WCHAR* kClipboardFormatNames[4] = {u"QD32 Format", u"Rich Text Format", u"HTML Format",
                                                   u"QD Object Format"};

void ReadLocale() {
  ModuleState& state = GetModuleState();
  LCID locale = GetThreadLocale();
  WCHAR buffer[6] = {};
  if (GetLocaleInfoW(locale, LOCALE_SDECIMAL, buffer, 4) != 0) state.decimal_separator = buffer[0];
  if (GetLocaleInfoW(locale, LOCALE_STHOUSAND, buffer, 4) != 0) state.thousands_separator = buffer[0];
  if (GetLocaleInfoW(locale, LOCALE_ICOUNTRY, buffer, 6) != 0) {
    int country = ParseDecimalText(buffer);
    state.country_code = static_cast<uint16_t>(country >= 65535 ? 65535 : country);
  }
}

void ReadCodePage() {
  CPINFO info = {};
  GetModuleState().single_byte_code_page = GetCPInfo(GetACP(), &info) && info.MaxCharSize == 1 ? 1 : 0;
}

bool RegisterClipboardFormats() {
  ModuleState& state = GetModuleState();
  for (int i = 0; i < 4; ++i) {
    state.clipboard_formats[i] = RegisterClipboardFormatW(kClipboardFormatNames[i]);
    if (state.clipboard_formats[i] == 0) return false;
  }
  return true;
}

bool CreateProcessTables() {
  ProcessTables& tables = GetProcessTables();
  tables.fonts = new (std::nothrow) CFontTable();
  if (!tables.fonts) return false;
  tables.section_formats = new (std::nothrow) CSectionFormatTable();
  if (!tables.section_formats) return false;
  tables.header_footers = new (std::nothrow) HeaderFooterRegistry();
  if (!tables.header_footers) return false;
  tables.objects = new (std::nothrow) ObjectList();
  return tables.objects != nullptr;
}

void FreeModuleHandle(HMODULE& module) {
  if (module) FreeLibrary(module);
  module = nullptr;
}

void FreeGlobalBlock(HGLOBAL& block) {
  if (block) GlobalFree(block);
  block = nullptr;
}

}  // namespace

ATOM RegisterControlClass(HINSTANCE instance) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(WNDCLASSEXW);
  window_class.style = CS_GLOBALCLASS | CS_DBLCLKS;
  window_class.lpfnWndProc = QD_WndProc;
  window_class.cbClsExtra = 0;
  window_class.cbWndExtra = kWindowExtraBytes;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  window_class.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  window_class.hbrBackground = nullptr;
  window_class.lpszMenuName = nullptr;
  window_class.lpszClassName = kControlClassName;
  window_class.hIconSm = nullptr;
  return RegisterClassExW(&window_class);
}

void InitModule() {
  ReadLocale();
  GetModuleState().measurement_system = GetProfileIntW(u"Intl", u"iMeasure", 0) != 0 ? 2 : 1;
  ReadCodePage();
  if (!RegisterClipboardFormats()) return;
  // A failed registration does not refuse the load: window creation fails later instead.
  RegisterControlClass(GetModuleState().instance);
  if (!CreateProcessTables()) return;
  // A device change re-checks the document's fonts through the character-format code.
  SetDocumentFontValidator(ValidateDocumentFonts);
  if (SVG_GetVersion() < kMinimumSvgVersion) return;
  ModuleState& state = GetModuleState();
  InitializeCriticalSection(&state.lock);
  state.lock_initialised = 1;
}

void ShutdownModule() {
  StopWorkerPool();
  ProcessTables& tables = GetProcessTables();
  delete tables.section_formats;
  tables.section_formats = nullptr;
  delete tables.header_footers;
  tables.header_footers = nullptr;
  delete tables.objects;
  tables.objects = nullptr;
  delete tables.fonts;
  tables.fonts = nullptr;
  // The paragraph-format pool grows on first use; a module unloaded and loaded again must
  // not find the old entries.
  FreeParagraphFormatPool();

  ModuleState& state = GetModuleState();
  FreeModuleHandle(state.image_control_module);
  FreeModuleHandle(state.watcher_module);
  FreeModuleHandle(state.ole_object_module);
  FreeGlobalBlock(state.clipboard_native_image);
  FreeGlobalBlock(state.clipboard_object_image);
  FreeGlobalBlock(state.rendering_image);
  if (state.lock_initialised) {
    DeleteCriticalSection(&state.lock);
    state.lock_initialised = 0;
  }
  UnregisterClassW(kControlClassName, state.instance);
}

}  // namespace qd

QD_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  qd::ModuleState& state = qd::GetModuleState();
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // A module loaded again in the same process starts from the built-in values.
      state = qd::ModuleState{};
      state.instance = instance;
      qd::InitModule();
      if (state.lock_initialised) return TRUE;
      qd::ShutdownModule();
      state.instance = nullptr;
      return FALSE;
    case DLL_PROCESS_DETACH:
      qd::ShutdownModule();
      if (state.default_formatting_device >= 3) {
        GlobalDeleteAtom(state.default_formatting_device);
        state.default_formatting_device = 2;
      }
      state.instance = nullptr;
      return TRUE;
    default:
      return TRUE;
  }
}
