// Compiling the readable dialog form: one pass over the lines, a template finished at "end".
#include "dialog_source.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qdrc {
namespace {

// A symbolic name and its bits; ParseStyles compares the whole name, with case.
struct Style {
  const char* name;
  uint32_t value;
};

// One flat table serves all control classes, so equal values under different prefixes are normal:
// BS_CHECKBOX and ES_RIGHT are both 0x2. Names worth 0 are listed so that they are accepted,
// although they add no bits. The button types are numbers rather than flags, so joining two of
// them gives another type: BS_DEFPUSHBUTTON with BS_CHECKBOX makes 3, which is BS_AUTOCHECKBOX.
constexpr Style kStyles[] = {
    {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000}, {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000}, {"WS_CAPTION", 0x00C00000},
    {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", 0x00080000}, {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000},
    {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_NOPARENTNOTIFY", 0x4}, {"WS_EX_CLIENTEDGE", 0x200},
    {"WS_EX_STATICEDGE", 0x20000}, {"WS_EX_CONTROLPARENT", 0x10000},
    {"DS_MODALFRAME", 0x80}, {"DS_SETFONT", 0x40}, {"DS_3DLOOK", 0x4}, {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800},
    {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2}, {"BS_AUTOCHECKBOX", 0x3},
    {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5}, {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7},
    {"BS_AUTORADIOBUTTON", 0x9}, {"BS_OWNERDRAW", 0xB}, {"BS_NOTIFY", 0x4000},
    {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4}, {"ES_PASSWORD", 0x20},
    {"ES_AUTOHSCROLL", 0x80}, {"ES_READONLY", 0x800}, {"ES_NUMBER", 0x2000},
    {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_SIMPLE", 0xB}, {"SS_OWNERDRAW", 0xD},
    {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100}, {"SS_SUNKEN", 0x1000},
    {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_HASSTRINGS", 0x40},
    {"LBS_NOINTEGRALHEIGHT", 0x100},
    {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3}, {"CBS_OWNERDRAWFIXED", 0x10},
    {"CBS_AUTOHSCROLL", 0x40}, {"CBS_SORT", 0x100}, {"CBS_HASSTRINGS", 0x200},
    {"SBS_HORZ", 0x0}, {"SBS_VERT", 0x1},
    {"UDS_WRAP", 0x1}, {"UDS_SETBUDDYINT", 0x2}, {"UDS_ALIGNRIGHT", 0x4}, {"UDS_AUTOBUDDY", 0x10},
    {"UDS_ARROWKEYS", 0x20}, {"UDS_NOTHOUSANDS", 0x80},
};

// DS_SETFONT. The dialog branch writes a point size and face name every time, and Windows reads
// them only when this bit is set; without it those bytes would be taken for the first control.
constexpr uint32_t kSetFont = 0x40;
constexpr uint32_t kChildVisible = 0x50000000;

// The result of one style word. The hidden mark is kept apart from the bits because the control
// branch adds WS_VISIBLE later and must know when to leave it out.
struct Styles {
  uint32_t style = 0;
  uint32_t ex_style = 0;
  bool hidden = false;
};

// Bits are added to what *out holds, so callers pass a fresh Styles. For example
// "WS_POPUP|WS_EX_CLIENTEDGE|0x4" gives style 0x80000004 and extended style 0x200. An unknown name
// or an empty piece between two bars returns false with *out partly filled, and the callers then
// give up the line.
bool ParseStyles(const std::string& text, Styles* out) {
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, '|')) {
    if (part == "HIDDEN") {
      out->hidden = true;
      continue;
    }
    // Numbers need the 0x prefix, apart from a lone 0; "10" is looked up as a name and refused.
    // They go to the normal style, so extended bits can be given by name only.
    if (part.rfind("0x", 0) == 0 || (part.size() == 1 && part[0] == '0')) {
      out->style |= static_cast<uint32_t>(std::strtoul(part.c_str(), nullptr, 16));
      continue;
    }
    bool found = false;
    for (const Style& s : kStyles) {
      if (part != s.name) continue;
      (part.rfind("WS_EX_", 0) == 0 ? out->ex_style : out->style) |= s.value;
      found = true;
      break;
    }
    if (!found) return false;
  }
  return true;
}

// The quoted text at the end of a line, decoded from UTF-8 to UTF-16.
bool QuotedText(const std::string& line, std::u16string* out) {
  // The first and the last quote of the line bound the text, so escaped quotes may stand between
  // them.
  const size_t open = line.find('"');
  const size_t close = line.rfind('"');
  // One single quote gives equal positions and is refused, while "" is accepted as an empty text.
  if (open == std::string::npos || close == open) return false;
  std::string raw;
  for (size_t i = open + 1; i < close; ++i) {
    // A backslash makes the next character literal and has no other meaning, so \n gives the
    // letter n. The bound keeps the closing quote from being swallowed.
    if (line[i] == '\\' && i + 1 < close) ++i;
    raw.push_back(line[i]);
  }
  out->clear();
  for (size_t i = 0; i < raw.size();) {
    const auto c = static_cast<unsigned char>(raw[i]);
    uint32_t cp = c;
    int extra = 0;
    // The lead byte tells how many bytes follow, and its remaining low bits start the code point.
    // Each following byte adds six bits: C3 A9 gives 3 << 6 | 0x29, which is 0xE9.
    if (c >= 0xF0) { cp = c & 0x07; extra = 3; }
    else if (c >= 0xE0) { cp = c & 0x0F; extra = 2; }
    else if (c >= 0xC0) { cp = c & 0x1F; extra = 1; }
    for (int k = 1; k <= extra; ++k) {
      if (i + static_cast<size_t>(k) >= raw.size()) return false;
      cp = (cp << 6) | (static_cast<unsigned char>(raw[i + static_cast<size_t>(k)]) & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    // Code points past 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
    // splits into D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

// Collects a resource byte by byte in little-endian order, whatever the byte order of the machine
// running the tool.
class Writer {
 public:
  void Word(uint32_t w) {
    bytes_.push_back(static_cast<uint8_t>(w & 0xFF));
    bytes_.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
  }
  void Dword(uint32_t d) {
    Word(d & 0xFFFF);
    Word(d >> 16);
  }
  void Text(const std::u16string& text) {
    for (char16_t c : text) Word(c);
    Word(0);
  }
  // Alignment counts from the start of the buffer, so it is right only while each resource has a
  // Writer of its own.
  void Align() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  // Overwrites two bytes written earlier; it never makes the buffer longer.
  void PatchWord(size_t at, uint32_t w) {
    bytes_[at] = static_cast<uint8_t>(w & 0xFF);
    bytes_[at + 1] = static_cast<uint8_t>((w >> 8) & 0xFF);
  }
  size_t size() const { return bytes_.size(); }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// The order of the names is the numbering: Button is 0x80 and ComboBox 0x85. 0 means the class has
// no ordinal, which also happens when the case differs, and the caller then writes the name.
int ClassOrdinal(const std::string& name) {
  const char* names[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
  for (int i = 0; i < 6; ++i) {
    if (name == names[i]) return 0x80 + i;
  }
  return 0;
}

}  // namespace

// Two flags, open and in_bitmap, say which resource the current line belongs to. Finished
// resources are stored at their "end", so after a failure those completed earlier remain in the
// maps.
bool CompileDialogs(const std::string& path, BinaryResources* resources, std::string* error) {
  std::map<uint32_t, std::vector<uint8_t>>* out = &resources->dialogs;
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot open";
    return false;
  }
  std::string line;
  Writer writer;
  uint32_t current = 0;
  size_t count_at = 0;
  uint32_t items = 0;
  bool open = false;
  // The bitmap being read: its rows so far, top row first.
  bool in_bitmap = false;
  long bitmap_id = 0, bitmap_width = 0, bitmap_height = 0;
  std::vector<std::vector<uint32_t>> rows;
  auto fail = [&](int number, const std::string& why) {
    *error = path + ":" + std::to_string(number) + ": " + why;
    return false;
  };
  for (int number = 1; std::getline(in, line); ++number) {
    std::stringstream words(line);
    std::string keyword;
    // Blank lines and comments are skipped before anything else, so they may stand between bitmap
    // rows without counting as rows. They still count in the line numbers of messages.
    if (!(words >> keyword) || keyword[0] == '#') continue;
    // Inside a bitmap the first word is already a colour, so this test comes before the keywords,
    // and the row is read again from the whole line.
    if (in_bitmap && keyword != "end") {
      std::vector<uint32_t> row;
      std::stringstream colours(line);
      std::string colour;
      while (colours >> colour) row.push_back(static_cast<uint32_t>(std::strtoul(colour.c_str(), nullptr, 16)));
      if (static_cast<long>(row.size()) != bitmap_width) return fail(number, "a row of the wrong width");
      rows.push_back(std::move(row));
      continue;
    }
    if (keyword == "bitmap") {
      if (open || in_bitmap) return fail(number, "bitmap inside another resource");
      // The limits keep the byte count within a 32-bit long: 4096 * 4096 * 4 is 67108864. The id
      // has to fit the 16 bits of a resource number.
      if (!(words >> bitmap_id >> bitmap_width >> bitmap_height) || bitmap_id <= 0 || bitmap_id > 0xFFFF ||
          bitmap_width <= 0 || bitmap_height <= 0 || bitmap_width > 4096 || bitmap_height > 4096) {
        return fail(number, "expected: bitmap id width height");
      }
      in_bitmap = true;
      rows.clear();
      continue;
    }
    if (keyword == "end" && in_bitmap) {
      if (static_cast<long>(rows.size()) != bitmap_height) return fail(number, "a bitmap of the wrong height");
      Writer bitmap;
      // The BITMAPINFOHEADER of 40 bytes, with one plane and 32 bits a pixel. The positive height
      // declares bottom-up rows, which is why they are written in reverse below. Four-byte pixels
      // need no row padding, so a 2 by 1 bitmap takes 48 bytes.
      bitmap.Dword(40);
      bitmap.Dword(static_cast<uint32_t>(bitmap_width));
      bitmap.Dword(static_cast<uint32_t>(bitmap_height));
      bitmap.Word(1);
      bitmap.Word(32);
      for (uint32_t v : {0u, static_cast<uint32_t>(bitmap_width * bitmap_height * 4), 0u, 0u, 0u, 0u}) bitmap.Dword(v);
      for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        for (uint32_t rgb : *row) bitmap.Dword(rgb & 0xFFFFFF);  // B, G, R, 0 in memory
      }
      resources->bitmaps[static_cast<uint32_t>(bitmap_id)] = bitmap.Take();
      in_bitmap = false;
      continue;
    }
    if (keyword == "dialog") {
      if (open) return fail(number, "dialog inside a dialog");
      long id, x, y, cx, cy;
      std::string styles_text;
      std::u16string caption;
      Styles styles;
      if (!(words >> id >> x >> y >> cx >> cy >> styles_text) || !ParseStyles(styles_text, &styles) ||
          !QuotedText(line, &caption) || id <= 0 || id > 0xFFFF) {
        return fail(number, "expected: dialog id x y cx cy styles \"caption\"");
      }
      // Checked before the writer is replaced; an id may appear once in the map, including dialogs
      // added by earlier calls.
      if (out->count(static_cast<uint32_t>(id)) != 0) return fail(number, "dialog " + std::to_string(id) + " twice");
      writer = Writer();
      writer.Dword(styles.style | kSetFont);
      writer.Dword(styles.ex_style);
      // The number of controls is known only at "end", so a zero holds its place at offset 8,
      // after the two style values.
      count_at = writer.size();
      writer.Word(0);
      // Coordinates are stored as 16-bit values, so a negative one wraps to its two's complement:
      // -10 becomes 0xFFF6.
      for (long v : {x, y, cx, cy}) writer.Word(static_cast<uint32_t>(v) & 0xFFFF);
      writer.Word(0);  // no menu
      writer.Word(0);  // the dialog class
      writer.Text(caption);
      writer.Word(8);
      writer.Text(u"Segoe UI");
      current = static_cast<uint32_t>(id);
      items = 0;
      open = true;
    } else if (keyword == "control") {
      if (!open) return fail(number, "control outside a dialog");
      long id, x, y, cx, cy;
      std::string class_name, styles_text;
      std::u16string text;
      Styles styles;
      if (!(words >> id >> class_name >> x >> y >> cx >> cy >> styles_text) || !ParseStyles(styles_text, &styles) ||
          !QuotedText(line, &text)) {
        return fail(number, "expected: control id class x y cx cy styles \"text\"");
      }
      // Windows expects each control record on a four-byte boundary, and the texts before it can
      // end on any even offset.
      writer.Align();
      writer.Dword(styles.style | (styles.hidden ? 0x40000000u : kChildVisible));
      writer.Dword(styles.ex_style);
      for (long v : {x, y, cx, cy}) writer.Word(static_cast<uint32_t>(v) & 0xFFFF);
      // Control ids are cut to 16 bits, so -1 can be used for controls without an id of their own
      // and becomes 0xFFFF.
      writer.Word(static_cast<uint32_t>(id) & 0xFFFF);
      if (const int ordinal = ClassOrdinal(class_name); ordinal != 0) {
        // 0xFFFF tells the reader that an ordinal follows instead of a class name.
        writer.Word(0xFFFF);
        writer.Word(static_cast<uint32_t>(ordinal));
      } else {
        writer.Text(std::u16string(class_name.begin(), class_name.end()));
      }
      writer.Text(text);
      writer.Word(0);  // no creation data
      ++items;
    } else if (keyword == "end") {
      if (!open) return fail(number, "end outside a dialog");
      writer.PatchWord(count_at, items);
      (*out)[current] = writer.Take();
      open = false;
    } else {
      return fail(number, "unknown keyword " + keyword);
    }
  }
  if (open) return fail(0, "dialog " + std::to_string(current) + " has no end");
  if (in_bitmap) return fail(0, "bitmap " + std::to_string(bitmap_id) + " has no end");
  return true;
}

}  // namespace qdrc
