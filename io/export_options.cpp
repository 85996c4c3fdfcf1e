/*
 * Turns a document's settings into the record that says where embedded images go.
 * BuildExportOptions derives the folder and prefix texts, copies each into a movable global block
 * and stores the handle as an integer, then lets the filter bridge add the capability words.
 * FreeExportOptionsBlocks is the matching release, due once the record is no longer in use.
 */
#include "io/export_options.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "io/filter_bridge.h"
#include "io/filter_settings.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

constexpr size_t kPrefixBlockBytes = 520;
constexpr size_t kPrefixCharacters = 259;
constexpr uint32_t kExportedSettingsFlags = 0x1840000;

std::u16string Text(const WCHAR* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

// Cut at the last '.' of the file-name part only.
std::u16string WithoutExtension(const std::u16string& path, size_t name_start) {
  // A dot in a folder name does not count: in C:\v1.2\report the dot is at 5 and the name starts
  // at 8, so the path comes back whole.
  const size_t dot = path.rfind(u'.');
  return dot != std::u16string::npos && dot >= name_start ? path.substr(0, dot) : path;
}

size_t NameStart(const std::u16string& path) {
  const size_t separator = path.find_last_of(u"/:\\");
  return separator == std::u16string::npos ? 0 : separator + 1;
}

uint64_t TextBlock(const std::u16string& text, size_t bytes) {
  const size_t size = bytes != 0 ? bytes : (text.size() + 1) * sizeof(char16_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (block == nullptr) return 0;
  auto* at = static_cast<char16_t*>(GlobalLock(block));
  // One unit is held back for the terminator, which the zero-filled block already supplies.
  const size_t characters = std::min(text.size(), size / sizeof(char16_t) - 1);
  std::memcpy(at, text.data(), characters * sizeof(char16_t));
  GlobalUnlock(block);
  return reinterpret_cast<uint64_t>(block);
}

}  // namespace

ErrorCode BuildExportOptions(uint16_t format, const DocumentSettings* settings, ExportOptions* record) {
  std::memset(record, 0, sizeof(*record));
  if (settings != nullptr) {
    const std::u16string folder = Text(settings->image_folder);
    const std::u16string path = Text(settings->document_path);
    const size_t name_start = NameStart(path);
    if (!folder.empty()) {
      record->image_folder = TextBlock(folder, 0);
    } else if (!path.empty()) {
      record->image_folder = TextBlock(WithoutExtension(path, name_start) + u"_Images", 0);
    }
    if (!path.empty()) {
      // C:\docs\report.qd gives the prefix report_ here, and the folder C:\docs\report_Images
      // above when the settings name none.
      std::u16string prefix = WithoutExtension(path, name_start).substr(name_start) + u"_";
      if (prefix.size() > kPrefixCharacters) prefix.resize(kPrefixCharacters);
      record->image_prefix = TextBlock(prefix, kPrefixBlockBytes);
    }
    record->image_setting_1 = settings->image_setting_1;
    record->image_setting_2 = settings->image_setting_2;
    record->image_setting_3 = settings->image_setting_3;
    record->settings_flags = settings->settings_flags & kExportedSettingsFlags;
  }
  return GetExportFilterCaps(format, record);
}

void FreeExportOptionsBlocks(ExportOptions* record) {
  if (record->image_folder != 0) GlobalFree(reinterpret_cast<HGLOBAL>(record->image_folder));
  if (record->image_prefix != 0) GlobalFree(reinterpret_cast<HGLOBAL>(record->image_prefix));
  // Zeroed handles leave a second call nothing to free.
  record->image_folder = 0;
  record->image_prefix = 0;
}

}  // namespace qd
