// Objects on pages and in views, as a host sees them: host-drawn objects asked to draw or to
// give their pictures, images and signature fields in page metafiles and SVG pages, the
// z-order of the layers, and text frames with their background and border.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "objects/object_paint_records.h"
#include "objects_fixture.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "render/export_records.h"
#include "render/render_test_support.h"
#include "support/svg_block.h"

namespace objects_test {
namespace {

// Exports pages and paints views that hold objects, and checks the result from a host's side.
// PaintingOwner plays the host: it notes draw and picture requests in Host() and leaves a tagged
// comment with the object's id in the metafile. ReadMetafile turns a page metafile into a list of
// named records and Sequence joins them into a string such as "M3 T H1 M4", so that drawing order
// can be compared as text; SVG pages are searched directly. Host() outlives a single test, so
// SetUp resets it, and tests clear its lists just before a rendering they count.
constexpr uint32_t kHostTag = 0x54534F48;  // a comment the test host writes where it draws

// The host of charts, barcodes and drawings: it draws a comment naming the object, and gives
// a metafile (form 7) or SVG text (form 8) as the picture.
// The packed records' fields, unpacked for the checks.
struct Draw {
  int size, id, on_page, kind;
  RECT rect;
};
struct Picture {
  int size, id, width, height, kind, form;
};

struct PaintingHost {
  std::vector<Draw> draws;
  std::vector<Picture> pictures;
  bool give_pictures = true;
};

// One static object, because the owner callback is a plain function and receives no pointer
// through which a test could pass its own state.
PaintingHost& Host() {
  static PaintingHost host;
  return host;
}

HGLOBAL MetafilePicture() {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0x80, 0));
  const RECT r{0, 0, 40, 20};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  // The first call, without a buffer, returns the size; the second copies the bits. GMEM_FIXED
  // makes the handle the memory address itself, which is why it can be cast to a byte pointer. The
  // metafile handle can go afterwards, and the block then belongs to the caller.
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
  GetEnhMetaFileBits(metafile, size, static_cast<BYTE*>(block));
  DeleteEnhMetaFile(metafile);
  return block;
}

HGLOBAL SvgPicture(uint32_t* size) {
  static const char kText[] = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"9\" height=\"9\"/></svg>";
  *size = sizeof kText - 1;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, *size);
  std::memcpy(block, kText, *size);
  return block;
}

LRESULT PaintingOwner(UINT message, WPARAM wparam, LPARAM lparam) {
  Owner().messages.push_back({message, wparam, lparam});
  switch (message) {
    case QDN_CREATEOBJECTWINDOW: return 1;
    case QDN_DRAWOBJECT: {
      const auto* record = reinterpret_cast<const qd::ObjectDrawRecord*>(lparam);
      Host().draws.push_back({record->size, record->id, record->on_page, record->kind, record->rect});
      // Two words, tag and id, are what ReadMetafile looks for to name the record H<id>. In a view
      // there is no metafile to hold the comment, and only the entry in draws shows that the host
      // was asked.
      const uint32_t comment[2] = {kHostTag, record->id};
      GdiComment(reinterpret_cast<HDC>(wparam), sizeof comment, reinterpret_cast<const BYTE*>(comment));
      return 1;
    }
    case QDN_GETOBJECTPICTURE: {
      auto* request = reinterpret_cast<qd::ObjectPictureRequest*>(lparam);
      Host().pictures.push_back({request->size, request->id, request->width, request->height, request->kind, request->form});
      if (!Host().give_pictures) return 0;
      if (request->form == qd::kPictureMetafile) {
        HGLOBAL block = MetafilePicture();
        request->picture_size = static_cast<uint32_t>(GlobalSize(block));
        return reinterpret_cast<LRESULT>(block);
      }
      return reinterpret_cast<LRESULT>(SvgPicture(&request->picture_size));
    }
    default: return 0;
  }
}

// What a page metafile records, in order: text records as "T", comments of the test host as
// "H<id>", ExportMarker records as "M<type>" (with their bytes kept), brushes as their colour.
struct Recorded {
  std::string what;
  std::vector<BYTE> bytes;
  COLORREF colour = 0;
};

