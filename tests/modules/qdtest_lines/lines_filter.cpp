// A test filter for a line-per-paragraph format: each line of UTF-8 text is one paragraph.
// It converts through an editor window (the filter helper it is handed, or its own), and a
// PDF export fetches its pages through the page callback. Variants of this one source
// (compile definitions) lack an entry, report unusable or a status, or hand back an image
// that is not one.
#include <cstring>
#include <string>

#include "lines_seen.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace {

// One record serves the whole module. A call overwrites only the fields on its own path, so page
// and index values from an earlier export remain after an import. calls and part_names_asked add
// up and are not reset.
LinesFilterSeen seen{};

#ifndef LINES_STATUS
// A build may set another value. If it is not 0, both QD_Import and QD_Export return it right
// after Record, before they touch the source, the result or the size.
#define LINES_STATUS 0
#endif
// Returned when no editor window can be had or when the editor gives no image.
constexpr uint16_t kNoTextStatus = 7;
// Used by QD_Import alone, so a build with LINES_NO_IMPORT leaves it unused; the attribute keeps
// that from raising a warning.
[[maybe_unused]] constexpr uint16_t kPageWidth = 12240;

// Goes through memcpy because the record's fields are not aligned: the page callback, for one, is
// a pointer at offset 290.
template <typename T>
T At(const void* record, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof(value));
  return value;
}

// Both entry points call this first, so a call that ends in LINES_STATUS is still counted and its
// options can still be read back.
void Record(const void* options) {
  ++seen.calls;
  seen.version = At<uint16_t>(options, 0);
  seen.settings_flags = At<uint32_t>(options, 194);
  seen.module_value = At<int32_t>(options, 198);
  seen.module_value_wide = At<uint64_t>(options, 202);
  // Each face name is 32 UTF-16 units, or 64 bytes, so the second starts directly after the first
  // at 66 + 64 = 130.
  std::memcpy(seen.default_face, static_cast<const uint8_t*>(options) + 66, sizeof(seen.default_face));
  std::memcpy(seen.default_fixed_face, static_cast<const uint8_t*>(options) + 130, sizeof(seen.default_fixed_face));
  const auto* part = At<const char16_t*>(options, 374);
  // Kept apart from the text because a null part and an empty one both leave document_part empty.
  seen.document_part_null = part == nullptr;
  size_t n = 0;
  // Stops at 31 characters so that the closing zero fits into the 32-unit field.
  for (; part != nullptr && part[n] != 0 && n + 1 < 32; ++n) seen.document_part[n] = part[n];
  seen.document_part[n] = 0;
  auto helper = At<HWND>(options, 260);
  // Marks a call without a helper. helper_rect is not cleared then and keeps the values of an
  // earlier call.
  seen.helper_id = 0;
  if (helper != nullptr) {
    seen.helper_id = static_cast<uint32_t>(GetDlgCtrlID(helper));
    RECT rect{};
    GetWindowRect(helper, &rect);
    // Converts from screen coordinates to the parent's client area, treating the rectangle as its
    // two corner points.
    MapWindowPoints(nullptr, GetParent(helper), reinterpret_cast<POINT*>(&rect), 2);
    seen.helper_rect[0] = rect.left;
    seen.helper_rect[1] = rect.top;
    seen.helper_rect[2] = rect.right;
    seen.helper_rect[3] = rect.bottom;
  }
}

// The helper, or a window of the editor class of our own (destroyed by the caller).
HWND EditorFor(const void* options, bool* own) {
  // Whoever calls this must destroy the window when own comes back true, and must leave it alone
  // otherwise, since the helper belongs to the filter's caller.
  auto helper = At<HWND>(options, 260);
  *own = helper == nullptr;
  if (helper != nullptr) return helper;
  return CreateWindowExW(0, u"QD34", u"", WS_CHILD, -200, -32000, 100, 31900, GetDesktopWindow(), nullptr, nullptr,
                         nullptr);
}

// Notes which sources were handed over, then reads just one: the block first, then memory, then
// the file. An absent file is INVALID_HANDLE_VALUE here, not null.
[[maybe_unused]] std::string ReadSource(HGLOBAL block, HANDLE file, const void* memory) {
  std::string bytes;
  seen.had_block = block != nullptr;
  seen.had_file = file != INVALID_HANDLE_VALUE;
  seen.had_memory = memory != nullptr;
  if (block != nullptr) {
    const auto* at = static_cast<const char*>(GlobalLock(block));
    // The block is taken at its full size, so zero bytes in it are kept, whereas memory text ends
    // at its first zero.
    bytes.assign(at, GlobalSize(block));
    GlobalUnlock(block);
  } else if (memory != nullptr) {
    bytes = static_cast<const char*>(memory);
  } else if (file != INVALID_HANDLE_VALUE) {
    char buffer[512];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
  }
  return bytes;
}

