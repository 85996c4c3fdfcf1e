// Page export as a host sees it, read back from what comes out: pages outside the document,
// the ExportMarker comment records of page metafiles, link brackets over several runs, and
// text drawn as glyph outlines with repeated characters referenced inside paragraph groups.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/test_user.h"
#include "fields/field_data_table.h"
#include "render/export_records.h"
#include "store/text_block.h"
#include "support/svg_block.h"
#include "support/utf8_text.h"
#include "tests/support/editor_fixture.h"

namespace {

constexpr int32_t kPageWidth = 11906;
constexpr int32_t kPageHeight = 2 * 720 + 1400;

// Paragraphs "wNN" one a line.
std::u16string Numbered(int count) {
  std::u16string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += u"\r\n";
    text += u'w';
    text += static_cast<char16_t>(u'0' + i / 10);
    text += static_cast<char16_t>(u'0' + i % 10);
  }
  return text;
}


// What a page metafile holds: its ExportMarker records in order and, for each, how many text
// records were recorded before it; the text records in all.
struct Marker {
  uint32_t type = 0;
  std::vector<BYTE> bytes;  // the whole record, tag and type included
  int texts_before = 0;

  int32_t Int(size_t offset) const {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
  }
  uint16_t Word(size_t offset) const {
    uint16_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 2);
    return v;
  }
};

// The ExportMarker records among the metafile's comments, in recording order; the metafile
// is deleted. *texts receives the number of text records.
std::vector<Marker> TakeMarkers(HENHMETAFILE metafile, int* texts = nullptr) {
  std::vector<Marker> markers;
  int text_records = 0;
  if (texts) *texts = 0;
  if (!metafile) return markers;
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  std::vector<BYTE> bits(size);
  EXPECT_EQ(GetEnhMetaFileBits(metafile, size, bits.data()), size);
  DeleteEnhMetaFile(metafile);
  for (size_t at = 0; at + 8 <= bits.size();) {
    DWORD type = 0, record_size = 0;
    std::memcpy(&type, bits.data() + at, 4);
    std::memcpy(&record_size, bits.data() + at + 4, 4);
    if (record_size < 8 || at + record_size > bits.size()) {
      ADD_FAILURE() << "record at " << at << " runs past the metafile";
      break;
    }
    if (type == EMR_EXTTEXTOUTW) ++text_records;
    if (type == EMR_GDICOMMENT && record_size >= 12) {
      DWORD data_size = 0;
      std::memcpy(&data_size, bits.data() + at + 8, 4);
      const BYTE* data = bits.data() + at + 12;
      uint32_t tag = 0;
      if (data_size >= 8 && 12 + data_size <= record_size) std::memcpy(&tag, data, 4);
      if (tag == qd::kExportMarkerTag) {
        Marker m;
        m.texts_before = text_records;
        std::memcpy(&m.type, data + 4, 4);
        m.bytes.assign(data, data + data_size);
        markers.push_back(std::move(m));
      }
    }
    at += record_size;
  }
  if (texts) *texts = text_records;
  return markers;
}

