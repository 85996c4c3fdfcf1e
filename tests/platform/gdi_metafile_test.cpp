// Enhanced metafiles: a page recorded and played back gives the pixels of the page drawn
// directly; comments come back in order with their bytes; bytes round-trip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi_fixture.h"

namespace {

// The page size in pixels. At 96 dpi it equals 1800 x 1350 twips, and the shapes in DrawPage stay
// within that.
constexpr int kWidth = 120, kHeight = 90;

// One page in the twips mapping at 96 dpi: fills, outlines, lines, clipping, a blit, text.
void DrawPage(HDC dc, HDC picture) {
  // The outer save and restore undo the mapping, colours and background mode, so the same function
  // can draw on a bitmap or be recorded without leaving state behind.
  const int saved = SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1440, 1440, nullptr);
  SetViewportExtEx(dc, 96, 96, nullptr);
  HBRUSH yellow = CreateSolidBrush(RGB(250, 220, 40));
  // 30 twips make a pen 2 pixels wide, while the width 0 of the dotted pen means one pixel under
  // any mapping.
  HPEN blue = CreatePen(PS_SOLID, 30, RGB(0, 0, 160));
  HPEN dotted = CreatePen(PS_DOT, 0, RGB(0, 120, 0));
  HGDIOBJ old_brush = SelectObject(dc, yellow);
  HGDIOBJ old_pen = SelectObject(dc, blue);
  Rectangle(dc, 75, 75, 900, 600);
  Ellipse(dc, 1000, 90, 1650, 700);
  SelectObject(dc, dotted);
  MoveToEx(dc, 30, 1200, nullptr);
  LineTo(dc, 1700, 900);
  const POINT triangle[] = {{150, 1300}, {700, 800}, {1000, 1300}};
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Polygon(dc, triangle, 3);
  // The inner save limits the clip to the hatched fill; without its restore the blit and the text
  // would be clipped as well. The filled rectangle goes past the clip on all four sides, so a clip
  // lost in playback would show.
  const int inner = SaveDC(dc);
  IntersectClipRect(dc, 1100, 800, 1500, 1300);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 0));
  const RECT hatched{1000, 700, 1700, 1330};
  FillRect(dc, &hatched, hatch);
  RestoreDC(dc, inner);
  // 150 twips are 10 pixels, so the 10 x 10 picture is copied one to one.
  StretchBlt(dc, 1500, 1050, 150, 150, picture, 0, 0, 10, 10, SRCCOPY);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const char16_t text[] = u"Page";
  ExtTextOutW(dc, 150, 200, 0, nullptr, text, 4, nullptr);
  // The old pen and brush go back first because the yellow brush is still selected, and a selected
  // object must not be deleted. The hatch brush was only passed to FillRect.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(yellow);
  DeleteObject(blue);
  DeleteObject(dotted);
  DeleteObject(hatch);
  RestoreDC(dc, saved);
}

class GdiMetafileTest : public GdiDcTest {
 protected:
  void SetUp() override {
    // Calls Make directly to get the page size instead of the default one. It has to come first
    // because the picture is created from screen_.
    Make(kWidth, kHeight);
    picture_ = CreateCompatibleDC(screen_);
    picture_bitmap_ = CreateCompatibleBitmap(screen_, 10, 10);
    picture_old_ = SelectObject(picture_, picture_bitmap_);
    // The red and green steps give each pixel its own colour, so a shifted, flipped or rescaled
    // blit changes the result.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) SetPixel(picture_, x, y, RGB(x * 25, y * 25, 128));
  }
  void TearDown() override {
    // The same order as in Free: deselect, then delete. The base TearDown is called by hand
    // because this override replaces it.
    SelectObject(picture_, picture_old_);
    DeleteDC(picture_);
    DeleteObject(picture_bitmap_);
    GdiDcTest::TearDown();
  }
  // The page recorded with a frame of exactly kWidth x kHeight screen pixels.
  HENHMETAFILE Record(const std::vector<std::string>& comments = {}) {
    // The frame is in hundredths of a millimetre, 2540 to the inch: 120 * 2540 / 96 = 3175.
    const RECT frame{0, 0, kWidth * 2540 / 96, kHeight * 2540 / 96};
    // The description is two strings, each ended by a null, with one more null after the last; the
    // literal's own terminator supplies that one.
    HDC meta = CreateEnhMetaFileW(screen_, nullptr, &frame, u"test\0page\0");
    EXPECT_NE(meta, nullptr);
    for (const std::string& c : comments) GdiComment(meta, UINT(c.size()), reinterpret_cast<const BYTE*>(c.data()));
    DrawPage(meta, picture_);
    // Closing uses up the recording DC and hands the metafile to the caller, who must delete it.
    return CloseEnhMetaFile(meta);
  }
  std::vector<COLORREF> Played(HENHMETAFILE metafile) {
    // Starts from white so that nothing drawn earlier can pass for played output. The rectangle
    // matches the recorded frame, so playback runs at scale 1.
    Clear(RGB(255, 255, 255));
    const RECT rect{0, 0, kWidth, kHeight};
    EXPECT_TRUE(PlayEnhMetaFile(dc_, metafile, &rect));
    return Pixels(dc_, kWidth, kHeight);
  }
  HDC picture_ = nullptr;
  HBITMAP picture_bitmap_ = nullptr;
  HGDIOBJ picture_old_ = nullptr;
};