// ASCII is all the tests use; other bytes pass as they are.
[[maybe_unused]] std::u16string Paragraphs(const std::string& lines) {
  // Dropping every carriage return makes both line endings give one break. Trailing breaks are
  // removed so that a final newline adds no empty paragraph: "a\r\nb\n" becomes "a\nb".
  std::u16string text;
  for (char c : lines) {
    if (c == '\r') continue;
    text.push_back(c == '\n' ? u'\n' : static_cast<char16_t>(static_cast<unsigned char>(c)));
  }
  while (!text.empty() && text.back() == u'\n') text.pop_back();
  return text;
}

// Turns editor text back into lines, ending the last one too: "a\r\nb" becomes "a\nb\n". Empty
// text stays empty, without a lone newline.
std::string Lines(const std::u16string& text) {
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      // Steps over the second half of a CR LF pair, which would otherwise count as another line.
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.push_back('\n');
    } else {
      lines.push_back(static_cast<char>(text[i]));
    }
  }
  if (!text.empty()) lines.push_back('\n');
  return lines;
}

// Allocates one byte more for a closing zero, which the size reported by Finish does not count.
// The block passes to the caller.
HGLOBAL Block(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  if (block == nullptr) return nullptr;
  auto* at = static_cast<char*>(GlobalLock(block));
  std::memcpy(at, bytes.c_str(), bytes.size() + 1);
  GlobalUnlock(block);
  return block;
}

// Copies at most capacity - 1 characters and always ends the target with a zero. A zero handle
// gives an empty string, and so does a block that cannot be locked.
void CopyText(char16_t* to, size_t capacity, uint64_t block) {
  to[0] = 0;
  if (block == 0) return;
  auto handle = reinterpret_cast<HGLOBAL>(block);
  const auto* at = static_cast<const char16_t*>(GlobalLock(handle));
  size_t i = 0;
  for (; at != nullptr && i + 1 < capacity && at[i] != 0; ++i) to[i] = at[i];
  to[i] = 0;
  GlobalUnlock(handle);
}

using PageProc = HGLOBAL (*)(int page, void* context);

// Entries of an index array, read through the block's lock.
template <typename Read>
void ReadArray(const uint8_t* index, size_t field, Read read) {
  // The index stores the handle as a 64-bit value. If it is null or cannot be locked, read does
  // not run and the fields it would fill keep their earlier values.
  auto handle = reinterpret_cast<HGLOBAL>(At<uint64_t>(index, field));
  if (handle == nullptr) return;
  if (const auto* at = static_cast<const uint8_t*>(GlobalLock(handle))) {
    read(at);
    GlobalUnlock(handle);
  }
}

// Tables, cells and objects each have a count followed by the handle of their array: 24 and 28, 36
// and 40, 48 and 52. Of the arrays, just the first table, up to eight cells and the first object
// are recorded.
void ReadIndex(const uint8_t* index) {
  seen.index_tables = At<uint32_t>(index, 24);
  seen.index_cells = At<uint32_t>(index, 36);
  seen.index_objects = At<uint32_t>(index, 48);
  seen.index_language = At<uint16_t>(index, 60);
  ReadArray(index, 28, [](const uint8_t* at) {
    seen.table_handle = At<uint32_t>(at, 0);
    seen.table_rows = At<uint32_t>(at, 4);
    seen.table_columns = At<uint32_t>(at, 8);
  });
  // The cell arrays in the record have eight entries. index_cells still holds the full count.
  const uint32_t cells = seen.index_cells < 8 ? seen.index_cells : 8;
  ReadArray(index, 40, [cells](const uint8_t* at) {
    for (uint32_t i = 0; i < cells; ++i) {
      // Cell records are 18 bytes apart, so the third one's first position is read at 2 * 18 + 4 =
      // 40.
      seen.cell_table[i] = At<uint32_t>(at, i * 18);
      seen.cell_first[i] = At<int32_t>(at, i * 18 + 4);
      seen.cell_last[i] = At<int32_t>(at, i * 18 + 8);
      seen.cell_flags[i] = At<uint16_t>(at, i * 18 + 12);
    }
  });
  ReadArray(index, 52, [](const uint8_t* at) {
    seen.object_id = At<int32_t>(at, 0);
    seen.object_control = At<int32_t>(at, 4);
    seen.object_paragraph = At<int32_t>(at, 8);
    // The object's text is a block of its own, named by a handle at offset 14 of the object
    // record.
    CopyText(seen.object_text, 32, At<uint64_t>(at, 14));
  });
}

