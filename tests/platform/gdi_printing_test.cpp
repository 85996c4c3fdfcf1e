// Printers: the table from the profile, the default PDF printer, page geometry, print jobs
// into PDF files (read back with poppler's pdfinfo and pdftotext), DeviceCapabilitiesW.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "qdwin/gdi.h"
#include "qdwin/test_gdi.h"
#include "qdwin/test_kernel.h"

namespace {

// Runs a shell command and collects its standard output in blocks of up to 4096 bytes. If the pipe
// cannot be opened the result is empty, and the exit status is not passed on, so callers notice a
// failed command by the text they miss.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The shell answers 0 only when both tools are found. Tests that read a PDF back skip themselves
// otherwise, so a machine without them does not report failures.
bool HavePoppler() { return std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0; }

// Each byte becomes one UTF-16 unit, which is right only for ASCII. The callers here pass paths
// built from the temporary folder and the test name.
std::u16string Utf16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Resets the profile both before and after a test, so printers loaded by one test cannot reach the
// next, and gives each test a folder for its output files.
class GdiPrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QdTestResetProfile();
    // The test's name is part of the folder name, which keeps the tests of one run out of each
    // other's files.
    folder_ = std::filesystem::temp_directory_path() /
              ("qdwin_print_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT has left the test body early, so the folder is
    // removed either way.
    std::filesystem::remove_all(folder_);
    QdTestResetProfile();
  }
  std::filesystem::path folder_;
};

TEST_F(GdiPrintingTest, WithoutAProfileTheDefaultIsThePdfPrinter) {
  HDC dc = CreateDCW(u"WINSPOOL", u"QD PDF Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 4961);  // A4: 210 mm at 600 dpi
  // The A4 height is 297 mm: 297 / 25.4 * 600 = 7015.7, rounded to 7016.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 7016);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
  // With no offset the printable width equals the full paper width.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4961);
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
  DeleteDC(dc);
  // No driver name and an empty device name select the default printer, which without a profile is
  // the PDF printer.
  HDC by_default = CreateDCW(nullptr, u"", nullptr, nullptr);
  EXPECT_NE(by_default, nullptr);
  DeleteDC(by_default);
  EXPECT_EQ(CreateDCW(u"WINSPOOL", u"No Such Printer", nullptr, nullptr), nullptr);
  WCHAR name[64];
  // The size goes in as the capacity of the buffer in characters, not bytes.
  DWORD size = 64;
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(std::u16string(name), u"QD PDF Printer");
}

TEST_F(GdiPrintingTest, TheProfileNamesThePrinters) {
  // The device entry under [windows] names the default printer, while [devices] lists the printers
  // that can be opened.
  QdTestLoadProfileText(u"[windows]\r\ndevice=Office Laser,winspool,LPT1:\r\n[devices]\r\nOffice Laser=winspool,LPT1:\r\n"
                        u"Plotter=winspool,COM2:\r\n");
  // The name is written in lower case on purpose: printer names are matched without regard to
  // case.
  HDC laser = CreateICW(nullptr, u"office laser", nullptr, nullptr);
  ASSERT_NE(laser, nullptr);
  EXPECT_EQ(GetDeviceCaps(laser, PHYSICALOFFSETX), 151);  // a quarter inch at 600 dpi
  // The unprintable margin comes off on both sides, so the offset counts twice.
  EXPECT_EQ(GetDeviceCaps(laser, HORZRES), GetDeviceCaps(laser, PHYSICALWIDTH) - 2 * 151);
  DeleteDC(laser);
  HDC plotter = CreateICW(nullptr, u"Plotter", nullptr, nullptr);
  EXPECT_NE(plotter, nullptr);
  DeleteDC(plotter);
  // Once the profile lists printers, its table replaces the built-in one, and the PDF printer can
  // no longer be opened unless it is listed too.
  EXPECT_EQ(CreateICW(nullptr, u"QD PDF Printer", nullptr, nullptr), nullptr);
  WCHAR name[64];
  DWORD size = 64;
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(std::u16string(name), u"Office Laser");
}

TEST_F(GdiPrintingTest, ADevModeSetsPaperAndOrientation) {
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  // Only members flagged in dmFields are taken from the structure; a value set without its flag
  // has no effect.
  dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
  dm.dmPaperSize = DMPAPER_LETTER;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  HDC dc = CreateDCW(nullptr, u"QD PDF Printer", nullptr, &dm);
  // Letter is 8.5 by 11 inches. Landscape puts the long side across: 11 * 600 = 6600 wide and 8.5
  // * 600 = 5100 high.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 6600);  // 11 in
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 5100);
  dm.dmOrientation = DMORIENT_PORTRAIT;
  // The paper flag is dropped here although dmPaperSize still holds Letter. The paper must
  // therefore come from what the DC remembers; falling back to A4 would give a width of 4961
  // instead of 5100.
  dm.dmFields = DM_ORIENTATION;
  EXPECT_EQ(ResetDCW(dc, &dm), dc);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 5100);  // Letter kept, turned upright
  DeleteDC(dc);
}

