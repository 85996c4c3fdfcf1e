// The font list operations and the enumeration callback behind them.
#include "format/font_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/editor_instance.h"
#include "core/localized_strings.h"
#include "format/font_attributes.h"
#include "format/font_validation.h"
#include "format/paper_sizes.h"
#include "layout/formatting_ic_cache.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr UINT kComboAddString = 0x0143;  // CB_ADDSTRING
// Start value of the search for a larger size: candidates must lie below it, and finding it
// unchanged means no larger size exists.
constexpr int32_t kNoLargerSize = 0xFFFF;
constexpr int32_t kNoNearestSize = 32000;

// A device font counts as scalable only when the device can scale characters by any factor.
bool IsScalable(DWORD font_type, HDC dc) {
  if ((font_type & TRUETYPE_FONTTYPE) != 0) return true;
  return (font_type & DEVICE_FONTTYPE) != 0 && (GetDeviceCaps(dc, TEXTCAPS) & TC_SA_CONTIN) != 0;
}

std::u16string SizeText(int points, bool pad) {
  std::u16string text;
  for (char c : std::to_string(points)) text.push_back(static_cast<char16_t>(c));
  // The blank makes 8 sort ahead of 10 when the entries are compared as text.
  if (pad && points < 10) text.insert(text.begin(), u' ');
  return text;
}

// The string list drops repeated sizes in Add, whereas the combo box receives every size offered.
void AddSize(FontQuery* q, int points) {
  if (q->command == 'm' && q->combo != nullptr) {
    const std::u16string text = SizeText(points, true);
    SendMessageW(q->combo, kComboAddString, 0, reinterpret_cast<LPARAM>(text.c_str()));
  } else if (q->command == 'p' && q->strings != nullptr) {
    q->strings->Add(SizeText(points, false));
  }
}

int FaceCommand(const LOGFONTW* lf, DWORD type, FontQuery* q) {
  // A rejected font returns 1 so that the enumeration moves on to the next candidate.
  if (!IsFontAccepted(type, lf, q->dc, q->filter)) return 1;
  switch (q->command) {
    case 'i':
      (void)CopyFaceName(q->face, lf->lfFaceName);
      // CopyFaceName leaves no terminator when the source fills all 32 characters, so the last one
      // is given up for it.
      q->face[LF_FACESIZE - 1] = 0;
      [[fallthrough]];
    case 'e':
      q->pitch_and_family = lf->lfPitchAndFamily;
      q->charset = lf->lfCharSet;
      // GDI hands the last callback result back to the caller, so a 0 from EnumerateFonts tells
      // SetFontListFace and SetFontListCharset that an accepted font was found.
      return 0;
    case 'l': {
      WCHAR face[LF_FACESIZE] = {};
      (void)CopyFaceName(face, lf->lfFaceName);
      face[LF_FACESIZE - 1] = 0;
      if (q->combo != nullptr) SendMessageW(q->combo, kComboAddString, 0, reinterpret_cast<LPARAM>(face));
      return 1;
    }
    default: {  // 'o'
      WCHAR face[LF_FACESIZE] = {};
      (void)CopyFaceName(face, lf->lfFaceName);
      face[LF_FACESIZE - 1] = 0;
      if (q->strings != nullptr) q->strings->Add(face);
      return 1;
    }
  }
}

// Scalable fonts answer from the standard sizes and stop the enumeration.
int ScalableSizeCommand(FontQuery* q) {
  switch (q->command) {
    // The table holds points and the request is in twips, hence the factor 20. The scan relies on
    // ascending sizes: it stops at the first one not below the request and offers the entry after
    // it, or the last entry itself when there is none after it.
    case 'g': {
      int i = 0;
      while (i < kStandardSizeCount && kStandardSizes[i] * 20 < q->requested) ++i;
      // Above the largest size there is nothing larger: the answer stays as it is.
      if (i == kStandardSizeCount) return 0;
      const int candidate = i < kStandardSizeCount - 1 ? kStandardSizes[i + 1] : kStandardSizes[i];
      if (candidate * 20 > q->requested) q->answer = candidate * 20;
      return 0;
    }
    // The mirror of the step up, scanning from the top. A request below the smallest size leaves
    // the answer at 0, which StepFontListSize reads as no smaller size.
    case 'h': {
      int i = kStandardSizeCount - 1;
      while (i >= 0 && kStandardSizes[i] * 20 > q->requested) --i;
      if (i < 0) return 0;
      const int candidate = i > 0 ? kStandardSizes[i - 1] : kStandardSizes[i];
      if (candidate * 20 < q->requested) q->answer = candidate * 20;
      return 0;
    }
    // A scalable font can take any size, so the request is its own nearest size; without one the
    // cell height serves.
    case 'j': q->answer = q->requested != 0 ? q->requested : q->cell_height; return 0;
    case 'm':
    case 'p':
      for (int size : kStandardSizes) AddSize(q, size);
      return 0;
    default: q->scalable = 1; return 0;  // 'n'
  }
}