// Takes over the metafile and deletes it, so the result of a message can be passed in directly. A
// null handle gives an empty list, which then fails the sequence checks.
std::vector<Recorded> ReadMetafile(HENHMETAFILE metafile) {
  std::vector<Recorded> out;
  if (!metafile) return out;
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  std::vector<BYTE> bits(size);
  GetEnhMetaFileBits(metafile, size, bits.data());
  DeleteEnhMetaFile(metafile);
  // Each metafile record starts with its type and its length in bytes, header included. A length
  // below 8 could keep the loop on the same spot, and one past the end would read outside the
  // buffer, so both stop the walk.
  for (size_t at = 0; at + 8 <= bits.size();) {
    DWORD type = 0, length = 0;
    std::memcpy(&type, bits.data() + at, 4);
    std::memcpy(&length, bits.data() + at + 4, 4);
    if (length < 8 || at + length > bits.size()) break;
    const BYTE* body = bits.data() + at + 8;
    if (type == EMR_EXTTEXTOUTW) out.push_back({"T", {}, 0});
    // After the 8-byte header come the handle index, the brush style and then the colour, which
    // puts the colour at offset 8 of the body; with the hatch the record takes 24 bytes.
    if (type == EMR_CREATEBRUSHINDIRECT && length >= 24) {
      LOGBRUSH brush{};
      std::memcpy(&brush.lbColor, body + 8, 4);
      out.push_back({"B", {}, brush.lbColor});
    }
    // A comment record is header, data size and data, so 20 bytes are needed for 8 bytes of data:
    // the tag and the word that follows it.
    if (type == EMR_GDICOMMENT && length >= 20) {
      DWORD data_size = 0;
      std::memcpy(&data_size, body, 4);
      uint32_t words[2] = {};
      if (data_size >= 8) std::memcpy(words, body + 4, 8);
      if (words[0] == kHostTag) out.push_back({"H" + std::to_string(words[1]), {}, 0});
      if (words[0] == qd::kExportMarkerTag) {
        // The data size is skipped, so the kept bytes begin with the tag at 0 and the marker type
        // at 4. The signature test relies on these offsets.
        out.push_back({"M" + std::to_string(words[1]), std::vector<BYTE>(body + 4, body + 4 + data_size), 0});
      }
    }
    at += length;
  }
  return out;
}

std::string Sequence(const std::vector<Recorded>& records, bool with_texts = false) {
  std::string s;
  for (const Recorded& r : records) {
    if (r.what == "B" || (r.what == "T" && !with_texts)) continue;
    // Only a text record ends the string in T, so this folds a run of text records into a single
    // T. Otherwise the expected strings would depend on how many pieces the text is drawn in.
    if (!s.empty() && s.back() == 'T' && r.what == "T") continue;
    if (!s.empty()) s += ' ';
    s += r.what;
  }
  return s;
}