TEST_F(GdiMetafileTest, PlaybackGivesThePixelsOfTheDirectDrawing) {
  DrawPage(dc_, picture_);
  const std::vector<COLORREF> direct = Pixels(dc_, kWidth, kHeight);
  HENHMETAFILE metafile = Record();
  ASSERT_NE(metafile, nullptr);
  const std::vector<COLORREF> played = Played(metafile);
  int differences = 0;
  for (size_t i = 0; i < direct.size(); ++i) {
    // The counter goes up for each differing pixel, but only the first ten are reported one by
    // one.
    if (direct[i] != played[i] && differences++ < 10)
      ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << ": " << std::hex << direct[i] << " vs " << played[i];
  }
  EXPECT_EQ(differences, 0);
  // Two blank pages would also agree, so the direct drawing must have left something.
  EXPECT_NE(direct, std::vector<COLORREF>(direct.size(), RGB(255, 255, 255)));
  DeleteEnhMetaFile(metafile);
}

TEST_F(GdiMetafileTest, PlaybackKeepsTheTargetState) {
  HENHMETAFILE metafile = Record();
  SetMapMode(dc_, MM_LOMETRIC);
  SetTextColor(dc_, RGB(1, 2, 3));
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  SelectObject(dc_, pen);
  SetMapMode(dc_, MM_TEXT);
  const RECT rect{0, 0, kWidth, kHeight};
  // Counted after the test's own pen exists, so a higher count after playback could only come from
  // pens the metafile created and kept.
  const UINT pens = QdTestCountGdiObjects(OBJ_PEN);
  PlayEnhMetaFile(dc_, metafile, &rect);
  EXPECT_EQ(QdTestCountGdiObjects(OBJ_PEN), pens);  // the metafile's objects are gone
  EXPECT_EQ(GetMapMode(dc_), MM_TEXT);
  EXPECT_EQ(GetTextColor(dc_), RGB(1, 2, 3));
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen);
  // The pen was left selected for the check above and has to come out before it is deleted.
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  DeleteEnhMetaFile(metafile);
}

TEST_F(GdiMetafileTest, PlaybackStaysInsideTheTargetClip) {
  HENHMETAFILE metafile = Record();
  // The recorded page sets and restores a clip of its own, and neither step may widen this one.
  IntersectClipRect(dc_, 0, 0, 20, kHeight);
  const RECT rect{0, 0, kWidth, kHeight};
  EXPECT_TRUE(PlayEnhMetaFile(dc_, metafile, &rect));
  // With the clip still set, GetPixel would answer CLR_INVALID from column 20 on instead of the
  // white being checked.
  SelectClipRgn(dc_, nullptr);
  const std::vector<COLORREF> played = Pixels(dc_, kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 20; x < kWidth; ++x) ASSERT_EQ(played[size_t(y * kWidth + x)], RGB(255, 255, 255));
  DeleteEnhMetaFile(metafile);
}

TEST_F(GdiMetafileTest, PlaybackScalesTheFrameOntoTheRectangle) {
  HENHMETAFILE metafile = Record();
  // Replaces the target with one twice the size; the metafile does not depend on the old DC and
  // stays valid.
  Make(kWidth * 2, kHeight * 2);
  const RECT rect{0, 0, kWidth * 2, kHeight * 2};
  PlayEnhMetaFile(dc_, metafile, &rect);
  // The rectangle's outline at 5 px becomes 10 px; its inside is yellow.
  EXPECT_EQ(Pixel(30, 20), RGB(250, 220, 40));
  // The outline is centred near 10 and about 4 pixels wide after scaling, so 4,4 is still paper.
  EXPECT_EQ(Pixel(4, 4), RGB(255, 255, 255));
  DeleteEnhMetaFile(metafile);
}

struct Collected {
  std::vector<DWORD> types;
  std::vector<std::string> comments;
};

