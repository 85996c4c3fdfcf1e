/*
 * Translates date patterns between ICU's letters and Windows picture letters, and lists the
 * pictures a locale offers. LocaleDatePictures fetches ICU's style patterns and turns them into
 * pictures, default first. In the other direction, IcuPatternForPicture turns a picture into a
 * pattern that OpenDateFormat can open. Both translations go through the text in runs of equal
 * letters and copy quoted parts as they are. Failure shows as an empty string, an empty list or a
 * null format, not as an exception or a last error.
 */
#include "kernel/date_pictures.h"

#include <algorithm>

#include "kernel/locale_state.h"
#include "qdwin/kernel.h"

namespace qdwin::kernel {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// An ICU pattern in picture letters: years as yyyy (or yy when asked), weekdays as ddd/dddd.
std::u16string PictureForIcuPattern(const std::u16string& pattern, bool short_year) {
  std::u16string out;
  for (size_t i = 0; i < pattern.size();) {
    const char16_t c = pattern[i];
    // A doubled quote inside quoted text ends one part and starts the next, so it comes through
    // unchanged.
    if (c == u'\'') {
      const size_t close = pattern.find(u'\'', i + 1);
      const size_t end = close == std::u16string::npos ? pattern.size() : close + 1;
      out.append(pattern, i, end - i);
      i = end;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    if (c == u'y') {
      // The run length is ignored: M/d/yy becomes M/d/yyyy unless the short year is asked for.
      out += short_year ? u"yy" : u"yyyy";
    } else if (c == u'E' || c == u'c') {
      out += run >= 4 ? u"dddd" : u"ddd";
    } else if (c == u'L') {
      out.append(run, u'M');
    } else if (c == u'G') {
      out += u"gg";
    } else {
      out.append(run, c);
    }
    i += run;
  }
  return out;
}

// Empty on any failure, including a pattern too long for the buffer. The empty text stays empty
// through PictureForIcuPattern and is then dropped by AddOnce.
std::u16string IcuStylePattern(const std::string& id, UDateFormatStyle style) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string latin = id + "@numbers=latn";
  UDateFormat* format = udat_open(UDAT_NONE, style, latin.c_str(), u"UTC", -1, nullptr, 0, &status);
  if (U_FAILURE(status)) return {};
  UChar text[128];
  const int32_t length = udat_toPattern(format, false, text, 128, &status);
  udat_close(format);
  if (U_FAILURE(status)) return {};
  return std::u16string(text, static_cast<size_t>(length));
}

// Day and month with two digits each.
std::u16string ZeroPadded(const std::u16string& picture) {
  std::u16string out;
  for (size_t i = 0; i < picture.size();) {
    const char16_t c = picture[i];
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    // Only single letters grow: M/d/yyyy becomes MM/dd/yyyy, while ddd and MMMM keep their length.
    out.append((c == u'd' || c == u'M') && run == 1 ? 2 : run, c);
    i += run;
  }
  return out;
}

// A duplicate keeps its earlier place, which preserves the default at the front.
void AddOnce(std::vector<std::u16string>* list, const std::u16string& picture) {
  if (!picture.empty() && std::find(list->begin(), list->end(), picture) == list->end()) list->push_back(picture);
}

}  // namespace

std::u16string IcuPatternForPicture(const std::u16string& picture) {
  std::u16string out;
  for (size_t i = 0; i < picture.size();) {
    const char16_t c = picture[i];
    if (c == u'\'') {
      const size_t close = picture.find(u'\'', i + 1);
      const size_t end = close == std::u16string::npos ? picture.size() : close + 1;
      out.append(picture, i, end - i);
      // Closes a quote the picture left open, so ICU gets a balanced pattern.
      if (close == std::u16string::npos) out += u'\'';
      i = end;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    if (c == u'd') {
      // One or two letters are the day number, three or more the weekday: "dddd, d MMMM" becomes
      // "EEEE, d MMMM".
      out += run == 1 ? u"d" : run == 2 ? u"dd" : run == 3 ? u"EEE" : u"EEEE";
    } else if (c == u'M') {
      // Capped at four because five M in ICU mean the narrow, one-letter month name.
      out.append(std::min<size_t>(run, 4), u'M');
    } else if (c == u'y') {
      out += run <= 2 ? u"yy" : u"yyyy";
    } else if (c == u'g') {
      out += u"G";
    } else if (IsAsciiLetter(c)) {
      out += u'\'';
      out.append(run, c);
      out += u'\'';
    } else {
      out.append(run, c);
    }
    i += run;
  }
  return out;
}

std::vector<std::u16string> LocaleDatePictures(LCID locale, DWORD flags) {
  std::vector<std::u16string> pictures;
  const std::string id = IcuLocaleFor(locale);
  // The only case with an empty short list, since a known locale gets at least yyyy-MM-dd.
  if (id.empty()) return pictures;
  if ((flags & DATE_LONGDATE) != 0) {
    AddOnce(&pictures, PictureForIcuPattern(IcuStylePattern(id, UDAT_FULL), false));
    AddOnce(&pictures, PictureForIcuPattern(IcuStylePattern(id, UDAT_LONG), false));
    return pictures;
  }
  const std::u16string pattern = IcuStylePattern(id, UDAT_SHORT);
  // The four-digit year goes first and so becomes the default. A short pattern of M/d/yy yields
  // M/d/yyyy, M/d/yy and MM/dd/yyyy, in that order.
  const std::u16string picture = PictureForIcuPattern(pattern, false);
  AddOnce(&pictures, picture);
  AddOnce(&pictures, PictureForIcuPattern(pattern, true));
  AddOnce(&pictures, ZeroPadded(picture));
  AddOnce(&pictures, PictureForIcuPattern(IcuStylePattern(id, UDAT_MEDIUM), false));
  AddOnce(&pictures, u"yyyy-MM-dd");
  return pictures;
}

// The caller must close the format with udat_close. UTC matches the midnight value GetDateFormatW
// passes in, and latn keeps the digits 0 to 9 in every locale.
UDateFormat* OpenDateFormat(LCID locale, const std::u16string& icu_pattern) {
  const std::string id = IcuLocaleFor(locale);
  if (id.empty()) return nullptr;
  const std::string latin = id + "@numbers=latn";
  UErrorCode status = U_ZERO_ERROR;
  UDateFormat* format = udat_open(UDAT_PATTERN, UDAT_PATTERN, latin.c_str(), u"UTC", -1, icu_pattern.data(),
                                  static_cast<int32_t>(icu_pattern.size()), &status);
  if (U_FAILURE(status)) {
    if (format != nullptr) udat_close(format);
    return nullptr;
  }
  return format;
}

}  // namespace qdwin::kernel