TEST_F(GdiPrintingTest, TwoPagesMakeAPdfWithTwoPages) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
  HDC dc = CreateDCW(u"WINSPOOL", u"QD PDF Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  const std::string path = (folder_ / "two.pdf").string();
  const std::u16string output = Utf16(path);
  // The structure stores only a pointer to the path, so the string is kept in the named variable
  // output, which outlives the job.
  DOCINFOW info{sizeof(DOCINFOW), u"Two pages", output.c_str(), nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  const char16_t* texts[2] = {u"First page text", u"Second page text"};
  for (int page = 0; page < 2; ++page) {
    // The second page is turned to landscape between EndPage and the next StartPage, because a DC
    // cannot be reset while a page is open.
    if (page == 1) {
      DEVMODEW dm{};
      dm.dmSize = sizeof dm;
      dm.dmFields = DM_ORIENTATION;
      dm.dmOrientation = DMORIENT_LANDSCAPE;
      ASSERT_EQ(ResetDCW(dc, &dm), dc);
    }
    ASSERT_GT(StartPage(dc), 0);
    const RECT r{600, 600, 1800, 1200};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    LOGFONTW lf{};
    // A negative height asks for the character height without internal leading: 12 / 72 * 600 =
    // 100 device units.
    lf.lfHeight = -100;  // 12 pt at 600 dpi
    std::u16string face = u"Arial";
    // The copy writes no terminating null. It relies on lf being zero-initialised and on the name
    // being shorter than lfFaceName.
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    ExtTextOutW(dc, 600, 1500, 0, nullptr, texts[page], UINT(std::char_traits<char16_t>::length(texts[page])), nullptr);
    // The font is deselected before it is deleted, since a selected object is not deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    ASSERT_GT(EndPage(dc), 0);
  }
  // The file is read only after EndDoc has finished the job.
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  const std::string info_text = RunCommand("pdfinfo '" + path + "'");
  // The newline in the searched text keeps a count such as 20 from matching, and the spaces have
  // to agree with the column layout pdfinfo prints.
  EXPECT_NE(info_text.find("Pages:           2\n"), std::string::npos) << info_text;
  const std::string page2 = RunCommand("pdfinfo -f 2 -l 2 '" + path + "'");
  // The numbers follow from whole device pixels: 7016 / 600 * 72 = 841.92 and 4961 / 600 * 72 =
  // 595.32. Exact A4 would give 841.89, so a change in pixel rounding shows up here.
  EXPECT_NE(page2.find("841.92 x 595.32"), std::string::npos) << page2;  // A4 landscape in points
  const std::string text = RunCommand("pdftotext '" + path + "' -");
  EXPECT_NE(text.find("First page text"), std::string::npos) << text;
  EXPECT_NE(text.find("Second page text"), std::string::npos) << text;
}

// Text beyond ASCII keeps its characters in the PDF: one, two and three UTF-8 bytes each.
TEST_F(GdiPrintingTest, PrintedTextReadsBackCharacterForCharacter) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
  HDC dc = CreateDCW(u"WINSPOOL", u"QD PDF Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  const std::string path = (folder_ / "characters.pdf").string();
  const std::u16string output = Utf16(path);
  DOCINFOW info{sizeof(DOCINFOW), u"Characters", output.c_str(), nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  LOGFONTW lf{};
  lf.lfHeight = -100;
  const std::u16string face = u"Arial";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  // Holds the same text twice: as the UTF-16 handed to ExtTextOutW and as the UTF-8 bytes expected
  // from pdftotext.
  struct Line {
    const char16_t* text;
    const char* utf8;
  };
  // In the second entry the literal is split before "ber" because a hex escape takes every hex
  // digit that follows, and b and e are hex digits. Joined up, the escape would swallow them.
  const Line lines[] = {
      {u"plain words", "plain words"},
      {u"caf\u00e9 na\u00efve \u00fcber", "caf\xc3\xa9 na\xc3\xafve \xc3\xbc" "ber"},
      {u"\u20ac 5 \u2014 \u03a9mega", "\xe2\x82\xac 5 \xe2\x80\x94 \xce\xa9mega"},
  };
  int y = 600;
  for (const Line& line : lines) {
    ExtTextOutW(dc, 600, y, 0, nullptr, line.text, UINT(std::char_traits<char16_t>::length(line.text)), nullptr);
    // Steps of 300 units are half an inch at 600 dpi, three times the font height, so the lines do
    // not overlap and are read back separately.
    y += 300;
  }
  SelectObject(dc, old);
  DeleteObject(font);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  const std::string text = RunCommand("pdftotext '" + path + "' -");
  for (const Line& line : lines) EXPECT_NE(text.find(line.utf8), std::string::npos) << line.utf8 << "\n" << text;
}

TEST_F(GdiPrintingTest, WithoutAnOutputTheJobGoesToTheSpoolFolder) {
  // The last argument replaces any value already in the environment, so the job goes to this
  // test's folder whatever the caller had set.
  setenv("QDWIN_SPOOL_DIR", folder_.c_str(), 1);
  HDC dc = CreateDCW(nullptr, u"QD PDF Printer", nullptr, nullptr);
  DOCINFOW info{sizeof(DOCINFOW), u"Spooled", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  EXPECT_LE(EndPage(dc), 0);  // no page started
  ASSERT_GT(StartPage(dc), 0);
  // A page is open and no DEVMODEW is given; the answer is null instead of dc, the value that
  // marks success in the other tests.
  EXPECT_EQ(ResetDCW(dc, nullptr), nullptr);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
  unsetenv("QDWIN_SPOOL_DIR");
  char file[1024];
  ASSERT_GT(QdTestGetLastPrintFile(file, sizeof file), 0);
  // Only the folder is checked. The file name is left open, so the spooler may choose it freely.
  EXPECT_EQ(std::filesystem::path(file).parent_path(), folder_);
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(GdiPrintingTest, AbortDocLeavesNoFile) {
  HDC dc = CreateDCW(nullptr, u"QD PDF Printer", nullptr, nullptr);
  const std::string path = (folder_ / "aborted.pdf").string();
  const std::u16string output = Utf16(path);
  DOCINFOW info{sizeof(DOCINFOW), u"Aborted", output.c_str(), nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  StartPage(dc);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  // Aborting has already ended the job, so there is nothing left for EndDoc to finish and it
  // reports failure.
  EXPECT_LE(EndDoc(dc), 0);
  DeleteDC(dc);
}

TEST_F(GdiPrintingTest, DeviceCapabilitiesListThePapers) {
  // With no output buffer the call only answers how many entries there are, and the buffers below
  // are sized from that.
  const int n = DeviceCapabilitiesW(u"QD PDF Printer", u"PDF:", DC_PAPERNAMES, nullptr, nullptr);
  ASSERT_GT(n, 0);
  // Names come in fixed slots of 64 characters, so entry i starts at i * 64 whatever the length of
  // the names before it.
  std::vector<WCHAR> names(static_cast<size_t>(n) * 64);
  EXPECT_EQ(DeviceCapabilitiesW(u"QD PDF Printer", u"PDF:", DC_PAPERNAMES, names.data(), nullptr), n);
  std::vector<POINT> sizes(static_cast<size_t>(n));
  // The output parameter is typed as a string for every capability. What is really written here is
  // one POINT for each paper, and for DC_PAPERS below one WORD for each.
  EXPECT_EQ(DeviceCapabilitiesW(u"QD PDF Printer", u"PDF:", DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes.data()), nullptr), n);
  std::vector<WORD> ids(static_cast<size_t>(n));
  EXPECT_EQ(DeviceCapabilitiesW(u"QD PDF Printer", u"PDF:", DC_PAPERS, reinterpret_cast<LPWSTR>(ids.data()), nullptr), n);
  bool found_a4 = false;
  // The three lists run in parallel: the same index means the same paper in ids, names and sizes.
  // Sizes are in tenths of a millimetre, so A4 reads 2100 by 2970.
  for (int i = 0; i < n; ++i) {
    if (ids[size_t(i)] != DMPAPER_A4) continue;
    found_a4 = true;
    EXPECT_EQ(std::u16string(&names[size_t(i) * 64]), u"A4");
    EXPECT_EQ(sizes[size_t(i)].x, 2100);
    EXPECT_EQ(sizes[size_t(i)].y, 2970);
  }
  EXPECT_TRUE(found_a4);
  // The answer is the angle in degrees by which landscape is turned from portrait. A printer that
  // is not known gives -1, as the next check shows.
  EXPECT_EQ(DeviceCapabilitiesW(u"QD PDF Printer", nullptr, DC_ORIENTATION, nullptr, nullptr), 90);
  EXPECT_EQ(DeviceCapabilitiesW(u"No Such Printer", nullptr, DC_PAPERS, nullptr, nullptr), -1);
}

TEST_F(GdiPrintingTest, DocumentPropertiesGiveTheDefaults) {
  HANDLE printer = nullptr;
  WCHAR name[] = u"QD PDF Printer";
  ASSERT_TRUE(OpenPrinterW(name, &printer, nullptr));
  // Mode 0 asks only for the number of bytes a DEVMODEW for this printer needs.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0), static_cast<LONG>(sizeof(DEVMODEW)));
  DEVMODEW in{};
  in.dmSize = sizeof in;
  in.dmFields = DM_COPIES;
  in.dmCopies = 3;
  DEVMODEW out{};
  // The input is merged over the printer's defaults and the result written to out. Only DM_COPIES
  // is flagged, so the 3 copies come through while the paper stays at the default A4.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name, &out, &in, DM_OUT_BUFFER | DM_IN_BUFFER), 1);
  EXPECT_EQ(std::u16string(out.dmDeviceName), u"QD PDF Printer");
  EXPECT_EQ(out.dmSize, sizeof(DEVMODEW));
  EXPECT_EQ(out.dmCopies, 3);
  EXPECT_EQ(out.dmPaperSize, DMPAPER_A4);
  EXPECT_TRUE(out.dmFields & DM_ORIENTATION);
  EXPECT_TRUE(ClosePrinter(printer));
}

}  // namespace
