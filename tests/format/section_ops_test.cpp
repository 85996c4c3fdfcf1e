// Section operations without a window: the change rules of a working copy, the column edges
// and geometry of the page view, the new-page rule of section breaks, and the paper list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/paper_sizes.h"
#include "format/section_geometry.h"
#include "format/section_ops.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "store/section_entries.h"
#include "store/store_fixture.h"

namespace qd {
namespace {

// The working copy that a change is applied to: the default page of 11906 by 16838 with margins of
// 1134, which leaves 9638 for the text, and no column values.
SectionValues DefaultValues() {
  SectionValues v{};
  InitDefaultSectionFormat(&v.format);
  return v;
}

// A change record in which each field says "leave as it is". Tests then set just the fields they
// want changed.
SectionValues Change() {
  SectionValues c;
  InitSectionChange(&c);
  return c;
}

// The smallest content that the columns and the text must still hold, 200 and 300 twips.
constexpr ContentExtent kMinimum{200, 300};

TEST(SectionChange, UnchangedRecordChangesNothing) {
  SectionValues v = DefaultValues();
  ASSERT_EQ(kOk, ChangeSectionValues(kChangeWholeRecord, Change(), kMinimum, &v));
  SectionFormat expected{};
  InitDefaultSectionFormat(&expected);
  // Both records start zeroed and get the same defaults, so comparing the bytes covers the whole
  // format without naming its fields.
  EXPECT_EQ(0, std::memcmp(&expected, &v.format, sizeof(expected)));
  EXPECT_TRUE(v.columns.empty());
}

TEST(SectionChange, LandscapeWithoutSizeTurnsThePage) {
  SectionValues v = DefaultValues();
  SectionValues c = Change();
  // Only the orientation is given. Width and height still say unchanged, which is what makes the
  // call swap 11906 and 16838.
  c.format.flags = kSectionLandscape;
  ASSERT_EQ(kOk, ChangeSectionValues(kChangeWholeRecord, c, kMinimum, &v));
  EXPECT_EQ(PageWidth(v.format), 16838);
  EXPECT_EQ(PageHeight(v.format), 11906);
  EXPECT_EQ(v.format.flags & kSectionOrientation, kSectionLandscape);
  // With a size given the page is not turned; only the bits change.
  SectionValues w = DefaultValues();
  // Despite its name, text_width in a change record is the width of the page: PageWidth gives back
  // the same 11000.
  c.format.text_width = 11000;
  ASSERT_EQ(kOk, ChangeSectionValues(kChangeWholeRecord, c, kMinimum, &w));
  EXPECT_EQ(PageWidth(w.format), 11000);
  EXPECT_EQ(PageHeight(w.format), 16838);
}

TEST(SectionChange, RefusalsByCode) {
  struct Case {
    const char* what;
    void (*fill)(SectionValues*);
    ErrorCode code;
  };
  // Most rows sit close to a limit. A page height of 2400 less two margins of 1134 leaves 132,
  // under the minimum of 300. The distance 8420 is one more than half of 16838. Forty columns have
  // no room, as 39 default gaps of 283 already exceed 9638. The widths 5000 + 4639 are one over
  // 9638, and 150 is under the minimum of 200 although the sum would fit.
  const Case cases[] = {
      {"text too narrow", [](SectionValues* c) { c->format.text_width = 2000; }, kErrorTextTooNarrow},
      {"text too low", [](SectionValues* c) { c->format.text_height = 2400; }, kErrorTextTooLow},
      {"footer distance", [](SectionValues* c) { c->format.first_footer_distance = 8420; }, kErrorHeaderDistance},
      {"equal columns", [](SectionValues* c) { c->format.columns = 40; c->format.flags = kSectionEqualColumns; },
       kErrorColumnsTooNarrow},
      {"too wide", [](SectionValues* c) {
         c->format.columns = 2; c->format.flags = kSectionExplicitColumns; c->columns = {5000, 4639, 0}; },
       kErrorColumnsTooWide},
      {"below the content", [](SectionValues* c) {
         c->format.columns = 2; c->format.flags = kSectionExplicitColumns; c->columns = {150, 4000, 100}; },
       kErrorColumnsTooNarrow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SectionValues change = Change();
    c.fill(&change);
    SectionValues v = DefaultValues();
    EXPECT_EQ(c.code, ChangeSectionValues(kChangeWholeRecord, change, kMinimum, &v));
  }
  // The limits themselves pass.
  SectionValues change = Change();
  change.format.columns = 2;
  change.format.flags = kSectionExplicitColumns;
  // 5000 + 4638 + 0 is exactly the 9638 available, one less than the refused row above.
  change.columns = {5000, 4638, 0};
  SectionValues v = DefaultValues();
  EXPECT_EQ(kOk, ChangeSectionValues(kChangeWholeRecord, change, kMinimum, &v));
  EXPECT_EQ(v.columns, change.columns);
}

TEST(SectionChange, ExplicitColumnsWithoutValuesGetEqualOnes) {
  SectionValues v = DefaultValues();
  SectionValues c = Change();
  c.format.columns = 3;
  c.format.flags = kSectionExplicitColumns;
  c.format.column_gap = 400;
  ASSERT_EQ(kOk, ChangeSectionValues(kChangeWholeRecord, c, kMinimum, &v));
  // Widths come first, then the gaps, so three columns have five values. Two gaps of 400 leave
  // 8838, and a third of that is 2946.
  EXPECT_EQ(v.columns, (std::vector<int32_t>{2946, 2946, 2946, 400, 400}));
  // Back to one column: equal widths, no values.
  SectionValues one = Change();
  one.format.columns = 1;
  ASSERT_EQ(kOk, ChangeSectionValues(kChangeWholeRecord, one, kMinimum, &v));
  EXPECT_TRUE(v.columns.empty());
  // 0x60 covers the bits for the column mode. The change gave no flags, so going back to one
  // column must itself replace the explicit mode.
  EXPECT_EQ(v.format.flags & 0x60u, kSectionEqualColumns);
}

TEST(SectionColumns, EdgesOfEqualAndExplicitColumns) {
  SectionFormat f{};
  InitDefaultSectionFormat(&f);
  f.columns = 2;
  int32_t left = 0, right = 0, band_left = 0, band_right = 0;
  ASSERT_EQ(kOk, GetColumnEdges(f, 2, &left, &right, &band_left, &band_right));
  // Two equal columns with the default gap of 283 are (9638 - 283) / 2 = 4677 wide, rounded down,
  // so the second starts at 1134 + 4677 + 283 = 6094. The bands divide the gap, with 141 on this
  // side, and the outer bands run on to the page edges.
  EXPECT_EQ(left, 6094);
  EXPECT_EQ(right, 6094 + 4677);
  EXPECT_EQ(band_left, 6094 - 141);
  EXPECT_EQ(band_right, PageWidth(f));
  ASSERT_EQ(kOk, GetColumnEdges(f, 1, &left, &right, &band_left, &band_right));
  EXPECT_EQ(band_left, 0);
  EXPECT_EQ(band_right, 1134 + 4677 + 141);
  // Columns count from 1, so both 0 and one past the last are refused.
  EXPECT_EQ(kErrorBadColumn, GetColumnEdges(f, 0, &left, &right, &band_left, &band_right));
  EXPECT_EQ(kErrorBadColumn, GetColumnEdges(f, 3, &left, &right, &band_left, &band_right));

  int32_t values[3] = {3000, 6000, 600};  // widths, then the gap
  // The old mode bits are cleared first, or the equal mode would stay set beside the explicit one.
  f.flags = (f.flags & ~0x60u) | kSectionExplicitColumns;
  // The format only points to the local array, which must therefore stay alive for the calls that
  // follow.
  f.column_array = values;
  f.separator_width = 100;
  ASSERT_EQ(kOk, GetColumnEdges(f, 2, &left, &right, &band_left, &band_right));
  EXPECT_EQ(left, 1134 + 3600);
  EXPECT_EQ(right, 1134 + 3600 + 6000);
  // The gap of 600 less the separator's 100 leaves 250 on each side of it. The band starts at 4734
  // - 350 = 4384, left of the separator, so the separator lies in the band of the column to its
  // right.
  EXPECT_EQ(band_left, left - 100 - 250);
}

TEST(PaperList, BuiltInPapersAndTheirEnd) {
  HGLOBAL list = GetPaperList(nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  // The handle is used directly as a pointer, which works for fixed global memory without a lock.
  // The caller owns the list and frees it with GlobalFree.
  const auto* entries = static_cast<const PaperEntry*>(list);
  EXPECT_EQ(GlobalSize(list), (kBuiltInPaperCount + 1) * sizeof(PaperEntry));
  EXPECT_EQ(std::u16string(entries[0].name), u"Letter");
  EXPECT_EQ(entries[0].width, 12240);
  EXPECT_EQ(entries[0].height, 15840);
  EXPECT_EQ(std::u16string(entries[7].name), u"A4");
  EXPECT_EQ(entries[7].width, 11906);
  EXPECT_EQ(entries[7].height, 16838);
  EXPECT_EQ(std::u16string(entries[kBuiltInPaperCount - 1].name), u"PRC Envelope #9 Rotated");
  const PaperEntry zero{};
  // A record of zeros follows the last paper and is how a reader finds the end, as no count is
  // returned.
  EXPECT_EQ(0, std::memcmp(&entries[kBuiltInPaperCount], &zero, sizeof(zero)));
  EXPECT_EQ(GlobalFree(list), nullptr);
}

// A fake printer: two papers, the second with a name that fills all 64 characters.
int g_size_count = 2;
// Answers in the manner of DeviceCapabilities: with a null output it only returns the count, and
// with a buffer it fills that too. Capabilities it does not know give -1.
int FakePrinter(const WCHAR* /*device*/, const WCHAR* /*port*/, WORD capability, WCHAR* output) {
  if (capability == DC_PAPERNAMES) {
    if (output != nullptr) {
      std::memset(output, 0, 2 * kPaperNameLength * sizeof(WCHAR));
      std::memcpy(output, u"A4", 2 * sizeof(WCHAR));
      // Names are fixed fields of 64 characters, and one that fills its field has no terminator.
      // This one makes the list code cut the name.
      for (int i = 0; i < kPaperNameLength; ++i) output[kPaperNameLength + i] = u'x';
    }
    return 2;
  }
  if (capability == DC_PAPERSIZE) {
    if (output != nullptr) {
      // Paper sizes are POINTs in tenths of a millimetre, passed through the same WCHAR pointer.
      // 2100 becomes 2100 * 1440 / 254 = 11906 twips after rounding, and 1000 becomes 5669.
      auto* sizes = reinterpret_cast<POINT*>(output);
      sizes[0] = POINT{2100, 2970};
      sizes[1] = POINT{1000, 1000};
    }
    return g_size_count;
  }
  return -1;
}

TEST(PaperList, PrinterPapersAndDisagreeingCounts) {
  // Set again here because this test leaves the count at 3, which would matter when tests are
  // repeated in one run.
  g_size_count = 2;
  HGLOBAL list = GetPaperList(u"Fake", u"LPT1:", FakePrinter);
  ASSERT_NE(list, nullptr);
  const auto* entries = static_cast<const PaperEntry*>(list);
  EXPECT_EQ(entries[0].width, 11906);
  EXPECT_EQ(entries[1].width, 5669);
  EXPECT_EQ(entries[1].name[kPaperNameLength - 1], 0) << "a full-length name is cut to stay terminated";
  EXPECT_EQ(entries[2].width, 0);
  GlobalFree(list);
  g_size_count = 3;
  // Names and sizes are matched by position, so three sizes for two names give no list at all
  // rather than a partial one.
  EXPECT_EQ(GetPaperList(u"Fake", u"LPT1:", FakePrinter), nullptr);
}

// ---- over a document of the store ----

class SectionDocument : public testing_store::StoreTest {
 protected:
  void Type(const std::u16string& text) {
    ASSERT_EQ(kOk, InsertDeleteText(instance(), first(), 0, static_cast<int>(text.size()), text.data(), true, 0));
  }
  // Takes the entry number counted from 1. An entry stores just the id of its format, so the
  // values are fetched from the section store.
  SectionFormat FormatOfEntry(uint16_t index) {
    SectionFormat f{};
    EXPECT_GT(sections().GetSectionFormat(first()->sections[static_cast<uint16_t>(index - 1)].format_id, &f), 0);
    return f;
  }
};

TEST_F(SectionDocument, ContinuousSectionBeginsNewPageAfterColumnsOrOtherSize) {
  Type(u"one\ntwo\nthree");
  // Offset 4 is the start of "two". The new section asks to go on on the same page, so a page
  // break before it can come only from how it differs from section 1.
  ASSERT_EQ(kOk, InsertSectionEntry(first(), 4, 0, nullptr, kSectionSamePage, instance()));
  ASSERT_EQ(2, first()->sections.count);
  EXPECT_FALSE(SectionBeginsNewPage(first(), 2)) << "same size, one column";

  SectionValues columns = Change();
  columns.format.columns = 2;
  columns.format.flags = kSectionEqualColumns;
  int32_t range[2] = {};
  int changed = 0;
  ASSERT_EQ(kOk, ApplySectionFormat(instance(), 1, kChangeWholeRecord, columns, range, &changed));
  EXPECT_EQ(changed, 1);
  // The range reported is the text of the changed section, offsets 0 to 4. Section 2 is untouched,
  // yet its answer below changes because the rule looks at the section before it.
  EXPECT_EQ(range[0], 0);
  EXPECT_EQ(range[1], 4);
  EXPECT_TRUE(SectionBeginsNewPage(first(), 2)) << "after two columns";

  // Section 1 goes back to one column before its size is changed, so that the last answer is due
  // to the width of 12000 against 11906 alone.
  SectionValues one = Change();
  one.format.columns = 1;
  ASSERT_EQ(kOk, ApplySectionFormat(instance(), 1, kChangeWholeRecord, one, range, &changed));
  EXPECT_FALSE(SectionBeginsNewPage(first(), 2));
  SectionValues size = Change();
  size.format.text_width = 12000;
  ASSERT_EQ(kOk, ApplySectionFormat(instance(), 1, kChangeWholeRecord, size, range, &changed));
  EXPECT_TRUE(SectionBeginsNewPage(first(), 2)) << "after another page size";
  const char* why = nullptr;
  EXPECT_TRUE(CheckDocument(instance(), &why)) << why;
}

TEST_F(SectionDocument, RefusedWalkLeavesEverySectionAsItWas) {
  Type(u"one\ntwo");
  ASSERT_EQ(kOk, InsertSectionEntry(first(), 4, 0, nullptr, kSectionNewPage, instance()));
  // Section 1 gets narrow margins first, so only section 2 refuses the wide columns.
  SectionValues margins = Change();
  for (int32_t& m : margins.format.margins) m = 100;
  int32_t range[2] = {};
  int changed = 0;
  ASSERT_EQ(kOk, ApplySectionFormat(instance(), 1, kChangeWholeRecord, margins, range, &changed));
  const int16_t before[2] = {first()->sections[0].format_id, first()->sections[1].format_id};
  // The columns need 5000 + 5000 + 200 = 10200. Section 1 has 11906 - 200 = 11706 after its
  // margins were narrowed and would accept them; section 2 still has 9638 and refuses. The walk
  // meets the accepting section first, so the ids below show that a later refusal leaves nothing
  // changed.
  SectionValues wide = Change();
  wide.format.columns = 2;
  wide.format.flags = kSectionExplicitColumns;
  wide.columns = {5000, 5000, 200};
  EXPECT_EQ(kErrorColumnsTooWide, ApplySectionFormat(instance(), kAllSections, kChangeWholeRecord, wide, range, &changed));
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(first()->sections[0].format_id, before[0]) << "the section that passed is not changed either";
  EXPECT_EQ(first()->sections[1].format_id, before[1]);
  EXPECT_EQ(FormatOfEntry(1).columns, 1);
}

TEST_F(SectionDocument, PageViewGeometryOfTheSecondColumn) {
  Type(u"some text");
  SectionValues columns = Change();
  columns.format.columns = 2;
  columns.format.flags = kSectionEqualColumns;
  int32_t range[2] = {};
  int changed = 0;
  ASSERT_EQ(kOk, ApplySectionFormat(instance(), kAllSections, kChangeWholeRecord, columns, range, &changed));
  instance()->view_mode = 0x100;
  SectionGeometry g{};
  ASSERT_EQ(kOk, GetSectionGeometry(instance(), first(), 4, 0, kGeometryHorizontal | kGeometryVertical, 1, 2, &g));
  EXPECT_EQ(g.filled, kGeometryHorizontal | kGeometryVertical);
  // Column 2 was asked for and starts at 6094, while the text edges below span the whole area
  // between the margins rather than one column.
  EXPECT_EQ(g.column_left, 6094);
  EXPECT_EQ(g.text_left, 1134);
  EXPECT_EQ(g.text_right, 1134 + 9638);
  EXPECT_EQ(g.page_right, 11906);
  EXPECT_EQ(g.section_number, 1);
  EXPECT_EQ(g.columns, 2);
  EXPECT_EQ(g.page_bottom - g.page_top, 16838);
  EXPECT_EQ(g.next_page_top, g.page_bottom + 567);
  EXPECT_EQ(g.header_top, -1);
  EXPECT_EQ(kErrorBadColumn, GetSectionGeometry(instance(), first(), 4, 0, kGeometryHorizontal, 1, 3, &g));
  // The same column 2 is passed, but offset 0 is where the section starts, so the argument gives
  // way to column 1.
  ASSERT_EQ(kOk, GetSectionGeometry(instance(), first(), 0, 0, kGeometryHorizontal, 1, 2, &g));
  EXPECT_EQ(g.column_left, 1134) << "a section start is in its first column";
  EXPECT_EQ(g.new_page, 1);
  // Outside the page view the section's two columns and the page margins do not count: the column
  // runs from 0 to the document width, although column 2 is still passed.
  instance()->view_mode = 0;
  instance()->document_width = 5000;
  ASSERT_EQ(kOk, GetSectionGeometry(instance(), first(), 4, 0, kGeometryHorizontal, 1, 2, &g));
  EXPECT_EQ(g.column_left, 0);
  EXPECT_EQ(g.column_right, 5000) << "the normal view is one column as wide as the view";
}

}  // namespace
}  // namespace qd
