// The scan looks for the characters that can begin a match (the pattern's first character
// and, without match case, every character whose upper-case form it is), sixteen at a time
// where the machine has 128-bit integer vectors, and compares the rest only there.
#include "edit/text_search.h"

#include <array>
#include <memory>

#include "edit/find_dialog_record.h"
#include "qdwin/kernel.h"
#include "store/word_scanner.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qd {
namespace {

constexpr int kMaxVariants = 4;

// Upper case of every code unit, built once from the platform's mapping so that the search
// and CharUpperW can never disagree.
const WCHAR* UpperTable() {
  static const std::unique_ptr<WCHAR[]> table = [] {
    auto t = std::make_unique<WCHAR[]>(0x10000);
    for (uint32_t c = 0; c < 0x10000; ++c) t[c] = static_cast<WCHAR>(c);
    (void)CharUpperBuffW(t.get(), 0x10000);
    return t;
  }();
  return table.get();
}

// The characters that compare equal to the pattern character c.
struct Variants {
  std::array<WCHAR, kMaxVariants> chars{};
  int count = 0;
  bool overflow = false;  // more than kMaxVariants: compare through the table
};

Variants VariantsOf(WCHAR c, bool match_case) {
  Variants v;
  if (match_case) {
    v.chars[0] = c;
    v.count = 1;
    return v;
  }
  const WCHAR* upper = UpperTable();
  for (uint32_t x = 0; x < 0x10000; ++x) {
    if (upper[x] != c) continue;
    if (v.count == kMaxVariants) {
      v.overflow = true;
      break;
    }
    v.chars[static_cast<size_t>(v.count++)] = static_cast<WCHAR>(x);
  }
  return v;
}

// The variants of the last pattern's first character; a search calls this once a block.
const Variants& CachedVariants(WCHAR c, bool match_case) {
  static Variants cached;
  static int32_t key = -1;
  const int32_t k = (match_case ? 0x10000 : 0) | c;
  if (k != key) {
    cached = VariantsOf(c, match_case);
    key = k;
  }
  return cached;
}

bool IsVariant(const Variants& v, WCHAR c, WCHAR first, const WCHAR* upper) {
  if (v.overflow) return upper[c] == first;
  for (int i = 0; i < v.count; ++i) {
    if (v.chars[static_cast<size_t>(i)] == c) return true;
  }
  return false;
}

#if defined(__SSE2__)
// Bit 2k set where character k of the 16 at text holds one of the keys.
template <int N>
inline unsigned HitMask16(const WCHAR* text, const __m128i* keys) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8));
  __m128i ha = _mm_cmpeq_epi16(a, keys[0]);
  __m128i hb = _mm_cmpeq_epi16(b, keys[0]);
  for (int k = 1; k < N; ++k) {
    ha = _mm_or_si128(ha, _mm_cmpeq_epi16(a, keys[k]));
    hb = _mm_or_si128(hb, _mm_cmpeq_epi16(b, keys[k]));
  }
  // Both halves packed into one mask: one test per 16 characters.
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ha, hb)));
}

template <int N>
int32_t VectorScan(const WCHAR* text, int32_t i, int32_t last, const __m128i* keys, int32_t* stopped) {
  // Two masks a round keep more loads in flight; the scan is bound by memory.
  for (; i + 32 <= last + 1; i += 32) {
    const unsigned low = HitMask16<N>(text + i, keys);
    const unsigned high = HitMask16<N>(text + i + 16, keys);
    if ((low | high) != 0) return i + (low != 0 ? __builtin_ctz(low) : 16 + __builtin_ctz(high));
  }
  for (; i + 16 <= last + 1; i += 16) {
    const unsigned mask = HitMask16<N>(text + i, keys);
    if (mask != 0) return i + __builtin_ctz(mask);
  }
  *stopped = i;
  return -1;
}
#endif

// The first index in [from, last] holding a variant; -1 when none.
int32_t NextCandidate(const WCHAR* text, int32_t from, int32_t last, const Variants& v, WCHAR first,
                      const WCHAR* upper) {
  if (v.count == 0 && !v.overflow) return -1;  // no character upper-cases to the pattern's first
  int32_t i = from;
#if defined(__SSE2__)
  if (!v.overflow) {
    __m128i keys[kMaxVariants];
    for (int k = 0; k < v.count; ++k) keys[k] = _mm_set1_epi16(static_cast<short>(v.chars[static_cast<size_t>(k)]));
    int32_t found = -1;
    switch (v.count) {
      case 1: found = VectorScan<1>(text, i, last, keys, &i); break;
      case 2: found = VectorScan<2>(text, i, last, keys, &i); break;
      case 3: found = VectorScan<3>(text, i, last, keys, &i); break;
      default: found = VectorScan<kMaxVariants>(text, i, last, keys, &i); break;
    }
    if (found >= 0) return found;
  }
#endif
  for (; i <= last; ++i) {
    if (IsVariant(v, text[i], first, upper)) return i;
  }
  return -1;
}