// Asks the callback for pages from 1 upwards until it returns null, and writes one line per page,
// so three pages give "page\npage\npage\n". The context must not be null, because the export
// options are read through it.
std::string ExportPages(void* options) {
  auto callback = At<PageProc>(options, 290);
  auto* context = At<void*>(options, 298);
  const auto* index = At<const uint8_t*>(options, 446);
  // Without an index only the section count is set to 0; the other index fields are not touched.
  seen.index_sections = index != nullptr ? At<uint32_t>(index, 0) : 0;
  if (index != nullptr) ReadIndex(index);
  const auto* export_options = At<const uint8_t*>(context, 16);
  const size_t word_offsets[5] = {0, 2, 4, 6, 34};
  for (int i = 0; i < 5; ++i) seen.export_words[i] = At<uint16_t>(export_options, word_offsets[i]);
  CopyText(seen.image_folder, 128, At<uint64_t>(export_options, 8));
  CopyText(seen.image_prefix, 128, At<uint64_t>(export_options, 16));
  std::string out;
  seen.pages = 0;
  seen.svg_pages = 0;
  // The upper bound ends the loop after page 999 even if the callback never returns null.
  for (int page = 1; page < 1000; ++page) {
    HGLOBAL svg = callback(page, context);
    if (svg == nullptr) break;
    ++seen.pages;
    const auto* at = static_cast<const char*>(GlobalLock(svg));
    // Copies the page, because its block is unlocked and freed before the next one is requested.
    const std::string data = at != nullptr ? std::string(at, GlobalSize(svg)) : std::string();
    // 8-bit or UTF-16 text alike.
    if (data.find("<svg") != std::string::npos || data.find(std::string("<\0s\0v\0g", 7)) != std::string::npos) {
      ++seen.svg_pages;
    }
    GlobalUnlock(svg);
    GlobalFree(svg);
    out += "page\n";
  }
  seen.beyond_last = 1;
  return out;
}

// With a file the bytes are written there and null is returned, so the result becomes 0; otherwise
// they come back in a block. The size is set in both cases.
HGLOBAL Finish(const std::string& bytes, HANDLE file, int32_t* size) {
  *size = static_cast<int32_t>(bytes.size());
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return nullptr;
  }
  return Block(bytes);
}

}  // namespace

// Points at the live record, so a later call into the filter changes what the reader sees.
QD_EXPORT const LinesFilterSeen* LinesFilterLastSeen() { return &seen; }

#ifndef LINES_NO_INFO
// A LINES_UNUSABLE build leaves the word at offset 12 as the caller set it and still returns 1. A
// LINES_NO_INFO build does not export this function at all.
QD_EXPORT int GetFilterInfo(void* info) {
#ifndef LINES_UNUSABLE
  const uint32_t usable = 1;
  std::memcpy(static_cast<uint8_t*>(info) + 12, &usable, sizeof(usable));
#endif
  // Each capability word holds its own offset, so a test sees where it went.
  for (uint16_t offset = 16; offset <= 24; offset += 2) std::memcpy(static_cast<uint8_t*>(info) + offset, &offset, 2);
  return 1;
}
#endif

