// The header and footer part of the section geometry of a page.
#include "format/section_header_footer.h"

#include "format/section_ops.h"

namespace qd {
namespace {

// Bits 16 to 21, one for each of the six header/footer kinds; HeaderFooterGeometryFlags clears
// them together and sets them again kind by kind.
constexpr uint32_t kSameAsPreviousGroup = 0x003F0000;

int SelectKind(const SectionEntry& entry, int first_kind, int even_kind, int plain_kind, int page_in_section,
               int page_number) {
  // A missing link falls through to the next choice: on page 4, the first of its section, without
  // a first-page link, the even kind is taken if linked, else the plain one.
  int kind = plain_kind;
  if (page_in_section == 1 && entry.links[first_kind] != 0) {
    kind = first_kind;
  } else if (page_number % 2 == 0 && entry.links[even_kind] != 0) {
    kind = even_kind;
  }
  // The plain kind is the one choice whose link has not been tested yet.
  return entry.links[kind] != 0 ? kind : -1;
}

// The window of a chosen kind; false (and the kind given up) when the registry lacks it.
bool WindowOfKind(const SectionEntry& entry, int* kind, HeaderFooterLookup lookup, HeaderFooterLinkView* view) {
  // This test comes first because -1 would index before the start of links.
  if (*kind < 0) return false;
  // A registry entry without a window counts as absent, just like a failed lookup.
  if (lookup(entry.links[*kind], view) && view->window != nullptr) return true;
  *kind = -1;
  return false;
}

}  // namespace

int SelectHeaderKind(const SectionEntry& entry, int page_in_section, int page_number) {
  return SelectKind(entry, kKindFirstHeader, kKindEvenHeader, kKindHeader, page_in_section, page_number);
}

int SelectFooterKind(const SectionEntry& entry, int page_in_section, int page_number) {
  return SelectKind(entry, kKindFirstFooter, kKindEvenFooter, kKindFooter, page_in_section, page_number);
}

uint32_t HeaderFooterGeometryFlags(const SectionEntry& entry, uint32_t format_flags) {
  uint32_t flags = format_flags & ~kSameAsPreviousGroup;
  for (int k = 0; k < kHeaderFooterKinds; ++k) {
    if (entry.links[k] == 0) continue;
    // A linked kind adds exactly one of its two bits; an unlinked kind adds none, even when the
    // format has its same-as-previous bit.
    flags |= (format_flags & SameAsPreviousBit(k)) != 0 ? SameAsPreviousBit(k) : kHeaderFooterKindBits[k];
  }
  return flags;
}

void FillHeaderFooterGeometry(const SectionEntry& entry, const SectionFormat& format, int page_in_section,
                              int page_number, SectionGeometry* g, HeaderFooterLookup lookup) {
  g->header_kind = SelectHeaderKind(entry, page_in_section, page_number);
  g->footer_kind = SelectFooterKind(entry, page_in_section, page_number);
  // Set before the lookups, so a page without a header or footer keeps -1.
  g->header_top = g->footer_bottom = g->footer_top = -1;
  g->header_window = g->footer_window = nullptr;
  HeaderFooterLinkView header{};
  if (WindowOfKind(entry, &g->header_kind, lookup, &header)) {
    const int32_t distance = g->header_kind == kKindFirstHeader ? format.first_header_distance : format.header_distance;
    g->header_top = g->page_top + distance;
    g->header_window = header.window;
  }
  HeaderFooterLinkView footer{};
  if (WindowOfKind(entry, &g->footer_kind, lookup, &footer)) {
    const int32_t distance = g->footer_kind == kKindFirstFooter ? format.first_footer_distance : format.footer_distance;
    g->footer_bottom = g->page_bottom - distance;
    // The footer hangs from its bottom edge: page_bottom 16000, distance 700 and height 300 give
    // footer_bottom 15300 and footer_top 15000.
    g->footer_top = g->footer_bottom - footer.measured_height;
    g->footer_window = footer.window;
  }
}

}  // namespace qd
