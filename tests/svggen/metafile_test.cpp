// Enhanced metafiles as SVG: a metafile's records drawn into a new document at its
// physical size, and damaged metafiles refused whole.
#include <cstring>

#include "qdwin/kernel.h"
#include "svg_test_support.h"

namespace svgtest {
namespace {

// Builds metafile records little-endian, each padded to 4 bytes.
class MetafileBuilder {
 public:
  MetafileBuilder() {
    // Header: bounds, frame (.01 mm), signature, and a 96 dpi reference device.
    Record(1, {0, 0, 199, 299, 0, 0, 5291, 7937, 0x464D4520, 0x10000, 0, 0, 0, 0, 0, 0, 960, 960, 254, 254, 0, 0, 0,
               0, 0});
  }
  void Record(uint32_t type, std::vector<uint32_t> words) {
    size_t start = bytes_.size();
    Put(type);
    Put(static_cast<uint32_t>(8 + words.size() * 4));
    for (uint32_t w : words) Put(w);
    ++records_;
    (void)start;
  }
  void Raw(uint32_t type, const std::vector<BYTE>& body) {
    Put(type);
    Put(static_cast<uint32_t>(8 + body.size()));
    bytes_.insert(bytes_.end(), body.begin(), body.end());
  }
  std::vector<BYTE> Finish() {
    Record(14, {0, 0, 20});
    std::vector<BYTE> out = bytes_;
    uint32_t total = static_cast<uint32_t>(out.size());
    std::memcpy(&out[48], &total, 4);
    return out;
  }

 private:
  void Put(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<BYTE>(v >> (8 * i)));
  }
  std::vector<BYTE> bytes_;
  int records_ = 0;
};

std::vector<BYTE> TextRecord(const std::u16string& text, int32_t x, int32_t y) {
  std::vector<uint32_t> w = {0, 0, 0, 0, 1, 0, 0, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                             static_cast<uint32_t>(text.size()), 76, 0, 0, 0, 0, 0, 0};
  std::vector<BYTE> body;
  for (uint32_t v : w)
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<BYTE>(v >> (8 * i)));
  for (char16_t c : text) {
    body.push_back(static_cast<BYTE>(c));
    body.push_back(static_cast<BYTE>(c >> 8));
  }
  while (body.size() % 4) body.push_back(0);
  return body;
}

std::vector<BYTE> FontRecord(int32_t height, int32_t weight, const std::u16string& face) {
  std::vector<BYTE> body(96, 0);
  uint32_t handle = 2;
  std::memcpy(&body[0], &handle, 4);
  std::memcpy(&body[4], &height, 4);
  std::memcpy(&body[20], &weight, 4);
  for (size_t i = 0; i < face.size(); ++i) {
    body[32 + i * 2] = static_cast<BYTE>(face[i]);
    body[33 + i * 2] = static_cast<BYTE>(face[i] >> 8);
  }
  return body;
}

std::vector<BYTE> SamplePicture() {
  MetafileBuilder emf;
  emf.Record(39, {1, 0, 0x0000FF, 0});          // solid red brush, object 1
  emf.Record(37, {1});                          // select it
  emf.Record(37, {0x80000008});                 // the stock null pen
  emf.Record(43, {10, 20, 110, 220});           // rectangle
  emf.Raw(82, FontRecord(-16, 700, u"Arial"));  // font, object 2
  emf.Record(37, {2});
  emf.Record(24, {0x00FF0000});                 // blue text
  emf.Record(22, {24});                         // TA_BASELINE
  emf.Raw(84, TextRecord(u"Hi", 20, 250));
  emf.Record(38, {3, 0, 2, 0, 0x00008000});      // green pen 2 wide, object 3
  emf.Record(37, {3});
  emf.Record(27, {0, 280});
  emf.Record(54, {190, 280});
  return emf.Finish();
}

HGLOBAL BlockOf(const std::vector<BYTE>& bytes) {
  HGLOBAL block = GlobalAlloc(0, bytes.size());
  if (block) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  if (block) GlobalUnlock(block);
  return block;
}