class ObjectPainting : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    Host() = PaintingHost{};
    // The base class has to set up the editor first, as the callback is installed by a message to
    // it. From here on PaintingOwner answers the host's messages for this window.
    Send(QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&PaintingOwner));
  }
  std::vector<Recorded> Metafile() {
    return ReadMetafile(reinterpret_cast<HENHMETAFILE>(Send(QDM_GETPAGEMETAFILE, 1, LPARAM{qd::kExportBody})));
  }
  std::string Svg(uint16_t flags = qd::kExportBody) {
    qd::PageSvgRequest request{sizeof(qd::PageSvgRequest), flags, 0, 0};
    return qdtest::TakeSvgBlock(reinterpret_cast<HGLOBAL>(Send(QDM_GETPAGESVG, 1, reinterpret_cast<LPARAM>(&request))));
  }
  uint16_t InsertAt(uintptr_t kind, int32_t x, int32_t y, int32_t w, int32_t h, int32_t z = 0) {
    ObjectInsertRequest r = Request(1, x, y, w, h);
    r.z_order = z;
    return static_cast<uint16_t>(Insert(kind, r));
  }
  // An image loaded from an enhanced metafile: the image window can draw it but gives no
  // encoded picture, so SVG pages show its placeholder. From a file when a name is given.
  uint16_t InsertMetafileImage(const std::string& name) {
    HGLOBAL picture = MetafilePicture();
    // The bytes are copied so that the global block can be freed here. bits and path live until
    // the end of the method, past the Insert call that gets them through r.data.
    std::vector<uint8_t> bits(static_cast<const uint8_t*>(picture),
                              static_cast<const uint8_t*>(picture) + GlobalSize(picture));
    GlobalFree(picture);
    ObjectInsertRequest r = Request(1, 400, 300, 1500, 900);
    r.data_format = 7;
    std::u16string path;
    if (!name.empty()) {
      // The process id in the name keeps test runs going on at the same time from writing one
      // another's file.
      path = Wide((std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name)).string());
      // Each path character is narrowed by itself, which works for ASCII paths. The stream is a
      // temporary, so the file is flushed and closed by the end of this statement, before the
      // insertion that is given its name.
      std::ofstream(std::string(path.begin(), path.end()), std::ios::binary)
          .write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
      r.data = path.data();
    } else {
      r.data = bits.data();
      r.data_length = static_cast<DWORD>(bits.size());
    }
    return static_cast<uint16_t>(Insert(QDOBJ_IMAGE, r));
  }
};

TEST_F(ObjectPainting, HostObjectsOnAMetafilePageAreDrawnByTheHostAtTheirDeviceRectangle) {
  Type(u"words on the page");
  const uint16_t chart = InsertAt(QDOBJ_CHART, 700, 400, 2000, 1000);
  ASSERT_NE(chart, 0);
  Host().draws.clear();
  const std::vector<Recorded> page = Metafile();
  ASSERT_EQ(Host().draws.size(), 1u);
  const Draw& d = Host().draws[0];
  EXPECT_EQ(d.size, 30);
  EXPECT_EQ(d.id, chart);
  EXPECT_EQ(d.on_page, 1) << "a page";
  EXPECT_EQ(d.kind, 7);
  // The page metafile is laid out in twips: the device rectangle is the object's.
  EXPECT_EQ(d.rect.left, 700);
  EXPECT_EQ(d.rect.top, 400);
  EXPECT_EQ(d.rect.right, 2700);
  EXPECT_EQ(d.rect.bottom, 1400);
  EXPECT_EQ(Sequence(page), "M3 H" + std::to_string(chart) + " M4") << "in front: after the text";
  EXPECT_EQ(Sequence(page, true), "M3 T H" + std::to_string(chart) + " M4");
}

TEST_F(ObjectPainting, AViewAsksTheHostToDrawAtTheMovedOrigin) {
  const uint16_t chart = InsertAt(QDOBJ_CHART, 300, 150, 1500, 750);
  ASSERT_NE(chart, 0);
  Host().draws.clear();
  (void)rendertest::PaintClient(editor_, 400, 300);
  ASSERT_FALSE(Host().draws.empty());
  const Draw& d = Host().draws.back();
  EXPECT_EQ(d.on_page, 0) << "a view";
  EXPECT_EQ(d.kind, 7);
  // The rectangle starts at 0 although the object stands at 300, 150: the device context's origin
  // has been moved to the object. A pixel is 15 twips, so 1500 x 750 becomes 100 x 50.
  EXPECT_EQ(d.rect.left, 0);
  EXPECT_EQ(d.rect.top, 0);
  EXPECT_EQ(d.rect.right, 100) << "1500 twips at 96 dpi";
  EXPECT_EQ(d.rect.bottom, 50);
}

