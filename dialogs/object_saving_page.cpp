// The saving options page of an image: embed the image data, embed a reference to the source
// file, or export the image to a file and embed a reference to it; the export format, the
// file name, the resolution and the JPEG quality. The export list is the image control's, the
// reference list the image module's; both are pairs of description and file pattern.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/dialog_units.h"
#include "dialogs/object_pages.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 2300;
const int kHostTextIds[] = {240, kSavingEmbed, kSavingReference, kSavingExport, 241, 81, 82, 242, 83, 84, 85, 86};
constexpr int kResolutionUpDown = 42, kQualityUpDown = 43;
// Counts the terminating zero, so a name has at most 259 characters. CopyName fills up to this
// many characters of the record's file_name, which may not be smaller.
constexpr int kNameCapacity = 260;
// The place of jpg in kFormatExtensions, counted from 1; reordering that table means changing this
// number too.
constexpr int kJpegFormat = 4;
// The format numbers 1 to 8 by the extension their patterns contain.
const char16_t* const kFormatExtensions[8] = {u"bmp", u"wmf", u"png", u"jpg", u"emf", u"tif", u"gif", u"svg"};

struct Format {
  std::u16string description;
  std::u16string pattern;
};

// Reads zero-terminated strings in pairs until an empty description: "PNG", "*.png", "" gives one
// entry. A null or unlockable handle gives an empty list.
std::vector<Format> FormatsOf(HGLOBAL list) {
  std::vector<Format> formats;
  if (list == nullptr) return formats;
  const auto* text = static_cast<const WCHAR*>(GlobalLock(list));
  if (text == nullptr) return formats;
  // GlobalSize can exceed the size asked for, so this is only the outer limit of the walk; the
  // empty description is the real end.
  const size_t length = GlobalSize(list) / sizeof(WCHAR);
  size_t at = 0;
  auto next = [&](std::u16string* out) {
    size_t end = at;
    while (end < length && text[end] != 0) ++end;
    if (end >= length) return false;  // no terminator inside the block
    *out = std::u16string(text + at, end - at);
    at = end + 1;
    return true;
  };
  for (;;) {
    Format f;
    // A description whose pattern is missing or unterminated is dropped, so the list holds
    // complete pairs only.
    if (!next(&f.description) || f.description.empty() || !next(&f.pattern)) break;
    formats.push_back(std::move(f));
  }
  GlobalUnlock(list);
  return formats;
}

// Folds only A to Z, so the extension passed in must already be lower case.
bool Contains(const std::u16string& pattern, const char16_t* extension) {
  std::u16string lower = pattern;
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower.find(extension) != std::u16string::npos;
}

// The number follows the extension and not the place in the list: "*.JPG;*.JPEG" is 4 wherever it
// stands. An index outside the list gives 0.
int FormatNumberAt(const std::vector<Format>& formats, int index) {
  if (index < 0 || index >= static_cast<int>(formats.size())) return 0;
  for (int n = 0; n < 8; ++n) {
    if (Contains(formats[static_cast<size_t>(index)].pattern, kFormatExtensions[n])) return n + 1;
  }
  // A pattern with none of the eight extensions is numbered by its place in the list.
  return index + 1;
}

// The 0-based index of the format number's entry; -1 for none.
int IndexOfFormat(const std::vector<Format>& formats, int number) {
  // Numbers above 8 have no extension and are taken as places, the reverse of the last step of
  // FormatNumberAt: 10 is index 9 if the list has ten entries.
  if (number < 1 || number > 8) return number >= 1 && number <= static_cast<int>(formats.size()) ? number - 1 : -1;
  for (size_t i = 0; i < formats.size(); ++i) {
    if (Contains(formats[i].pattern, kFormatExtensions[number - 1])) return static_cast<int>(i);
  }
  return -1;
}