// Called once for each record; the collector travels through the LPARAM. Returning 1 goes on to
// the next record, while 0 would end the enumeration early.
int CALLBACK Collect(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
  auto* out = reinterpret_cast<Collected*>(data);
  out->types.push_back(record->iType);
  if (record->iType == EMR_GDICOMMENT) {
    const auto* comment = reinterpret_cast<const EMRGDICOMMENT*>(record);
    // The length comes from cbData because a comment may contain zero bytes and its record may be
    // padded.
    out->comments.emplace_back(reinterpret_cast<const char*>(comment->Data), comment->cbData);
  }
  return 1;
}

TEST_F(GdiMetafileTest, CommentsComeBackInOrderWithTheirBytes) {
  // The second comment needs its explicit length, since it starts with a zero byte. The lengths 5,
  // 3 and 22 are not multiples of 4, so padding taken for data would show up.
  const std::vector<std::string> comments = {"first", std::string("\0\1\2", 3), "a longer third comment"};
  HENHMETAFILE metafile = Record(comments);
  Collected got;
  // No DC is needed because the callback only reads the records and plays none of them.
  EXPECT_TRUE(EnumEnhMetaFile(nullptr, metafile, Collect, &got, nullptr));
  EXPECT_EQ(got.comments, comments);
  ASSERT_FALSE(got.types.empty());
  EXPECT_EQ(got.types.front(), static_cast<DWORD>(EMR_HEADER));
  EXPECT_EQ(got.types.back(), static_cast<DWORD>(EMR_EOF));
  DeleteEnhMetaFile(metafile);
}

TEST_F(GdiMetafileTest, BytesRoundTrip) {
  HENHMETAFILE metafile = Record({"note"});
  // A null buffer asks only for the size; the second call then fills a buffer of that size.
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  ASSERT_GT(size, sizeof(ENHMETAHEADER));
  std::vector<BYTE> bytes(size);
  ASSERT_EQ(GetEnhMetaFileBits(metafile, size, bytes.data()), size);
  HENHMETAFILE copy = SetEnhMetaFileBits(size, bytes.data());
  ASSERT_NE(copy, nullptr);
  std::vector<BYTE> again(size);
  ASSERT_EQ(GetEnhMetaFileBits(copy, size, again.data()), size);
  EXPECT_EQ(again, bytes);
  // Without a file name the copy is made in memory. It is a copy of the rebuilt metafile, so
  // comparing its pixels with the original covers both steps.
  HENHMETAFILE copied = CopyEnhMetaFileW(copy, nullptr);
  EXPECT_EQ(Played(copied), Played(metafile));
  for (HENHMETAFILE m : {metafile, copy, copied}) EXPECT_TRUE(DeleteEnhMetaFile(m));
}

TEST_F(GdiMetafileTest, DamagedBytesAreRefused) {
  HENHMETAFILE metafile = Record();
  std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, UINT(bytes.size()), bytes.data());
  // The header's own size is the offset of the record after it. A record starts with its type,
  // then its size, so adding 4 reaches the size field.
  const size_t first_record = reinterpret_cast<const ENHMETAHEADER*>(bytes.data())->nSize;
  struct Damage {
    size_t offset;
    DWORD value;
  };
  // 0x7FFFFFF0 is itself a multiple of 4, so it gets past the alignment rule and has to be refused
  // for its length.
  const Damage cases[] = {
      {0, EMR_EOF},                  // not a header
      {40, 0},                       // signature
      {first_record + 4, 3},         // a record size not a multiple of 4
      {first_record + 4, 0x7FFFFFF0}, // a record past the end
  };
  for (const Damage& d : cases) {
    std::vector<BYTE> bad = bytes;
    std::memcpy(bad.data() + d.offset, &d.value, 4);
    EXPECT_EQ(SetEnhMetaFileBits(UINT(bad.size()), bad.data()), nullptr) << d.offset;
  }
  // Cutting 4 bytes makes the data shorter than the size its header states.
  EXPECT_EQ(SetEnhMetaFileBits(UINT(bytes.size() - 4), bytes.data()), nullptr);
  EXPECT_EQ(SetEnhMetaFileBits(0, bytes.data()), nullptr);
  DeleteEnhMetaFile(metafile);
}