TEST_F(ObjectPainting, ObjectsBehindTheTextComeFirstInAscendingZOrder) {
  Type(u"text over the objects");
  const auto kBottom = static_cast<int32_t>(0x80000000);
  // Both ask for the very bottom, so the later one goes below the earlier and is painted before
  // it.
  const uint16_t first = InsertAt(QDOBJ_CHART, 100, 100, 900, 500, kBottom);
  const uint16_t second = InsertAt(QDOBJ_BARCODE, 200, 150, 900, 500, kBottom);  // below the first
  const uint16_t front = InsertAt(QDOBJ_DRAWING, 300, 200, 900, 500);
  ASSERT_TRUE(first && second && front);
  EXPECT_EQ(Sequence(Metafile(), true), "M3 H" + std::to_string(second) + " H" + std::to_string(first) + " T H" +
                                            std::to_string(front) + " M4");
}

TEST_F(ObjectPainting, ObjectsInTheTextAreDrawnWithTheirLineOnlyOnce) {
  Type(u"ab");
  // The caret stands between a and b, so the chart becomes a character of the line and is painted
  // with it. Were the z-order pass to paint it as well, the sequence would show H twice.
  Select(1, 1);
  const auto chart = static_cast<uint16_t>(Insert(QDOBJ_CHART, Request(0, 0, 0, 600, 300)));
  ASSERT_NE(chart, 0);
  Host().draws.clear();
  EXPECT_EQ(Sequence(Metafile()), "M3 H" + std::to_string(chart) + " M4") << "the z-order walkers pass z-order 0";
  ASSERT_EQ(Host().draws.size(), 1u);
  EXPECT_EQ(Host().draws[0].rect.bottom - Host().draws[0].rect.top, 300);
  EXPECT_EQ(Host().draws[0].rect.bottom, Baseline(1)) << "on the baseline";
}

TEST_F(ObjectPainting, ASignatureFieldLiesBetweenItsMarkers) {
  const std::u16string path = Wide(WritePng("signature_page.png", 20, 10));
  ObjectInsertRequest r = Request(1, 500, 500, 1800, 900);
  r.data = const_cast<char16_t*>(path.c_str());
  const auto field = static_cast<uint16_t>(Insert(QDOBJ_SIGNATURE, r));
  ASSERT_NE(field, 0);
  ASSERT_EQ(Send(QDM_SETOBJECTNAME, field, reinterpret_cast<LPARAM>(u"Signer")), 1);
  const std::vector<Recorded> page = Metafile();
  EXPECT_EQ(Sequence(page), "M3 M17 M18 M4");
  const Recorded* start = nullptr;
  for (const Recorded& m : page) {
    if (m.what == "M17") start = &m;
  }
  ASSERT_NE(start, nullptr);
  // Nine 32-bit values take 36 bytes; the name takes 6 characters and a zero at 2 bytes each, 14
  // in all.
  ASSERT_EQ(start->bytes.size(), 36u + 14u);
  int32_t v[9] = {};
  std::memcpy(v, start->bytes.data(), 36);
  // The first two values are the tag and the marker type. Then come left, top, right and bottom,
  // so 500 + 1800 gives 2300 and 500 + 900 gives 1400.
  EXPECT_EQ(v[2], 500);
  EXPECT_EQ(v[3], 500);
  EXPECT_EQ(v[4], 2300);
  EXPECT_EQ(v[5], 1400);
  EXPECT_EQ(v[6], 0);
  EXPECT_EQ(v[7], 14) << "\"Signer\" and its zero";
  EXPECT_EQ(v[8], 0) << "no info string";
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(start->bytes.data() + 36), 6), u"Signer");
}

TEST_F(ObjectPainting, ASignatureFieldWithoutAPictureShowsTheGreyPlaceholder) {
  const auto field = static_cast<uint16_t>(Insert(QDOBJ_SIGNATURE, Request(1, 500, 500, 2000, 600)));
  ASSERT_NE(field, 0);
  const std::vector<Recorded> page = Metafile();
  bool inside = false;
  std::vector<COLORREF> brushes;
  // Only brushes made between the field's start and end markers count, so those of the rest of the
  // page do not disturb the check.
  for (const Recorded& r : page) {
    if (r.what == "M17") inside = true;
    if (r.what == "M18") inside = false;
    if (inside && r.what == "B") brushes.push_back(r.colour);
  }
  ASSERT_EQ(brushes.size(), 2u) << "the ground and the bar";
  EXPECT_EQ(brushes[0], 0xF0F0F0u);
  EXPECT_EQ(brushes[1], 0x000000u);
}

