// The file types of the document file dialogs: which types a request's mask offers, in
// which order, and how a chosen type or a file's extension names a format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qd34.h"

namespace qd {

struct CEditorInstance;

inline constexpr uint16_t kMaskAllFormats = 0x8000;
inline constexpr uint16_t kFormatAllFormats = 1;
inline constexpr uint32_t kSettingsPdfA = 0x200000;

struct FileType {
  std::u16string name;
  std::u16string pattern;
};

// The request's mask narrowed to what the operation can produce.
void AdjustDialogFormatMask(const CEditorInstance* instance, LoadSaveRequest* request, bool load);
// The types of the mask in their fixed order; the all-formats entry (named all_formats) last.
std::vector<FileType> BuildFileTypeList(uint16_t mask, const std::u16string& all_formats);
// 1-based position of the format's type (see the fallbacks for formats without a type).
int FilterIndexFromFormat(uint16_t mask, uint16_t format);
// The format of the type at the 1-based position: 1 for all formats, 0 for none. *pdf_a is
// set for the PDF/A type.
uint16_t FormatFromFilterIndex(uint16_t mask, int index, bool* pdf_a);
// The format a file's extension names, without regard to case; 0 for any other.
uint16_t FormatFromExtension(const std::u16string& path);

}  // namespace qd