class ExportAcceptanceTest : public qdtest::EditorTest {
 protected:
  // A page-view window with small pages (five lines each) holding the text.
  HWND PageView(const std::u16string& text) {
    HWND w = Create(nullptr, RECT{10, 10, 410, 310});
    EXPECT_NE(w, nullptr);
    EXPECT_EQ(SendMessageW(w, QDM_SETVIEWMODE, 0x0103, 0), 1);
    SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    RECT margins{1134, 720, 1134, 720};
    EXPECT_NE(SendMessageW(w, QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    const INT page_size[2] = {kPageWidth, kPageHeight};
    EXPECT_NE(SendMessageW(w, QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(page_size)), 0);
    QdTestPump();
    return w;
  }
  HWND NormalView(const std::u16string& text) {
    HWND w = Create(nullptr, RECT{10, 10, 610, 310});
    EXPECT_NE(w, nullptr);
    SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    QdTestPump();
    return w;
  }
  static HGLOBAL PageSvgBlock(HWND w, WPARAM page, uint16_t flags) {
    qd::PageSvgRequest request{sizeof(qd::PageSvgRequest), flags, 0, 0};
    return reinterpret_cast<HGLOBAL>(SendMessageW(w, QDM_GETPAGESVG, page, reinterpret_cast<LPARAM>(&request)));
  }
  static std::string PageSvg(HWND w, WPARAM page, uint16_t flags) {
    return qdtest::TakeSvgBlock(PageSvgBlock(w, page, flags));
  }
  static HENHMETAFILE PageMetafile(HWND w, WPARAM page, uint16_t flags) {
    return reinterpret_cast<HENHMETAFILE>(SendMessageW(w, QDM_GETPAGEMETAFILE, page, LPARAM{flags}));
  }
  // Gives the characters [from, to) (0-based) three text colours, one run each, and makes
  // them one link field: no message inserts fields yet, so the runs are marked directly.
  // With a target, the link's type data holds it as a zero-terminated UTF-16 text.
  void MakeLinkOverThreeRuns(HWND w, int from, int to, const std::u16string& target = {}) {
    const int cuts[4] = {from, from + 1, to - 1, to};
    const COLORREF colours[3] = {0x0000C0, 0x00C000, 0xC00000};
    for (int i = 0; i < 3; ++i) {
      const INT range[2] = {cuts[i + 1], cuts[i]};
      SendMessageW(w, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
      SendMessageW(w, QDM_SETCHARCOLORS, 0, LPARAM{static_cast<LONG>(colours[i])});
    }
    WithInstance(w, [&](qd::CEditorInstance* instance) {
      int field_runs = 0;
      for (qd::CharRun& run : instance->first_block->runs) {
        const int first = run.start - 1;
        if (!run.length || first < from || first + run.length > to) continue;
        run.field_id = 1;
        run.field_type = 1;  // link
        ++field_runs;
      }
      instance->field_count = 1;
      EXPECT_EQ(field_runs, 3) << "the link's text lies in three runs";
      if (!target.empty()) {
        const auto bytes = static_cast<uint32_t>((target.size() + 1) * sizeof(char16_t));
        EXPECT_EQ(qd::SetFieldData(instance, 1, 1, 0, bytes, target.c_str(), false), qd::kOk);
      }
    });
    QdTestPump();
  }
};

TEST_F(ExportAcceptanceTest, PagesOutsideThePageViewGiveNullWithoutAnError) {
  HWND w = PageView(Numbered(12));
  const auto pages = static_cast<int>(SendMessageW(w, QDM_GETPAGECOUNT, 0, 0));
  ASSERT_GE(pages, 2);
  for (int page = 1; page <= pages; ++page) {
    EXPECT_NE(PageSvg(w, static_cast<WPARAM>(page), qd::kExportBody).find("<svg"), std::string::npos) << page;
  }
  EXPECT_EQ(TakeError(), 0u);
  const WPARAM outside[] = {0, static_cast<WPARAM>(pages + 1), static_cast<WPARAM>(pages + 7),
                            static_cast<WPARAM>(-1)};
  for (const WPARAM page : outside) {
    for (const uint16_t flags : {uint16_t{0}, uint16_t(qd::kExportBody | qd::kExportStructure | qd::kExportOutlines)}) {
      EXPECT_EQ(PageSvgBlock(w, page, flags), nullptr) << "page " << static_cast<int64_t>(page);
      EXPECT_EQ(TakeError(), 0u) << "page " << static_cast<int64_t>(page);
      EXPECT_EQ(PageMetafile(w, page, flags), nullptr) << "metafile page " << static_cast<int64_t>(page);
      EXPECT_EQ(TakeError(), 0u) << "metafile page " << static_cast<int64_t>(page);
    }
  }
  EXPECT_NE(PageSvg(w, static_cast<WPARAM>(pages), qd::kExportBody).find("<svg"), std::string::npos)
      << "the last page still renders after the refusals";
}

// Without the body (flag 0x4) a page metafile holds the page brackets and nothing else; with
// it the brackets stand first and last around the body's drawing.
TEST_F(ExportAcceptanceTest, PageMetafileBracketsTheBodyWithTypeThreeAndFour) {
  HWND w = PageView(Numbered(12));
  struct Case {
    uint16_t flags;
    int page;
  } cases[] = {
      {0, 1},
      {qd::kExportHeadersFooters | qd::kExportBackground | qd::kExportDesk, 2},
      {qd::kExportStructure, 3},
      {qd::kExportBody, 1},
      {qd::kExportBody | qd::kExportStructure, 2},
  };
  for (const Case& c : cases) {
    HENHMETAFILE metafile = PageMetafile(w, static_cast<WPARAM>(c.page), c.flags);
    ASSERT_NE(metafile, nullptr) << c.flags;
    int texts = 0;
    const std::vector<Marker> markers = TakeMarkers(metafile, &texts);
    ASSERT_EQ(markers.size(), 2u) << "flags " << c.flags;
    const Marker& start = markers.front();
    EXPECT_EQ(start.type, qd::kMarkerPageStart);
    ASSERT_EQ(start.bytes.size(), 24u);
    EXPECT_EQ(start.Int(8), 0);
    EXPECT_EQ(start.Int(12), 0);
    EXPECT_EQ(start.Int(16), kPageWidth) << "page width in twips";
    EXPECT_EQ(start.Int(20), kPageHeight) << "page height in twips";
    const Marker& end = markers.back();
    EXPECT_EQ(end.type, qd::kMarkerPageEnd);
    EXPECT_EQ(end.bytes.size(), 8u);
    EXPECT_EQ(start.texts_before, 0) << "flags " << c.flags << ": the start comes first";
    EXPECT_EQ(end.texts_before, texts) << "flags " << c.flags << ": the end follows the body";
    EXPECT_EQ(texts > 0, (c.flags & qd::kExportBody) != 0) << "flags " << c.flags << ": a body only with 0x4";
  }
  EXPECT_EQ(TakeError(), 0u);
}

// A link whose text lies in three runs is one bracket, in a metafile and in SVG, and only
// with structure markers (its type data holds its target).
TEST_F(ExportAcceptanceTest, LinkOverThreeRunsIsOneBracket) {
  HWND w = NormalView(u"Go to the link now");
  MakeLinkOverThreeRuns(w, 10, 14, u"https://example.org/");
  const std::vector<Marker> with = TakeMarkers(PageMetafile(w, 1, qd::kExportBody | qd::kExportStructure));
  std::vector<uint32_t> types;
  for (const Marker& m : with) types.push_back(m.type);
  const std::vector<uint32_t> expected{qd::kMarkerPageStart, qd::kMarkerLinkStart, qd::kMarkerLinkEnd,
                                       qd::kMarkerPageEnd};
  EXPECT_EQ(types, expected);
  if (with.size() == 4) {
    const Marker& link = with[1];
    EXPECT_EQ(link.Word(8), 1u) << "field type: link";
    EXPECT_GE(link.bytes.size(), 14u) << "12 + 2 x length, the length not 0";
    EXPECT_EQ(link.bytes.size() % 2, 0u);
    EXPECT_EQ(link.Word(link.bytes.size() - 2), 0u) << "the target text ends with its zero";
    EXPECT_EQ(with[2].bytes.size(), 8u);
    // The text records: "Go to the ", the link's three runs, " now".
    EXPECT_EQ(link.texts_before, 1) << "the start stands before the link's first run";
    EXPECT_EQ(with[2].texts_before, 4) << "the end follows the link's last run";
  }
  EXPECT_EQ(TakeMarkers(PageMetafile(w, 1, qd::kExportBody)).size(), 2u) << "no structure markers without 0x400";
  const std::string svg = PageSvg(w, 1, qd::kExportBody | qd::kExportStructure);
  size_t links = 0;
  for (size_t at = svg.find("class=\"link\""); at != std::string::npos; at = svg.find("class=\"link\"", at + 1)) ++links;
  EXPECT_EQ(links, 1u);
  EXPECT_EQ(TakeError(), 0u);
}

// The runs of a link as above; without a target text
// neither export writes a link bracket, and the page brackets stay the only records.
TEST_F(ExportAcceptanceTest, LinkWithoutTargetTextWritesNoBracket) {
  HWND w = NormalView(u"Go to the link now");
  MakeLinkOverThreeRuns(w, 10, 14);
  const std::vector<Marker> markers = TakeMarkers(PageMetafile(w, 1, qd::kExportBody | qd::kExportStructure));
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0].type, qd::kMarkerPageStart);
  EXPECT_EQ(markers[1].type, qd::kMarkerPageEnd);
  const std::string svg = PageSvg(w, 1, qd::kExportBody | qd::kExportStructure);
  EXPECT_NE(svg.find(">in<"), std::string::npos) << "the link's middle run is drawn" << svg;
  EXPECT_EQ(svg.find("class=\"link\""), std::string::npos);
  EXPECT_EQ(TakeError(), 0u);
}

// ---- glyph outlines ----

std::string Attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string s(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return s;
}

std::string Href(const xmlNode* node) {
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    if (std::string(reinterpret_cast<const char*>(a->name)) != "href") continue;
    xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
    std::string s(value ? reinterpret_cast<const char*>(value) : "");
    xmlFree(value);
    return s;
  }
  return {};
}