TEST_F(ObjectPainting, ATrackedDeletionStrikesAnImageInTheText) {
  Type(u"ab");
  Select(1, 1);
  ASSERT_NE(InsertPng(40, 20, "struck_image.png"), 0);
  // Brushes made after the picture is drawn.
  const auto brushes_after_picture = [&]() {
    std::vector<COLORREF> brushes;
    for (const Recorded& r : Metafile()) {
      if (r.what == "B") brushes.push_back(r.colour);
    }
    return brushes;
  };
  const std::vector<COLORREF> plain = brushes_after_picture();
  Send(QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(u"Ann\0"));
  Send(QDM_SETBEHAVIOROPTIONS, 0, 0x40);
  SetFocus(editor_);
  // The caret goes before the picture's character, so that the Delete key acts on the image.
  Select(1, 1);
  Send(WM_KEYDOWN, VK_DELETE, 0);
  // The literal is split because \x01b would be read as one hexadecimal escape, the b included.
  ASSERT_EQ(RawText().substr(0, 3), std::u16string(u"a\x01" u"b")) << "the image stays, marked deleted";
  EXPECT_EQ(Send(QDM_GETRANGEFIELDCOUNT, 2), 1) << "a tracked deletion";
  const std::vector<COLORREF> struck = brushes_after_picture();
  EXPECT_EQ(struck.size(), plain.size() + 1) << "one band in the change's colour";
}