TEST(SvgMetafile, RecordsAreDrawnAtThePicturesPhysicalSize) {
  HGLOBAL block = BlockOf(SamplePicture());
  HSVGDOC doc = SVG_CreateFromEMF(block, 0);
  ASSERT_NE(doc, nullptr);
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(SVG_Delete(doc));
  GlobalFree(block);
  ASSERT_TRUE(svg.Ok());
  EXPECT_EQ(svg.Value("/s:svg/@viewBox"), "0 0 3000 4500");  // 52.91 x 79.37 mm
  // 96 dpi: fifteen twips a pixel.
  EXPECT_EQ(svg.Value("//s:rect/@x"), "150");
  EXPECT_EQ(svg.Value("//s:rect/@y"), "300");
  EXPECT_EQ(svg.Value("//s:rect/@width"), "1500");
  EXPECT_EQ(svg.Value("//s:rect/@height"), "3000");
  EXPECT_EQ(svg.Value("//s:rect/@fill"), "#ff0000");
  EXPECT_EQ(svg.Value("//s:rect/@stroke"), "none");
  EXPECT_EQ(svg.Value("//s:text"), "Hi");
  EXPECT_EQ(svg.Value("//s:text/@fill"), "#0000ff");
  EXPECT_EQ(svg.Value("//s:text/@font-size"), "240");
  EXPECT_EQ(svg.Value("//s:text/@font-weight"), "bold");
  EXPECT_EQ(svg.Value("//s:text/@x"), "300");
  EXPECT_EQ(svg.Value("//s:text/@y"), "3750");
  EXPECT_EQ(svg.Value("//s:line/@stroke"), "#008000");
  EXPECT_EQ(svg.Value("//s:line/@stroke-width"), "30");
  EXPECT_EQ(svg.Value("//s:line/@x2"), "2850");
}

TEST(SvgMetafile, DamagedMetafilesGiveNoDocument) {
  std::vector<BYTE> good = SamplePicture();
  std::vector<std::pair<const char*, std::vector<BYTE>>> cases;
  cases.push_back({"cut short", std::vector<BYTE>(good.begin(), good.end() - 12)});
  auto signature = good;
  signature[40] = 'X';
  cases.push_back({"no signature", signature});
  auto odd = good;
  odd[108 + 4] = 18;  // first record's size not a multiple of four
  cases.push_back({"odd record size", odd});
  auto huge = good;
  huge[108 + 4] = 0xF0;  // first record reaches past the end
  huge[108 + 5] = 0xFF;
  cases.push_back({"record past the end", huge});
  MetafileBuilder lying;
  lying.Record(3, {0, 0, 0, 0, 1000000, 1, 2});  // a polygon claiming a million points
  cases.push_back({"count past the record", lying.Finish()});
  for (auto& [name, bytes] : cases) {
    HGLOBAL block = BlockOf(bytes);
    HSVGDOC doc = SVG_CreateFromEMF(block, 0);
    EXPECT_EQ(doc, nullptr) << name;
    if (doc) SVG_Delete(doc);
    GlobalFree(block);
  }
  EXPECT_EQ(SVG_CreateFromEMF(nullptr, 0), nullptr);
  int not_a_block = 0;
  EXPECT_EQ(SVG_CreateFromEMF(&not_a_block, 0), nullptr);
}

TEST(SvgMetafile, AMetafilePictureFileIsNestedAsSvg) {
  std::vector<BYTE> picture = SamplePicture();
  Document doc;
  RECT box = Rect(0, 0, 3000, 4500);
  ASSERT_TRUE(SVG_DrawImageEx(doc, SVG_IMAGE_FILE, &box, picture.data(), static_cast<UINT>(picture.size()), 100,
                              nullptr));
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  EXPECT_EQ(svg.Value("//s:image/@x:href").rfind("data:image/svg+xml;base64,", 0), 0u);
}

}  // namespace
}  // namespace svgtest