// Fixed-size fonts offer their own height and the enumeration goes on.
int FixedSizeCommand(const LOGFONTW* lf, const TEXTMETRICW* tm, FontQuery* q) {
  // Height without internal leading is what a negative lfHeight expresses, so it can be compared
  // with the requested size.
  const int32_t d = static_cast<uint16_t>(tm->tmHeight - tm->tmInternalLeading);
  switch (q->command) {
    case 'g':
      // Keeps the smallest height above the request, whatever order GDI reports them in.
      if (q->requested < d && d < q->answer) q->answer = d;
      break;
    case 'h':
      // Keeps the largest height below the request, starting from 0.
      if (d < q->requested && q->answer < d) q->answer = d;
      break;
    case 'j':
      if (q->requested != 0) {
        // On a tie the later font wins: for a request of 200, heights 180 and then 220 are both 20
        // away and the answer ends as 220.
        if (std::abs(q->answer - q->requested) >= std::abs(d - q->requested)) q->answer = d;
      } else if (std::abs(q->best_cell_height - q->cell_height) >= std::abs(lf->lfHeight - q->cell_height)) {
        // Without a request, closeness is judged by cell height while the answer is still the
        // character height, so both are stored together.
        q->best_cell_height = lf->lfHeight;
        q->answer = d;
      }
      break;
    case 'm':
    // Rounds twips to the nearest point: 195 becomes 205 / 20 = 10.
    case 'p': AddSize(q, (d + 10) / 20); break;
    default: break;
  }
  return 1;
}