TEST_F(ObjectPainting, PositionedObjectsAreExportedWithTheirPageOnly) {
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
  RECT margins{1134, 720, 1134, 720};
  ASSERT_NE(Send(QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
  // 1400 twips remain between the margins of 720 above and below. The fifteen lines typed next do
  // not fit into that, so a second page appears.
  const INT page_size[2] = {11906, 2 * 720 + 1400};
  ASSERT_NE(Send(QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(page_size)), 0);
  Type(u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15");
  ASSERT_GE(Send(QDM_GETPAGECOUNT, 0, 0), 2);
  const auto second_top = static_cast<int32_t>(Send(QDM_GETPAGETOP, 2, 0));
  ASSERT_GT(second_top, 0);
  // Positions count from the top of the document, so the second page's own top is added. The draw
  // below then reports 900, measured from that page.
  const uint16_t chart = InsertAt(QDOBJ_CHART, 2000, second_top + 900, 1000, 500);
  ASSERT_NE(chart, 0);
  Host().draws.clear();
  (void)ReadMetafile(reinterpret_cast<HENHMETAFILE>(Send(QDM_GETPAGEMETAFILE, 1, LPARAM{qd::kExportBody})));
  EXPECT_TRUE(Host().draws.empty()) << "not on the first page";
  (void)ReadMetafile(reinterpret_cast<HENHMETAFILE>(Send(QDM_GETPAGEMETAFILE, 2, LPARAM{qd::kExportBody})));
  ASSERT_EQ(Host().draws.size(), 1u);
  EXPECT_EQ(Host().draws[0].rect.top, 900) << "from the page's top";
}

TEST_F(ObjectPainting, HostObjectsOnSvgPagesComeAsTheHostsPictures) {
  const uint16_t chart = InsertAt(QDOBJ_CHART, 700, 400, 2000, 1000);
  const uint16_t barcode = InsertAt(QDOBJ_BARCODE, 700, 1600, 1000, 500);
  ASSERT_TRUE(chart && barcode);
  Host().pictures.clear();
  const std::string svg = Svg();
  ASSERT_EQ(Host().pictures.size(), 2u);
  EXPECT_EQ(Host().pictures[0].size, 40);
  EXPECT_EQ(Host().pictures[0].id, chart);
  EXPECT_EQ(Host().pictures[0].kind, 7);
  EXPECT_EQ(Host().pictures[0].form, 7) << "a chart gives an enhanced metafile";
  EXPECT_EQ(Host().pictures[0].width, 2000);
  EXPECT_EQ(Host().pictures[0].height, 1000);
  EXPECT_EQ(Host().pictures[1].kind, 8);
  EXPECT_EQ(Host().pictures[1].form, 8) << "a barcode gives SVG text";
  EXPECT_EQ(qdtest::CountOccurrences(svg, "<image"), 2) << svg;
  EXPECT_EQ(qdtest::CountOccurrences(svg, "data:image/svg+xml"), 2);
  EXPECT_NE(svg.find("x=\"700\""), std::string::npos);

  Host().give_pictures = false;
  EXPECT_EQ(qdtest::CountOccurrences(Svg(), "<image"), 0) << "no picture leaves the place empty";
}

TEST_F(ObjectPainting, AnImageWithoutItsPictureShowsItsPlaceholderOnSvgPages) {
  const uint16_t named = InsertMetafileImage("unreadable_picture.emf");
  ASSERT_NE(named, 0);
  std::string svg = Svg();
  EXPECT_EQ(qdtest::CountOccurrences(svg, "<image"), 0);
  EXPECT_NE(svg.find("unreadable_picture.emf"), std::string::npos) << svg;
  EXPECT_NE(svg.find("Arial"), std::string::npos);
  EXPECT_NE(svg.find("font-size=\"200\""), std::string::npos);
  // Deleted so that the next page holds the nameless image alone and the search for Arial cannot
  // find the first placeholder.
  ASSERT_EQ(Send(QDM_DELETEOBJECT, named), 2);

  ASSERT_NE(InsertMetafileImage(""), 0);
  svg = Svg();
  EXPECT_EQ(svg.find("Arial"), std::string::npos) << "no name to show";
  EXPECT_NE(svg.find("#dcdcdc"), std::string::npos) << svg;
  EXPECT_EQ(qdtest::CountOccurrences(svg, "<line"), 2) << "two red diagonals";
}

TEST_F(ObjectPainting, AnImageOnAnSvgPageIsItsEncodedPicture) {
  ASSERT_NE(InsertPng(40, 20, "svg_page_image.png"), 0);
  const std::string svg = Svg();
  EXPECT_EQ(qdtest::CountOccurrences(svg, "data:image/png"), 1) << svg;
}


class FramePainting : public ObjectPainting {
 protected:
  void SetUp() override {
    ObjectPainting::SetUp();
    Type(u"owner text");
  }
  // A frame at (1000, 1000) of 3000 x 1500 twips holding "frame text" on a coloured ground.
  void MakeFrame(uint16_t transparency, bool doubled = false) {
    ObjectInsertRequest r = Request(1, 1000, 1000, 3000, 1500);
    r.transparency = transparency;
    id_ = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, r));
    ASSERT_NE(id_, 0);
    // The frame's own window is needed for typing into it, and is found among the editor's
    // children by the control id 0x8007. The tests that make several frames delete one before they
    // make the next, so there is one to find.
    for (HWND h = GetWindow(editor_, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      if (GetDlgCtrlID(h) == 0x8007) frame_ = h;
    }
    ASSERT_NE(frame_, nullptr);
    Type(u"frame text", frame_);
    ASSERT_NE(Send(QDM_SETTEXTFRAMEBACKCOLOR, id_, LPARAM{kBack}), 0);
    if (doubled) Send(QDM_SETTEXTFRAMEOPTIONS, id_, 0x40);
  }
  // A COLORREF keeps red in the lowest byte, so its value is 0x563412, while SVG writes the same
  // colour as #123456.
  static constexpr COLORREF kBack = RGB(0x12, 0x34, 0x56);
  uint16_t id_ = 0;
  HWND frame_ = nullptr;
};

TEST_F(FramePainting, TransparencyDecidesTheBackground) {
  const struct {
    uint16_t transparency;
    bool filled;
    bool translucent;
  } cases[] = {{0, true, false}, {128, true, true}, {255, false, false}};
  for (const auto& c : cases) {
    MakeFrame(c.transparency);
    const std::string svg = Svg();
    const size_t fill = svg.find("fill=\"#123456\"");
    EXPECT_EQ(fill != std::string::npos, c.filled) << c.transparency << "\n" << svg;
    if (fill != std::string::npos) {
      // The fill attribute found above is 14 characters long, so the comparison starts right
      // behind it, and the 15 characters compared are the start of an opacity attribute.
      EXPECT_EQ(svg.compare(fill + 14, 15, " fill-opacity=\"") == 0, c.translucent) << c.transparency;
    }
    ASSERT_EQ(Send(QDM_DELETEOBJECT, id_), 2);
  }
}

TEST_F(FramePainting, ContentStartsInsideTheMarginsAndTheBorder) {
  // Margins 114 and 57, border 15: one width inside a single border, three inside a double one.
  const struct {
    bool doubled;
    // 1000 for the frame, 15 for one border width and 114 for the margin give 1129. A double
    // border takes three widths, 45, and gives 1159.
    const char* text_x;
    int frames;
  } cases[] = {{false, "x=\"1129 ", 4}, {true, "x=\"1159 ", 8}};
  for (const auto& c : cases) {
    MakeFrame(0, c.doubled);
    const std::string svg = Svg();
    const size_t text = svg.find(">frame text<");
    ASSERT_NE(text, std::string::npos) << svg;
    // Steps back to the tag that opens this text, so that x is looked up in its own attributes and
    // not in another line's.
    const size_t open = svg.rfind("<text", text);
    EXPECT_NE(svg.substr(open, text - open).find(c.text_x), std::string::npos) << svg;
    EXPECT_EQ(qdtest::CountOccurrences(svg, "fill=\"#000000\" stroke=\"none\"/>"), c.frames) << "bars of the borders";
    // The inner border starts two widths further in: 1000 + 2 * 15 = 1030.
    EXPECT_EQ(c.doubled, svg.find("<rect x=\"1030\" y=\"1030\"") != std::string::npos);
    ASSERT_EQ(Send(QDM_DELETEOBJECT, id_), 2);
  }
}

TEST_F(FramePainting, AFramesParagraphsAreOwnedByItsObjectId) {
  MakeFrame(0);
  // Ownership is looked for in an export with the structure flag; there the frame's text carries
  // its object id and the editor's own text 0.
  const std::string svg = Svg(qd::kExportBody | qd::kExportStructure);
  EXPECT_NE(svg.find("data-owner=\"" + std::to_string(id_) + "\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("data-owner=\"0\""), std::string::npos) << "the owner's own text";
  EXPECT_NE(rendertest::TextContents(svg).find("frame text"), std::string::npos);
}

// The selection frame an object window draws when asked: white handles outlined in grey at
// the corners and edge middles, a one-pixel grey frame inside the rectangle (96 dpi: handles
// of 8 pixels, bars of 1).
TEST_F(ObjectPainting, ASelectedObjectDrawsItsHandlesAndFrame) {
  const uint16_t chart = InsertAt(QDOBJ_CHART, 300, 150, 1500, 750);
  ASSERT_NE(chart, 0);
  auto window = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, chart));
  ASSERT_NE(window, nullptr);
  rendertest::Canvas canvas(200, 120);
  RECT all{0, 0, 200, 120};
  // On a black ground, what the frame leaves untouched stays black and can be probed as well.
  FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT rect{10, 10, 190, 110};
  EXPECT_EQ(SendMessageW(window, 2128, reinterpret_cast<WPARAM>(canvas.dc()), reinterpret_cast<LPARAM>(&rect)), 0);
  const std::vector<COLORREF> pixels = canvas.Pixels();
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 200 + x]; };
  const COLORREF white = 0xFFFFFF, grey = 0x7F7F7F, black = 0;
  // The rectangle ends before 190 and 110, so its last column is 189 and its last row 109. The
  // top-left handle covers 10 to 17: 14 is its inside, 17 its outline. x = 50 lies between two
  // handles, where the bar alone is drawn.
  struct Probe {
    int x, y;
    COLORREF colour;
    const char* what;
  } probes[] = {{14, 14, white, "top-left handle"},         {185, 105, white, "bottom-right handle"},
                {100, 14, white, "top middle handle"},       {14, 60, white, "left middle handle"},
                {14, 17, grey, "a handle's outline"},        {50, 10, grey, "the top bar"},
                {189, 40, grey, "the right bar"},            {50, 109, grey, "the bottom bar"},
                {50, 11, black, "inside the top bar"},       {100, 60, black, "the object itself"},
                {5, 5, black, "outside the rectangle"}};
  for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.colour) << p.what;
}