// Every byte of a small metafile with one record of each family, set to a few bad values:
// each result is either refused or plays without touching memory it should not (the
// sanitizers watch).
TEST_F(GdiMetafileTest, DamagedRecordsNeverReadOutOfBounds) {
  HDC meta = CreateEnhMetaFileW(screen_, nullptr, nullptr, u"d\0");
  GdiComment(meta, 3, reinterpret_cast<const BYTE*>("abc"));
  SetMapMode(meta, MM_ANISOTROPIC);
  SetWindowExtEx(meta, 2, 2, nullptr);
  SetViewportExtEx(meta, 1, 1, nullptr);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(1, 2, 3));
  SelectObject(meta, hatch);
  Rectangle(meta, 0, 0, 20, 20);
  const POINT points[] = {{0, 0}, {10, 4}, {4, 10}};
  const INT counts[] = {3};
  PolyPolygon(meta, points, counts, 1);
  HRGN region = CreateRectRgn(1, 1, 5, 5);
  FillRgn(meta, region, hatch);
  ExtSelectClipRgn(meta, region, RGN_AND);
  // Only 2 x 2 pixels are taken from the picture, which keeps the recording short; the loop below
  // tries three values for each of its bytes.
  StretchBlt(meta, 0, 0, 8, 8, picture_, 0, 0, 2, 2, SRCCOPY);
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {8, 8, 0xFF00, 0, 0, 0}};
  GRADIENT_RECT mesh{0, 1};
  GradientFill(meta, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
  const INT dx[] = {4};
  ExtTextOutW(meta, 2, 2, ETO_CLIPPED, nullptr, u"A", 1, dx);
  // Puts a stock brush in place of hatch so that it is no longer selected when it is deleted.
  SelectObject(meta, GetStockObject(WHITE_BRUSH));
  HENHMETAFILE metafile = CloseEnhMetaFile(meta);
  DeleteObject(hatch);
  DeleteObject(region);
  std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, UINT(bytes.size()), bytes.data());
  DeleteEnhMetaFile(metafile);
  Make(16, 16);
  const RECT rect{0, 0, 16, 16};
  const BYTE values[] = {0x00, 0x7F, 0xFF};
  int accepted = 0;
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (BYTE value : values) {
      // Damage goes into a fresh copy, so one changed byte at a time is tested and changes do not
      // pile up.
      std::vector<BYTE> bad = bytes;
      bad[at] = value;
      HENHMETAFILE damaged = SetEnhMetaFileBits(UINT(bad.size()), bad.data());
      if (!damaged) continue;
      ++accepted;
      PlayEnhMetaFile(dc_, damaged, &rect);
      DeleteEnhMetaFile(damaged);
    }
  }
  // If no copy were accepted, the playback code would never have run and the sweep would have
  // shown nothing about it.
  EXPECT_GT(accepted, 0);
}

TEST_F(GdiMetafileTest, HeaderDescribesFrameBoundsAndDevice) {
  HENHMETAFILE metafile = Record();
  ENHMETAHEADER h{};
  ASSERT_GE(GetEnhMetaFileHeader(metafile, sizeof h, &h), 88u);
  EXPECT_EQ(h.dSignature, ENHMETA_SIGNATURE);
  EXPECT_EQ(h.rclFrame.right, kWidth * 2540 / 96);
  EXPECT_EQ(h.szlDevice.cx, GetDeviceCaps(screen_, HORZRES));
  EXPECT_EQ(h.szlMillimeters.cx, GetDeviceCaps(screen_, HORZSIZE));
  // The bounds are inclusive pixel positions of what was drawn, so right has to be below kWidth
  // and not merely equal to it.
  EXPECT_GE(h.rclBounds.left, 0);
  EXPECT_LT(h.rclBounds.right, kWidth);
  EXPECT_GT(h.rclBounds.right, h.rclBounds.left);
  EXPECT_EQ(h.nBytes, GetEnhMetaFileBits(metafile, 0, nullptr));
  DeleteEnhMetaFile(metafile);
}

TEST_F(GdiMetafileTest, AFrameFromTheBoundsWhenNoneIsGiven) {
  // With no frame given, the metafile has to derive one from the bounds of its drawing.
  HDC meta = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  const RECT r{10, 20, 30, 40};
  FillRect(meta, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetObjectType(meta), static_cast<DWORD>(OBJ_ENHMETADC));
  HENHMETAFILE metafile = CloseEnhMetaFile(meta);
  ENHMETAHEADER h{};
  GetEnhMetaFileHeader(metafile, sizeof h, &h);
  EXPECT_EQ(h.rclBounds.left, 10);
  // The fill covers rows 20 to 39, and the bounds name the last row drawn, not the rectangle's
  // edge at 40.
  EXPECT_EQ(h.rclBounds.bottom, 39);
  // Pixels become hundredths of a millimetre, and adding half the divisor rounds to nearest: 25400
  // / 96 is about 264.6 and gives 265, where plain division would give 264.
  EXPECT_EQ(h.rclFrame.left, (10 * 2540 + 48) / 96);
  EXPECT_EQ(GetObjectType(meta), 0u);  // closing frees the DC
  DeleteEnhMetaFile(metafile);
}

}  // namespace