// The entry's extension: its pattern without the first character, up to a second pattern.
std::u16string ExtensionOf(const Format& f) {
  if (f.pattern.empty()) return {};
  // "*.tif;*.tiff" becomes ".tif;*.tiff" here and ".tif" after the cut at the semicolon. The dot
  // stays, as WithExtension adds none.
  std::u16string extension = f.pattern.substr(1);
  if (const size_t end = extension.find(u';'); end != std::u16string::npos) extension.resize(end);
  return extension;
}

// The colon counts as a separator too, so "C:photo.png" has its file part at 2.
size_t FilePartStart(const std::u16string& name) {
  const size_t last = name.find_last_of(u"/:\\");
  return last == std::u16string::npos ? 0 : last + 1;
}

std::u16string WithExtension(const std::u16string& name, const std::u16string& extension) {
  const size_t file = FilePartStart(name);
  const size_t dot = name.find_last_of(u'.');
  // Only a dot within the file part starts an extension. "photo.bmp" loses ".bmp", while
  // "my.dir\photo" keeps its whole text and just gains the new extension.
  const std::u16string stem = dot != std::u16string::npos && dot >= file ? name.substr(0, dot) : name;
  return stem + extension;
}

// Cuts a longer name to 259 characters and always terminates it; the target needs room for
// kNameCapacity.
void CopyName(WCHAR* to, const std::u16string& from) {
  const size_t n = std::min<size_t>(from.size(), kNameCapacity - 1);
  std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n), to);
  to[n] = 0;
}

// The result is the record's saving_style: 0 embed, 1 reference, 2 export. With neither of the
// last two buttons checked it is 0.
int ChosenStyle(HWND page) {
  if (IsChecked(page, kSavingReference)) return 1;
  if (IsChecked(page, kSavingExport)) return 2;
  return 0;
}

// Parses the global block afresh on each call. An index from the format box fits only the list of
// the style the box was filled for.
std::vector<Format> ListOf(const ObjectPage& p, int style) {
  return FormatsOf(style == 1 ? p.record().module_formats : p.record().export_formats);
}

// Works from the checked button and the selected format, so both must be set before the call. With
// the reference style the format, resolution and quality are all disabled, and the reference
// button itself needs an image path.
void Enable(HWND page, const ObjectPage& p) {
  const int style = ChosenStyle(page);
  const int chosen = ObjectComboSelection(page, kSavingFormat);
  EnableDialogItem(page, kSavingName, style == 2);
  EnableDialogItem(page, kSavingFormat, style != 1);
  const bool resolution = style != 1 && chosen != 1 && chosen != 4;
  EnableDialogItem(page, kSavingResolution, resolution);
  EnableDialogItem(page, kResolutionUpDown, resolution);
  const bool quality = style != 1 && chosen == 3;
  EnableDialogItem(page, kSavingQuality, quality);
  EnableDialogItem(page, kQualityUpDown, quality);
  EnableDialogItem(page, kSavingReference, p.record().image_path[0] != 0);
}

void ShowNumbers(HWND page, const ObjectPage& p, int style) {
  const ObjectDialogRecord& r = p.record();
  const int32_t source = r.image_resolution;
  // A recorded 0 stands for no choice yet and shows the image's own resolution; the quality
  // likewise shows 100. The reference style shows these same values whatever is recorded.
  const int32_t resolution = style == 1 || r.save_resolution == 0 ? source : r.save_resolution;
  const int32_t quality = style == 1 || r.save_quality == 0 ? 100 : r.save_quality;
  // An image resolution of 0 still gives the spin a valid range of 1 to 1.
  ShowWholeNumber(page, kResolutionUpDown, kSavingResolution, resolution, 1, std::max<int32_t>(source, 1));
  ShowWholeNumber(page, kQualityUpDown, kSavingQuality, quality, 1, 100);
}