TEST_F(ObjectPainting, AViewPaintsTheHandlesOfTheSelectedObjectOnly) {
  const uint16_t chart = InsertAt(QDOBJ_CHART, 300, 150, 1500, 750);
  ASSERT_NE(chart, 0);
  const RECT band{0, 0, 400, 300};
  EXPECT_EQ(rendertest::PaintClient(editor_, 400, 300).Count(band, 0x7F7F7F), 0) << "not selected";
  auto window = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, chart));
  ASSERT_NE(window, nullptr);
  // Press and release at the same point make a click, which selects the chart without dragging it.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(Send(QDM_GETSELECTEDOBJECT, 0, 0), chart);
  const rendertest::ClientPicture picture = rendertest::PaintClient(editor_, 400, 300);
  // A 100 x 50 pixel chart: most of its four one-pixel bars, and white handles.
  EXPECT_GT(picture.Count(band, 0x7F7F7F), 200);
}

TEST_F(ObjectPainting, APageDrawnAsOnScreenShowsTheSelectionFrame) {
  const uint16_t chart = InsertAt(QDOBJ_CHART, 300, 150, 1500, 750);
  ASSERT_NE(chart, 0);
  auto window = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, chart));
  ASSERT_NE(window, nullptr);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(Send(QDM_GETSELECTEDOBJECT, 0, 0), chart);
  const auto grey = [&](WORD flags) {
    // A new canvas for each call, so nothing drawn by the first rendering counts in the second.
    rendertest::Canvas canvas(800, 1100);
    QDPAGERENDERREQUEST request{};
    request.size = sizeof(request);
    request.page = 1;
    request.zoom = 100;
    request.flags = flags;
    EXPECT_EQ(Send(QDM_PRINTPAGE, reinterpret_cast<WPARAM>(canvas.dc()), reinterpret_cast<LPARAM>(&request)), 1);
    const std::vector<COLORREF> pixels = canvas.Pixels();
    return std::count(pixels.begin(), pixels.end(), COLORREF{0x7F7F7F});
  };
  EXPECT_EQ(grey(0), 0) << "printed: no frame";
  EXPECT_GT(grey(QDPAGE_AS_ON_SCREEN), 100) << "as on the screen: the selected chart's frame";
}