bool RestMatches(const WCHAR* text, const WCHAR* pattern, int32_t length, bool match_case, const WCHAR* upper) {
  if (match_case) {
    for (int32_t k = 1; k < length; ++k) {
      if (text[k] != pattern[k]) return false;
    }
    return true;
  }
  for (int32_t k = 1; k < length; ++k) {
    if (upper[text[k]] != pattern[k]) return false;
  }
  return true;
}

bool Equal(WCHAR c, WCHAR p, bool match_case, const WCHAR* upper) { return match_case ? c == p : upper[c] == p; }

bool IsWholeWord(const WCHAR* text, int32_t start, int32_t end) {
  return FindWordStart(text, start, false) == start && FindWordEnd(text, end, false) == end;
}

// Whether the text's tail from some index after last_start begins the pattern.
bool TailBeginsPattern(const WCHAR* text, int32_t length, int32_t first_index, const WCHAR* pattern, bool match_case,
                       const WCHAR* upper) {
  for (int32_t i = first_index; i < length; ++i) {
    int32_t k = 0;
    while (i + k < length && Equal(text[i + k], pattern[k], match_case, upper)) ++k;
    if (i + k == length) return true;
  }
  return false;
}

// Whether the text's head up to some index before `before` ends the pattern.
bool HeadEndsPattern(const WCHAR* text, int32_t before, const WCHAR* pattern, int32_t pattern_length,
                     bool match_case, const WCHAR* upper) {
  for (int32_t end = 1; end < pattern_length && end <= before; ++end) {
    bool all = true;
    for (int32_t k = 0; k < end && all; ++k) {
      all = Equal(text[k], pattern[pattern_length - end + k], match_case, upper);
    }
    if (all) return true;
  }
  return false;
}

}  // namespace

WCHAR UpperCaseOf(WCHAR c) { return UpperTable()[c]; }

bool MatchForward(const WCHAR* text, int32_t length, int32_t from, const WCHAR* pattern, int32_t pattern_length,
                  uint32_t flags, TextMatch* match) {
  *match = TextMatch{};
  if (pattern_length <= 0 || from < 0) return false;
  const bool match_case = (flags & FR_MATCHCASE) != 0;
  const WCHAR* upper = UpperTable();
  const int32_t last = length - pattern_length;  // the last start that fits
  const Variants& v = CachedVariants(pattern[0], match_case);
  for (int32_t i = from; i <= last;) {
    i = NextCandidate(text, i, last, v, pattern[0], upper);
    if (i < 0) break;
    if (RestMatches(text + i, pattern, pattern_length, match_case, upper) &&
        (!(flags & FR_WHOLEWORD) || IsWholeWord(text, i, i + pattern_length))) {
      match->start = i;
      match->end = i + pattern_length;
      return true;
    }
    ++i;
  }
  const int32_t tail = from > last + 1 ? from : last + 1;
  match->cut_off = TailBeginsPattern(text, length, tail < 0 ? 0 : tail, pattern, match_case, upper);
  return false;
}

bool MatchBackward(const WCHAR* text, int32_t length, int32_t before, const WCHAR* pattern, int32_t pattern_length,
                   uint32_t flags, TextMatch* match) {
  *match = TextMatch{};
  if (pattern_length <= 0) return false;
  if (before > length) before = length;
  const bool match_case = (flags & FR_MATCHCASE) != 0;
  const WCHAR* upper = UpperTable();
  for (int32_t i = before - pattern_length; i >= 0; --i) {
    if (!Equal(text[i], pattern[0], match_case, upper)) continue;
    if (RestMatches(text + i, pattern, pattern_length, match_case, upper) &&
        (!(flags & FR_WHOLEWORD) || IsWholeWord(text, i, i + pattern_length))) {
      match->start = i;
      match->end = i + pattern_length;
      return true;
    }
  }
  match->cut_off = HeadEndsPattern(text, before, pattern, pattern_length, match_case, upper);
  return false;
}

}  // namespace qd