bool Named(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(node->name)) == name;
}

bool IsGroupOfClass(const xmlNode* node, const char* cls) { return Named(node, "g") && Attribute(node, "class") == cls; }

bool HasAncestorOfClass(const xmlNode* node, const char* cls) {
  for (const xmlNode* p = node->parent; p; p = p->parent) {
    if (IsGroupOfClass(p, cls)) return true;
  }
  return false;
}

// One character block as written: its outlines and references, each reference naming the
// block's character it copies.
struct GlyphBlock {
  int paths = 0;
  std::vector<std::string> character_ids;  // the ids of the block's drawn characters, in order
  std::vector<std::string> references;     // the ids the <use> elements name
  std::vector<int> reference_dx;
  bool in_paragraph = false;
};

struct OutlineStructure {
  std::vector<GlyphBlock> blocks;
  int paragraphs = 0;
  int nested_paragraphs = 0;
  int text_elements = 0;
  bool parsed = false;
};

// block: the index of the character block the nodes lie in, -1 outside any.
void Walk(const xmlNode* node, OutlineStructure* out, int block) {
  for (const xmlNode* n = node; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    int inner = block;
    if (IsGroupOfClass(n, "paragraph")) {
      ++out->paragraphs;
      if (HasAncestorOfClass(n, "paragraph")) ++out->nested_paragraphs;
    } else if (IsGroupOfClass(n, "glyphs")) {
      out->blocks.push_back(GlyphBlock{});
      out->blocks.back().in_paragraph = HasAncestorOfClass(n, "paragraph");
      inner = static_cast<int>(out->blocks.size()) - 1;
    } else if (Named(n, "text")) {
      ++out->text_elements;
    }
    if (inner >= 0) {
      GlyphBlock& b = out->blocks[static_cast<size_t>(inner)];
      if (Named(n, "path")) ++b.paths;
      if (Named(n, "g") && !Attribute(n, "id").empty()) b.character_ids.push_back(Attribute(n, "id"));
      if (Named(n, "use")) {
        b.references.push_back(Href(n));
        b.reference_dx.push_back(std::atoi(Attribute(n, "x").c_str()));
      }
    }
    Walk(n->children, out, inner);
  }
}