TEST_F(ObjectPainting, AHeadersPositionedObjectIsOnItsExportedPage) {
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);  // pages, where headers show
  Type(u"body");
  ASSERT_EQ(Send(QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  auto header = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x1, 0));
  ASSERT_NE(header, nullptr);
  // The header is a window of its own, so the callback is set on it too; SetUp set it only for the
  // editor.
  SendMessageW(header, QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&PaintingOwner));
  const auto chart = static_cast<uint16_t>(Insert(QDOBJ_CHART, Request(1, 400, 100, 1500, 300), header));
  ASSERT_NE(chart, 0);
  const auto drawn = [&](LPARAM parts) {
    Host().draws.clear();
    (void)ReadMetafile(reinterpret_cast<HENHMETAFILE>(Send(QDM_GETPAGEMETAFILE, 1, parts)));
    int n = 0;
    // Each matching request adds one; draw requests for a view, with on_page 0, are left out.
    for (const Draw& d : Host().draws) n += d.on_page == 1 && d.kind == 7;
    return n;
  };
  EXPECT_EQ(drawn(LPARAM{qd::kExportBody}), 0) << "without the headers";
  EXPECT_EQ(drawn(LPARAM{qd::kExportBody | qd::kExportHeadersFooters}), 1) << "once, with its header";
}

}  // namespace
}  // namespace objects_test