bool FacesEqual(const WCHAR* a, const WCHAR* b) {
  for (int i = 0; i < LF_FACESIZE; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

// A locked view of the window's list; empty when the window has none.
class LockedFontList {
 public:
  // Handle and count are taken once, so the list must not be appended to or freed while a view of
  // it is alive.
  explicit LockedFontList(CEditorInstance* instance)
      : handle_(instance->selection_font_list), count_(instance->selection_font_count) {
    if (handle_ != nullptr) fonts_ = static_cast<LOGFONTW*>(GlobalLock(handle_));
  }
  ~LockedFontList() {
    if (fonts_ != nullptr) GlobalUnlock(handle_);
  }
  LockedFontList(const LockedFontList&) = delete;
  LockedFontList& operator=(const LockedFontList&) = delete;
  // Also true when the lock failed, so callers need no separate check before using the fonts.
  bool empty() const { return fonts_ == nullptr; }
  LOGFONTW* fonts() { return fonts_; }
  int count() const { return count_; }

 private:
  HGLOBAL handle_;
  int count_;
  LOGFONTW* fonts_ = nullptr;
};

// Pairs GetFormattingIC with its release on every way out. Used as a temporary in a call, it holds
// the context until the whole expression has finished.
class BorrowedIC {
 public:
  explicit BorrowedIC(const CEditorInstance* instance) : dc_(GetFormattingIC(instance)) {}
  ~BorrowedIC() { (void)ReleaseFormattingIC(dc_); }
  BorrowedIC(const BorrowedIC&) = delete;
  BorrowedIC& operator=(const BorrowedIC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

int AppendFonts(CEditorInstance* instance, int n, const LOGFONTW* source) {
  // Adding nothing counts as success and creates no list.
  if (n <= 0) return 1;
  const int count = instance->selection_font_count;
  // The count is stored in 16 bits; 65530 entries plus 6 would wrap to 0, so the append is
  // refused.
  if (count + n > 0xFFFF) return 0;
  const SIZE_T bytes = static_cast<SIZE_T>(count + n) * sizeof(LOGFONTW);
  HGLOBAL grown = instance->selection_font_list == nullptr
                      ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes)
                      : GlobalReAlloc(instance->selection_font_list, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
  // A failed reallocation leaves the old block valid and still owned by the instance, so the list
  // is unchanged.
  if (grown == nullptr) return 0;
  // Stored before the lock is tried, because the old handle may no longer be valid; if locking
  // fails the count still covers only the old entries.
  instance->selection_font_list = grown;
  auto* fonts = static_cast<LOGFONTW*>(GlobalLock(grown));
  if (fonts == nullptr) return 0;
  // Without a source the new entries stay zeroed by the allocation flags.
  if (source != nullptr) std::memcpy(fonts + count, source, sizeof(LOGFONTW) * static_cast<size_t>(n));
  GlobalUnlock(grown);
  instance->selection_font_count = static_cast<uint16_t>(count + n);
  return 1;
}

void FreeFonts(CEditorInstance* instance) {
  // Handle and count are reset together, so the next append allocates afresh and numbering starts
  // again at the beginning.
  if (instance->selection_font_list != nullptr) GlobalFree(instance->selection_font_list);
  instance->selection_font_list = nullptr;
  instance->selection_font_count = 0;
}

// The record of operation 10.
struct StringRequest {
  uint16_t language;
  HANDLE module_or_callback;
  UINT string_id;
  WCHAR* buffer;
  int capacity;
};

// Runs one operation on the locked list. With no list, or one that cannot be locked, every
// operation answers 0 without touching its arguments.
int64_t ListOperation(CEditorInstance* instance, int operation, int64_t value, void* pointer) {
  LockedFontList list(instance);
  if (list.empty()) return 0;
  LOGFONTW* fonts = list.fonts();
  const int count = list.count();
  switch (operation) {
    case kFontListStepSize: return StepFontListSize(BorrowedIC(instance).get(), fonts, count, value);
    case kFontListValidate: {
      BorrowedIC dc(instance);
      return ValidateFontList(dc.get(), fonts, count, instance->font_options & kFilterMask,
                              reinterpret_cast<FontSubstitutionCallback>(instance->font_substitution_callback));
    }
    case kFontListReadAttributes: return FontAttributesToPublic(ReadFontAttributes(fonts, count));
    case kFontListCopyOut:
      // Fewer entries than the list holds may be asked for and are taken from its start; asking
      // for more is refused instead of reading past the end.
      if (value > count || value < 0) return 0;
      // Cleans the whole list, even when no destination is given, so records leave without stale
      // characters behind their face names.
      ClearFaceNamePadding(fonts, count);
      if (pointer != nullptr) std::memcpy(pointer, fonts, sizeof(LOGFONTW) * static_cast<size_t>(value));
      return 1;
    case kFontListApplyAttributes: {
      bool toggle = false;
      const uint16_t request = FontAttributesFromPublic(static_cast<uint32_t>(value), &toggle);
      ApplyFontAttributes(fonts, count, request, toggle);
      return 1;
    }
    case kFontListCommonFaceAndSize:
      return GetCommonFaceAndSize(BorrowedIC(instance).get(), fonts, count, static_cast<WCHAR*>(pointer));
    case kFontListSetFace:
      SetFontListFace(BorrowedIC(instance).get(), fonts, count, static_cast<int32_t>(value),
                      static_cast<const WCHAR*>(pointer), instance->font_options & kFilterMask);
      return 1;
    case kFontListSetEscapement:
      for (int i = 0; i < count; ++i) fonts[i].lfEscapement = static_cast<LONG>(value);
      return 1;
    default:  // kFontListSetCharset
      return SetFontListCharset(BorrowedIC(instance).get(), fonts, count, static_cast<uint8_t>(value));
  }
}

}  // namespace

void FaceNameList::Add(const std::u16string& text) {
  // The linear search keeps the order in which GDI reported the names; GDI can report one family
  // several times, once for each charset.
  if (std::find(items.begin(), items.end(), text) == items.end()) items.push_back(text);
}

FontQuery MakeFontQuery(int command, uint16_t filter) {
  FontQuery q;
  // Zero is a working start for the remaining commands: 'h' needs an answer below any real size,
  // and 'n' needs scalable to be unset until a scalable font turns up.
  std::memset(static_cast<void*>(&q), 0, sizeof(q));
  q.command = command;
  q.filter = filter;
  q.charset = DEFAULT_CHARSET;
  if (command == 'g') q.answer = kNoLargerSize;
  if (command == 'j') q.answer = q.best_cell_height = kNoNearestSize;
  return q;
}

// Stores the device context in the query first, since the callback needs it for the filter and the
// scalability test. The result is that of the last callback; 0 means a callback stopped the
// enumeration.
int EnumerateFonts(HDC dc, const WCHAR* face, uint8_t charset, FontQuery* query) {
  query->dc = dc;
  LOGFONTW lf = {};
  lf.lfCharSet = charset;
  if (face != nullptr) {
    // Stops after 31 characters so that the zero set by the initialisation remains as terminator.
    for (int i = 0; i < LF_FACESIZE - 1 && face[i] != 0; ++i) lf.lfFaceName[i] = face[i];
  }
  return EnumFontFamiliesExW(dc, &lf, FM_EnumFunc, reinterpret_cast<LPARAM>(query), 0);
}

// Copies up to 32 characters and zeroes the rest. Answers 0 when the source filled the field
// without a terminator, in which case the destination has none either.
int CopyFaceName(WCHAR* destination, const WCHAR* source) {
  int i = 0;
  for (; i < LF_FACESIZE && source[i] != 0; ++i) destination[i] = source[i];
  const int ended = i < LF_FACESIZE ? 1 : 0;
  for (; i < LF_FACESIZE; ++i) destination[i] = 0;
  return ended;
}

void ClearFaceNamePadding(LOGFONTW* fonts, int count) {
  for (int n = 0; n < count; ++n) {
    WCHAR* face = fonts[n].lfFaceName;
    int i = 0;
    while (i < LF_FACESIZE && face[i] != 0) ++i;
    for (; i < LF_FACESIZE; ++i) face[i] = 0;
  }
}

int StepFontListSize(HDC dc, LOGFONTW* fonts, int count, int64_t direction) {
  // Any direction other than 1 (larger) or 0 (smaller) changes nothing and reports 1, the result
  // for an unchanged list.
  if (direction != 0 && direction != 1) return 1;
  int result = 1;
  for (int i = 0; i < count; ++i) {
    FontQuery q = MakeFontQuery(direction == 1 ? 'g' : 'h', 0);
    // Heights are stored negative: -240 in the record is a requested size of 240 twips.
    q.requested = -fonts[i].lfHeight;
    (void)EnumerateFonts(dc, fonts[i].lfFaceName, fonts[i].lfCharSet, &q);
    const bool changed = direction == 1 ? q.answer < kNoLargerSize : q.answer != 0;
    if (!changed || q.answer == q.requested) continue;
    // A width of 0 lets GDI choose one that suits the new height; the old width would distort the
    // characters.
    fonts[i].lfWidth = 0;
    fonts[i].lfHeight = -q.answer;
    result = 2;
  }
  return result;
}

// Works on each font in two steps, first the face and then the size, because the sizes on offer
// depend on the face just set. A null face changes only the size, and a size of 0 keeps each
// font's own size apart from the fit to what is available.
void SetFontListFace(HDC dc, LOGFONTW* fonts, int count, int32_t size, const WCHAR* face, uint16_t filter) {
  for (int i = 0; i < count; ++i) {
    LOGFONTW& font = fonts[i];
    if (face != nullptr) {
      FontQuery q = MakeFontQuery('e', filter);
      // Zero means the face exists in the font's present charset and passes the filter; pitch and
      // charset then come from the font found, so the record stays consistent.
      if (EnumerateFonts(dc, face, font.lfCharSet, &q) == 0) {
        (void)CopyFaceName(font.lfFaceName, face);
        font.lfFaceName[LF_FACESIZE - 1] = 0;
        font.lfPitchAndFamily = q.pitch_and_family;
        font.lfCharSet = q.charset;
      } else {
        // The substitute is worked out on a copy carrying the wanted face and an open charset,
        // which then replaces the entry as a whole.
        LOGFONTW copy = font;
        (void)CopyFaceName(copy.lfFaceName, face);
        copy.lfFaceName[LF_FACESIZE - 1] = 0;
        copy.lfCharSet = DEFAULT_CHARSET;
        (void)ResolveFaceName(dc, &copy, filter);
        font = copy;
      }
    }
    // Takes the nearest available size: with fixed heights 160, 195 and 240 and a request of 200,
    // the height becomes -195.
    FontQuery q = MakeFontQuery('j', 0);
    q.requested = size != 0 ? size : -font.lfHeight;
    (void)EnumerateFonts(dc, font.lfFaceName, font.lfCharSet, &q);
    // A face the device does not list keeps the size asked for.
    if (q.answer == kNoNearestSize && q.requested > 0) q.answer = q.requested;
    font.lfWidth = 0;
    font.lfHeight = -q.answer;
  }
}

// Needs at least one font, as the first entry is the reference. Differing faces empty the name and
// differing sizes give 0, independently of each other.
int32_t GetCommonFaceAndSize(HDC dc, const LOGFONTW* fonts, int count, WCHAR* face) {
  if (face != nullptr) {
    (void)CopyFaceName(face, fonts[0].lfFaceName);
    face[LF_FACESIZE - 1] = 0;
    for (int i = 1; i < count; ++i) {
      if (!FacesEqual(fonts[i].lfFaceName, fonts[0].lfFaceName)) {
        std::memset(face, 0, sizeof(WCHAR) * LF_FACESIZE);
        break;
      }
    }
  }
  int32_t size = 0;
  for (int i = 0; i < count; ++i) {
    int32_t h = -fonts[i].lfHeight;
    FontQuery q = MakeFontQuery('n', 0);
    (void)EnumerateFonts(dc, fonts[i].lfFaceName, fonts[i].lfCharSet, &q);
    // Fixed-size fonts are compared in whole points: 195 becomes 205 / 20 * 20 = 200 and so
    // matches a font of 200. Scalable fonts keep their exact size.
    if (q.scalable == 0) h = (h + 10) / 20 * 20;
    // The first font has nothing to be compared with; it only sets the size the others must match.
    if (i > 0 && h != size) return 0;
    size = h;
  }
  return size;
}

int SetFontListCharset(HDC dc, LOGFONTW* fonts, int count, uint8_t charset) {
  auto right_to_left = [](uint8_t c) { return c == HEBREW_CHARSET || c == ARABIC_CHARSET; };
  int result = 1;
  for (int i = 0; i < count; ++i) {
    // A font changes charset only within its own writing direction: Arabic to Hebrew is tried,
    // Greek to Hebrew is skipped.
    if (right_to_left(fonts[i].lfCharSet) != right_to_left(charset)) continue;
    FontQuery q = MakeFontQuery('e', 0);
    // The entry keeps its charset when its face does not exist in the new one.
    if (EnumerateFonts(dc, fonts[i].lfFaceName, charset, &q) != 0) continue;
    // The result becomes 2 only when a charset really changes; setting the same one again still
    // reports 1.
    if (fonts[i].lfCharSet != charset) result = 2;
    fonts[i].lfCharSet = charset;
  }
  return result;
}

int64_t FontListService(CEditorInstance* instance, int operation, int64_t value, void* pointer) {
  switch (operation) {
    case kFontListStepSize:
    case kFontListValidate:
    case kFontListReadAttributes:
    case kFontListCopyOut:
    case kFontListApplyAttributes:
    case kFontListCommonFaceAndSize:
    case kFontListSetFace:
    case kFontListSetEscapement:
    case kFontListSetCharset: return ListOperation(instance, operation, value, pointer);
    // Free and append stay outside ListOperation because they release or move the block, which
    // must not happen under a locked view.
    case kFontListFree: FreeFonts(instance); return 1;
    case kFontListAppend: return AppendFonts(instance, static_cast<int>(value), static_cast<const LOGFONTW*>(pointer));
    case kFontListLoadString: {
      // The untyped pointer is read as this record, so the sender must lay out its fields in
      // exactly the same order and types.
      const auto* r = static_cast<const StringRequest*>(pointer);
      if (r == nullptr) return 0;
      return LoadLocalizedString(r->string_id, r->buffer, r->capacity, r->language, r->module_or_callback) > 0 ? 1 : 0;
    }
    // Both operations make the same call, so only the face passed in the pointer can make their
    // results differ. The list comes back as a pointer in the integer result.
    case kFontListFaceNames:
    case kFontListFaceSizes: {
      BorrowedIC dc(instance);
      return reinterpret_cast<int64_t>(
          ListInstalledFaceNames(dc.get(), static_cast<const WCHAR*>(pointer), instance->font_options & kFilterMask));
    }
    case kFontListCount: return instance->selection_font_count;
    case kFontListPapers:
      // For this operation the value argument carries a string pointer and not a number.
      return reinterpret_cast<int64_t>(
          GetPaperList(reinterpret_cast<const WCHAR*>(value), static_cast<const WCHAR*>(pointer)));
    default: return 0;
  }
}

}  // namespace qd

// GDI calls this for each font with the query as its parameter. Face commands pass through the
// font filter and size commands do not; an unknown command ends the enumeration at once.
QD_EXPORT int CALLBACK FM_EnumFunc(const LOGFONTW* logfont, const TEXTMETRICW* metrics, DWORD font_type,
                                   LPARAM query) {
  auto* q = reinterpret_cast<qd::FontQuery*>(query);
  if (q == nullptr || logfont == nullptr) return 0;
  switch (q->command) {
    case 'e':
    case 'i':
    case 'l':
    case 'o': return qd::FaceCommand(logfont, font_type, q);
    case 'g':
    case 'h':
    case 'j':
    case 'm':
    case 'n':
    case 'p':
      // The first scalable font settles a size command, while fixed-size fonts each add their
      // height and let the enumeration continue. One without metrics is passed over.
      if (qd::IsScalable(font_type, q->dc)) return qd::ScalableSizeCommand(q);
      return metrics != nullptr ? qd::FixedSizeCommand(logfont, metrics, q) : 1;
    default: return 0;
  }
}