#ifndef LINES_NO_IMPORT
QD_EXPORT uint16_t QD_Import(HGLOBAL source, HANDLE file, const void* memory, uintptr_t* result, void* options,
                             int32_t* size) {
  Record(options);
  if (LINES_STATUS != 0) return LINES_STATUS;
  std::string lines = ReadSource(source, file, memory);
  // A first line "#password <text>" protects the document with that password, stored in plain
  // form, when the caller asks for the stored protection data.
  const std::string kPasswordLine = "#password ";
  if (lines.compare(0, kPasswordLine.size(), kPasswordLine) == 0) {
    const size_t end = lines.find('\n');
    // For "#password abc\nText" the prefix is 10 characters and end is 13, so this takes 3
    // characters, "abc", and the erase below leaves "Text". Without a newline the count is huge
    // and substr stops at the end of the text.
    const std::string password = lines.substr(kPasswordLine.size(), end - kPasswordLine.size());
    // The line goes even if the caller did not ask for the protection data, so the password does
    // not become a paragraph.
    lines.erase(0, end == std::string::npos ? lines.size() : end + 1);
    if (At<uint32_t>(options, 194) & 0x10000000) {
      // Two bytes per character plus a closing zero that GMEM_ZEROINIT supplies: "abc" takes 8
      // bytes.
      HGLOBAL stored = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (password.size() + 1) * 2);
      auto* at = static_cast<char16_t*>(GlobalLock(stored));
      for (size_t i = 0; i < password.size(); ++i) at[i] = static_cast<char16_t>(password[i]);
      GlobalUnlock(stored);
      // The handle itself is stored in the options and is not freed here.
      std::memcpy(static_cast<uint8_t*>(options) + 366, &stored, sizeof(stored));
      const uint32_t plain = 0;
      std::memcpy(static_cast<uint8_t*>(options) + 268, &plain, sizeof(plain));
    }
  }
#ifdef LINES_BAD_IMAGE
  *result = reinterpret_cast<uintptr_t>(Block("not an image"));
  *size = 12;
  return 0;
#endif
  bool own = false;
  HWND editor = EditorFor(options, &own);
  if (editor == nullptr) return kNoTextStatus;
  const std::u16string text = Paragraphs(lines);
  SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  auto image = reinterpret_cast<HGLOBAL>(SendMessageW(editor, QDM_SAVENATIVE, 0, 0));
  // Comes before the image is checked, so the window is gone on the failure path as well.
  if (own) DestroyWindow(editor);
  if (image == nullptr) return kNoTextStatus;
  *result = reinterpret_cast<uintptr_t>(image);
  *size = static_cast<int32_t>(lines.size());
  // The page comes back to the caller's settings.
  const int32_t width = kPageWidth;
  std::memcpy(static_cast<uint8_t*>(options) + 20, &width, sizeof(width));
  const uint16_t margin = 720;
  // Writes four 16-bit margins at offsets 28, 30, 32 and 34.
  for (size_t i = 0; i < 4; ++i) std::memcpy(static_cast<uint8_t*>(options) + 28 + 2 * i, &margin, sizeof(margin));
  return 0;
}
#endif

QD_EXPORT uint16_t QD_Export(HGLOBAL image, HANDLE file, uintptr_t* result, void* options, int32_t* size) {
  Record(options);
  if (LINES_STATUS != 0) return LINES_STATUS;
  // A page callback in the options selects the page route, which needs neither the image nor an
  // editor window.
  if (At<void*>(options, 290) != nullptr) {
    *result = reinterpret_cast<uintptr_t>(Finish(ExportPages(options), file, size));
    return 0;
  }
  bool own = false;
  HWND editor = EditorFor(options, &own);
  if (editor == nullptr) return kNoTextStatus;
  // The editor is given a pointer rather than a handle, so the block stays locked until
  // SendMessageW returns.
  void* data = GlobalLock(image);
  SendMessageW(editor, QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(data));
  GlobalUnlock(image);
  const auto length = static_cast<size_t>(SendMessageW(editor, WM_GETTEXTLENGTH, 0, 0));
  // WM_GETTEXTLENGTH leaves out the closing zero, which WM_GETTEXT needs room for. The length may
  // also be more than is copied, so the string is cut to the count actually returned.
  std::u16string text(length + 1, u'\0');
  const auto copied = static_cast<size_t>(SendMessageW(editor, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(copied);
  if (own) DestroyWindow(editor);
  HGLOBAL block = Finish(Lines(text), file, size);
  *result = reinterpret_cast<uintptr_t>(block);
  return 0;
}

#ifdef LINES_WORKBOOK
// Three parts, in a fixed block the caller frees.
QD_EXPORT const char16_t* GetDocumentPartNames(void*, uintptr_t, uintptr_t, uintptr_t) {
  ++seen.part_names_asked;
  // The literal's own closing zero follows the one after Sheet3 and forms the empty name that ends
  // the list; sizeof includes it.
  static const char16_t kNames[] = u"Sheet1\0Sheet2\0Sheet3\0";
  auto* block = static_cast<char16_t*>(GlobalAlloc(GMEM_FIXED, sizeof(kNames)));
  if (block != nullptr) std::memcpy(block, kNames, sizeof(kNames));
  return block;
}
#endif