// The box and name of a style.
void ShowStyle(HWND page, const ObjectPage& p, int style) {
  ObjectDialogRecord& r = p.record();
  HWND box = GetDlgItem(page, kSavingFormat);
  // The styles use different lists, so the entries of the previous one must go first.
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  const std::vector<Format> formats = ListOf(p, style);
  for (const Format& f : formats) SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
  int index = -1;
  if (style == 1) {
    // The image type counts from 1 in the module's list, the box from 0.
    index = r.image_type - 1;
  } else {
    // Export with no recorded format falls back to image_type_high. Embed passes the 0 on, which
    // finds no entry and leaves the box without a selection.
    index = IndexOfFormat(formats, r.save_format != 0 || style == 0 ? r.save_format : r.image_type_high);
  }
  // An index past the end becomes -1, which makes CB_SETCURSEL clear the selection.
  SelectObjectCombo(page, kSavingFormat, index < static_cast<int>(formats.size()) ? index : -1);
  if (style == 2) {
    const int chosen = ObjectComboSelection(page, kSavingFormat);
    if (r.file_name[0] != 0 && chosen >= 0) {
      // Changes the name in the record and not just on screen, so that name and format agree:
      // "photo.bmp" becomes "photo.png" for a "*.png" entry.
      CopyName(r.file_name, WithExtension(r.file_name, ExtensionOf(formats[static_cast<size_t>(chosen)])));
    }
    SetDlgItemTextW(page, kSavingName, r.file_name);
  } else {
    SetDlgItemTextW(page, kSavingName, r.image_path);
  }
}

void Load(HWND page, const ObjectPage& p) {
  // A recorded style above 2 is treated as export.
  const int style = std::min<int>(p.record().saving_style, 2);
  CheckRadioButton(page, kSavingEmbed, kSavingExport, kSavingEmbed + style);
  // ShowStyle must follow the radio button and precede Enable, which reads both the button and the
  // selection made here.
  ShowStyle(page, p, style);
  ShowNumbers(page, p, style);
  Enable(page, p);
}

// Writes the format and the renamed file to the record at once, without waiting for OK, so that
// ShowStyle finds them again after a change of style.
void FormatChosen(HWND page, const ObjectPage& p) {
  const int style = ChosenStyle(page);
  const std::vector<Format> formats = ListOf(p, style);
  const int chosen = ObjectComboSelection(page, kSavingFormat);
  if (chosen >= 0 && chosen < static_cast<int>(formats.size()) && style != 1) {
    ObjectDialogRecord& r = p.record();
    r.save_format = static_cast<WORD>(FormatNumberAt(formats, chosen));
    if (r.file_name[0] != 0) {
      CopyName(r.file_name, WithExtension(r.file_name, ExtensionOf(formats[static_cast<size_t>(chosen)])));
    }
    // In the embed style the name field shows the image path and is left alone.
    if (style == 2) SetDlgItemTextW(page, kSavingName, r.file_name);
  }
  Enable(page, p);
}

std::u16string NameField(HWND page) {
  WCHAR text[kNameCapacity] = {};
  GetDlgItemTextW(page, kSavingName, text, kNameCapacity);
  return text;
}