OutlineStructure ReadOutlines(const std::string& svg) {
  OutlineStructure out;
  xmlDocPtr doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "page.svg", "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return out;
  out.parsed = true;
  Walk(xmlDocGetRootElement(doc), &out, -1);
  xmlFreeDoc(doc);
  return out;
}

std::u16string Repeat(const std::u16string& word, int times, const char16_t* between) {
  std::u16string text;
  for (int i = 0; i < times; ++i) {
    if (i) text += between;
    text += word;
  }
  return text;
}

// "level" as outlines: l, e and v drawn, the second e a reference to character 1 and the
// second l one to character 0; every block of characters inside its own paragraph's group,
// paragraph groups never nested (an unended paragraph would hold the next one) and none
// left without its text (an early end would leave a block outside).
TEST_F(ExportAcceptanceTest, LevelAsGlyphOutlinesDrawsThreeAndReferencesTwo) {
  struct Case {
    const char* name;
    std::u16string text;
    bool page_view;
    int paragraphs;
  } cases[] = {
      {"one word", u"level", false, 1},
      {"three paragraphs", Repeat(u"level", 3, u"\r\n"), false, 3},
      {"three paragraphs in page view", Repeat(u"level", 3, u"\r\n"), true, 3},
      {"one paragraph over several lines", Repeat(u"level", 40, u"\t"), true, 1},
  };
  const uint16_t flags = qd::kExportBody | qd::kExportOutlines | qd::kExportStructure;
  for (const Case& c : cases) {
    HWND w = c.page_view ? PageView(c.text) : NormalView(c.text);
    const std::string svg = PageSvg(w, 1, flags);
    const OutlineStructure s = ReadOutlines(svg);
    ASSERT_TRUE(s.parsed) << c.name << svg.substr(0, 2000);
    EXPECT_EQ(s.text_elements, 0) << c.name << ": no text drawn as text";
    EXPECT_EQ(s.paragraphs, c.paragraphs) << c.name;
    EXPECT_EQ(s.nested_paragraphs, 0) << c.name;
    int level_blocks = 0;
    for (const GlyphBlock& b : s.blocks) {
      EXPECT_TRUE(b.in_paragraph) << c.name;
      if (b.paths == 0 && b.references.empty()) continue;  // a tab: a character without outline
      ++level_blocks;
      ASSERT_EQ(b.paths, 3) << c.name << svg.substr(0, 3000);
      ASSERT_EQ(b.character_ids.size(), 3u) << c.name;
      ASSERT_EQ(b.references.size(), 2u) << c.name;
      EXPECT_EQ(b.references[0], "#" + b.character_ids[1]) << c.name << ": the second e copies the first";
      EXPECT_EQ(b.references[1], "#" + b.character_ids[0]) << c.name << ": the second l copies the first";
      EXPECT_GT(b.reference_dx[0], 0) << c.name;
      EXPECT_GT(b.reference_dx[1], b.reference_dx[0]) << c.name << ": l e v e lies between the two l";
    }
    EXPECT_GE(level_blocks, c.paragraphs) << c.name;
    DestroyWindow(w);
  }
  EXPECT_EQ(TakeError(), 0u);
}

// Outlines are asked for with 0x10; without it text stays text, with or without structure.
TEST_F(ExportAcceptanceTest, OutlinesOnlyWithTheirFlag) {
  HWND w = NormalView(u"level");
  struct Case {
    uint16_t flags;
    bool outlines;
    int paragraphs;
  } cases[] = {
      {qd::kExportBody, false, 0},
      {qd::kExportBody | qd::kExportStructure, false, 1},
      {qd::kExportBody | qd::kExportOutlines, true, 0},
  };
  for (const Case& c : cases) {
    const OutlineStructure s = ReadOutlines(PageSvg(w, 1, c.flags));
    ASSERT_TRUE(s.parsed) << c.flags;
    EXPECT_EQ(s.text_elements > 0, !c.outlines) << c.flags;
    EXPECT_EQ(s.blocks.empty(), !c.outlines) << c.flags;
    EXPECT_EQ(s.paragraphs, c.paragraphs) << c.flags;
  }
}

}  // namespace
