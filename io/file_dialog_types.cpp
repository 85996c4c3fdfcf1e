/*
 * Maps between the format bits of a request, the rows a file dialog shows and format numbers. One
 * fixed table drives the list and both index conversions, so a position means something only with
 * the mask that built the list. A request's mask is narrowed first, and the same narrowed value
 * then has to go to the list builder and the index functions. The extension lookup stands apart
 * and has its own small table.
 */
#include "io/file_dialog_types.h"

#include "core/editor_instance.h"

namespace qd {
namespace {

struct TypeEntry {
  uint16_t bit;
  const char16_t* name;
  const char16_t* pattern;
  uint16_t format;
};

constexpr uint16_t kPdfABit = 0x800;
constexpr size_t kAllPatternCharacters = 259;  // 260 with the terminator

// Row order decides the 1-based positions. Two rows share format 14, so only the bit tells PDF/A
// from plain PDF.
constexpr TypeEntry kTypes[] = {
    {0x20, u"QD Wrenfold Format (*.qd)", u"*.qd", 10},
    {0x8, u"Rich Text Format (*.rtf)", u"*.rtf", 7},
    {0x4, u"Hypertext Markup Language (*.htm;*.html)", u"*.htm;*.html", 6},
    {0x400, u"Microsoft Word (*.docx)", u"*.docx", 16},
    {0x40, u"Microsoft Word 97-2003 (*.doc)", u"*.doc", 11},
    {0x80, u"Extensible Markup Language (*.xml)", u"*.xml", 12},
    {0x100, u"Cascading Style Sheet (*.css)", u"*.css", 13},
    {0x200, u"Adobe PDF (*.pdf)", u"*.pdf", 14},
    {kPdfABit, u"Adobe PDF/A (*.pdf)", u"*.pdf", 14},
    {0x1000, u"Microsoft Excel (*.xlsx)", u"*.xlsx", 17},
    {0x1, u"Text (*.txt)", u"*.txt", 4},
    {0x10, u"Unicode Text (*.txt)", u"*.txt", 8},
};

// The table entries of the mask, in order (the all-formats entry is not among them).
std::vector<const TypeEntry*> EntriesOf(uint16_t mask) {
  std::vector<const TypeEntry*> entries;
  for (const TypeEntry& entry : kTypes) {
    if (mask & entry.bit) entries.push_back(&entry);
  }
  return entries;
}

bool SelectionIsEmpty(const CEditorInstance* instance) {
  return instance->caret.block == instance->anchor.block && instance->caret.offset == instance->anchor.offset;
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

// Bits are only ever removed. Saving a selection with mask 0xFFFF and no XML state leaves 0x647F:
// 0x1000, 0x80, 0x100, 0x200, 0x800 and 0x8000 are gone.
void AdjustDialogFormatMask(const CEditorInstance* instance, LoadSaveRequest* request, bool load) {
  uint16_t mask = request->dialog_formats;
  if (load) {
    mask &= static_cast<uint16_t>(~(0x10 | 0x100 | kPdfABit));
  } else {
    mask &= static_cast<uint16_t>(~0x1000);
    if (instance->xml_state == nullptr) mask &= static_cast<uint16_t>(~0x80);
    // The insert flag counts only with a non-empty selection, while QDLS_SELECTION_ALWAYS counts
    // even when caret and anchor coincide.
    const bool selection = ((request->flags & QDLS_INSERT) && !SelectionIsEmpty(instance)) ||
                           (request->flags & QDLS_SELECTION_ALWAYS);
    if (selection) mask &= static_cast<uint16_t>(~(0x80 | 0x100 | 0x200 | kPdfABit));
    mask &= static_cast<uint16_t>(~kMaskAllFormats);
  }
  request->dialog_formats = mask;
}

std::vector<FileType> BuildFileTypeList(uint16_t mask, const std::u16string& all_formats) {
  std::vector<FileType> list;
  std::u16string joined;
  for (const TypeEntry* entry : EntriesOf(mask)) {
    list.push_back(FileType{entry->name, entry->pattern});
    if (!joined.empty()) joined += u';';
    joined += entry->pattern;
  }
  if (mask & kMaskAllFormats) {
    // The patterns of the whole table join to 79 characters, so the limit matters only if the
    // table grows.
    if (joined.size() > kAllPatternCharacters) joined.resize(kAllPatternCharacters);
    list.push_back(FileType{all_formats, joined});
  }
  return list;
}

int FilterIndexFromFormat(uint16_t mask, uint16_t format) {
  const std::vector<const TypeEntry*> entries = EntriesOf(mask);
  int text = 0;
  int unicode = 0;
  int last_before_text = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const int position = static_cast<int>(i) + 1;
    // Format 14 resolves to the plain PDF row; where only PDF/A is offered, the fallbacks below
    // decide.
    if (entries[i]->bit != kPdfABit && entries[i]->format == format) return position;
    if (entries[i]->bit == 0x1) text = position;
    if (entries[i]->bit == 0x10) unicode = position;
    if (entries[i]->bit != 0x1 && entries[i]->bit != 0x10) last_before_text = position;
  }
  // A format without a row falls back to Unicode text, then plain text, then the last other row.
  // With rows for .qd, .rtf, .txt and Unicode text, format 15 gives 4. An empty mask gives 0.
  if (text != 0) return format == 4 || unicode == 0 ? text : unicode;
  return unicode != 0 ? unicode : last_before_text;
}

uint16_t FormatFromFilterIndex(uint16_t mask, int index, bool* pdf_a) {
  *pdf_a = false;
  const std::vector<const TypeEntry*> entries = EntriesOf(mask);
  if (index >= 1 && static_cast<size_t>(index) <= entries.size()) {
    const TypeEntry* entry = entries[static_cast<size_t>(index) - 1];
    *pdf_a = entry->bit == kPdfABit;
    return entry->format;
  }
  if ((mask & kMaskAllFormats) && static_cast<size_t>(index) == entries.size() + 1) return kFormatAllFormats;
  return 0;
}

uint16_t FormatFromExtension(const std::u16string& path) {
  const size_t dot = path.rfind(u'.');
  const size_t separator = path.find_last_of(u"/\\:");
  // A dot before the last separator belongs to a folder name, so the file has no extension.
  if (dot == std::u16string::npos || (separator != std::u16string::npos && dot < separator)) return 0;
  std::u16string extension;
  for (size_t i = dot; i < path.size(); ++i) extension += Lower(path[i]);
  struct Known {
    const char16_t* extension;
    uint16_t format;
  };
  static constexpr Known kKnown[] = {{u".qd", 10},  {u".rtf", 7},   {u".docx", 16}, {u".doc", 11},
                                     {u".xml", 12}, {u".pdf", 14},  {u".xlsx", 17}, {u".txt", 4},
                                     {u".htm", 6},  {u".html", 6}};
  for (const Known& known : kKnown) {
    if (extension == known.extension) return known.format;
  }
  return 0;
}

}  // namespace qd