bool Store(HWND page, const ObjectPage& p) {
  ObjectDialogRecord& r = p.record();
  const int style = ChosenStyle(page);
  if (style == 1) {
    // The other options stay as recorded, because their fields are disabled for a reference.
    r.saving_style = 1;
    return true;
  }
  const std::vector<Format> formats = ListOf(p, style);
  const int chosen = ObjectComboSelection(page, kSavingFormat);
  // Without a selection the recorded format is kept.
  const int format = chosen >= 0 ? FormatNumberAt(formats, chosen) : r.save_format;
  int32_t resolution = r.save_resolution;
  // Images of types 3 and 7 may be given a resolution above their own; the 16-bit limit still
  // holds for them.
  const bool unbounded = r.image_type == 3 || r.image_type == 7;
  // A format without a resolution leaves the field disabled: nothing there to fix.
  if (IsWindowEnabled(GetDlgItem(page, kSavingResolution)) &&
      (!ReadWholeNumber(page, kSavingResolution, &resolution) || resolution <= 0 ||
       (!unbounded && resolution > r.image_resolution) || resolution > 0xFFFF)) {
    return RefuseObjectPage(page, p, 84, kSavingResolution);
  }
  int32_t quality = r.save_quality;
  // Quality is read and checked for JPEG only; for other formats the recorded value is written
  // back unchanged.
  if (format == kJpegFormat) {
    if (!ReadWholeNumber(page, kSavingQuality, &quality) || quality < 1 || quality > 100) {
      return RefuseObjectPage(page, p, 85, kSavingQuality);
    }
  }
  // Both refusals lie above this line, so a refused OK leaves the record as it was before Store.
  r.saving_style = static_cast<WORD>(style);
  // The file part of the whole name, however long.
  if (style == 2) {
    const std::u16string name = NameField(page);
    // Any folder is dropped: "D:\pics\a.png" is stored as "a.png".
    CopyName(r.file_name, name.substr(FilePartStart(name)));
  }
  r.save_format = static_cast<WORD>(format);
  r.save_resolution = static_cast<WORD>(resolution);
  r.save_quality = static_cast<WORD>(quality);
  return true;
}

// Keeps the record in step with the fields, so that a switch of style shows again what was typed.
// Numbers are only clamped to fit 16 bits here; judging their range is left to Store.
void FieldLeft(HWND page, const ObjectPage& p, int id) {
  ObjectDialogRecord& r = p.record();
  int32_t v = 0;
  switch (id) {
    case kSavingName:
      // In the other styles the field shows the image path, which must not end up in file_name.
      if (ChosenStyle(page) == 2) CopyName(r.file_name, NameField(page));
      break;
    case kSavingResolution:
      if (ReadWholeNumber(page, id, &v)) r.save_resolution = static_cast<WORD>(std::clamp(v, 0, 0xFFFF));
      break;
    case kSavingQuality:
      if (ReadWholeNumber(page, id, &v)) r.save_quality = static_cast<WORD>(std::clamp(v, 0, 0xFFFF));
      break;
    default:
      break;
  }
}

int UnitOf(const ObjectPage&, int, UINT* flags) {
  *flags = 0;
  return kUnitWholeNumbers;
}

bool Command(HWND page, const ObjectPage& p, int id, UINT code) {
  switch (id) {
    case kSavingEmbed:
    case kSavingReference:
    case kSavingExport:
      if (code == BN_CLICKED) {
        CheckRadioButton(page, kSavingEmbed, kSavingExport, id);
        // Relies on the three button ids being consecutive in the order embed, reference, export.
        const int style = id - kSavingEmbed;
        ShowStyle(page, p, style);
        ShowNumbers(page, p, style);
        Enable(page, p);
      }
      return true;
    case kSavingFormat:
      if (code == CBN_SELCHANGE) FormatChosen(page, p);
      return true;
    case kSavingName:
    case kSavingResolution:
    case kSavingQuality:
      if (code == EN_KILLFOCUS) FieldLeft(page, p, id);
      return true;
    default:
      return false;
  }
}

}  // namespace

INT_PTR CALLBACK ObjAttrTab3Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  ObjectPage p{};
  const bool has = ObjectPageOf(page, &p);
  INT_PTR answer = FALSE;
  // The shared messages come first, so with page data present IDOK goes to Store and does not
  // reach Command.
  if (AnswerObjectPageMessage(page, message, wparam, lparam, has, p, Store, UnitOf, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG:
      if (has) {
        StartObjectPage(page, p, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase, nullptr, 0);
        // Keeps typed names within what NameField and CopyName can hold.
        SendDlgItemMessageW(page, kSavingName, EM_LIMITTEXT, kNameCapacity - 1, 0);
        Load(page, p);
      }
      return FALSE;
    case WM_COMMAND:
      if (!has) return FALSE;
      return Command(page, p, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
