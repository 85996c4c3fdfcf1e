// The header and footer part of a page's section geometry: the kinds a page shows, their
// windows from the header/footer registry, and where they lie on the page.
//
// What stays true: a kind that the section does not link, or whose link the registry does
// not hold, is absent: its kind reads -1 and its positions -1, its window none.
#pragma once

#include <cstdint>

#include "format/section_geometry.h"
#include "render/header_footer_links.h"
#include "store/section_entry.h"

namespace qd {

// Header/footer kinds 0..5.
enum HeaderFooterKind {
  kKindHeader = 0,
  kKindFirstHeader = 1,
  kKindFooter = 2,
  kKindFirstFooter = 3,
  kKindEvenHeader = 4,
  kKindEvenFooter = 5,
};

// The registry road; tests hand in their own.
using HeaderFooterLookup = bool (*)(uint16_t link, HeaderFooterLinkView* view);

// The header a page shows: the first-page header on a section's first page, the even-page
// header on an even page, else the plain one; -1 when the chosen kind has no link.
int SelectHeaderKind(const SectionEntry& entry, int page_in_section, int page_number);
// The same with the footer kinds 3, 5 and 2.
int SelectFooterKind(const SectionEntry& entry, int page_in_section, int page_number);

// The format flags less the same-as-previous group, plus for each kind the entry links: its
// same-as-previous bit when the format has it, else its public kind bit.
uint32_t HeaderFooterGeometryFlags(const SectionEntry& entry, uint32_t format_flags);

// Header and footer kinds, windows and positions of the page whose first line has these page
// numbers; page_top and page_bottom of the geometry must be filled.
void FillHeaderFooterGeometry(const SectionEntry& entry, const SectionFormat& format, int page_in_section,
                              int page_number, SectionGeometry* geometry,
                              HeaderFooterLookup lookup = LookUpHeaderFooterLink);

}  // namespace qd
