// The file types of the document file dialogs, and the mask checks a request passes before
// a dialog shows.
#include <gtest/gtest.h>

#include <string>

#include "io/file_dialog_types.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using qd::BuildFileTypeList;
using qd::FilterIndexFromFormat;
using qd::FormatFromExtension;
using qd::FormatFromFilterIndex;

// Covers the mask with 0x8000 added: that entry comes last and its pattern joins those of the
// entries before it.
TEST(FileDialogTypes, TheAllFormatsEntryJoinsTheOthers) {
  const auto list = BuildFileTypeList(0x20 | 0x8 | 0x8000, u"All Formats");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, u"QD Wrenfold Format (*.qd)");
  EXPECT_EQ(list[1].name, u"Rich Text Format (*.rtf)");
  EXPECT_EQ(list[2].name, u"All Formats");
  EXPECT_EQ(list[2].pattern, u"*.qd;*.rtf");
  bool pdf_a = false;
  // Indexes count from 1. The all-formats entry gives 1, which leaves the real format to be
  // settled by the file's extension; an index past the end gives 0.
  EXPECT_EQ(FormatFromFilterIndex(0x20 | 0x8 | 0x8000, 3, &pdf_a), 1);
  EXPECT_EQ(FormatFromFilterIndex(0x20 | 0x8 | 0x8000, 4, &pdf_a), 0);
  EXPECT_TRUE(BuildFileTypeList(0x2, u"").empty()) << "bits without an entry";
}

// Case is ignored, and only a dot after the last slash counts. An extension outside the list gives
// 0, which a load reports as an error.
TEST(FileDialogTypes, ExtensionsNameFormats) {
  EXPECT_EQ(FormatFromExtension(u"dir/A.HTM"), 6);
  EXPECT_EQ(FormatFromExtension(u"a.html"), 6);
  EXPECT_EQ(FormatFromExtension(u"a.Docx"), 16);
  EXPECT_EQ(FormatFromExtension(u"a.doc"), 11);
  EXPECT_EQ(FormatFromExtension(u"a.qd"), 10);
  EXPECT_EQ(FormatFromExtension(u"a.css"), 0) << "not in the list";
  EXPECT_EQ(FormatFromExtension(u"dir.rtf/name"), 0) << "a dot in a folder is no extension";
}

TEST(FileDialogTypes, PdfAAndTheIndexOfAFormat) {
  const uint16_t mask = 0x200 | 0x800 | 0x4;
  bool pdf_a = false;
  // The entries follow the list's own order, not the order of the terms in the mask: HTML is 1,
  // PDF 2 and PDF/A 3. Both PDF entries give 14, so pdf_a is the only sign of which one was
  // picked.
  EXPECT_EQ(FormatFromFilterIndex(mask, 3, &pdf_a), 14);
  EXPECT_TRUE(pdf_a) << "Adobe PDF/A (*.pdf)";
  EXPECT_EQ(BuildFileTypeList(mask, u"")[2].name, u"Adobe PDF/A (*.pdf)");
  EXPECT_EQ(FilterIndexFromFormat(mask, 14), 2) << "the PDF/A entry never matches";
  EXPECT_EQ(FilterIndexFromFormat(mask, 6), 1);
  // The HTML entry's last pattern gives the default extension.
  const std::u16string pattern = BuildFileTypeList(0x4, u"")[0].pattern;
  // Cutting after the last dot takes the final pattern of the entry, so "html" wins over "htm".
  EXPECT_EQ(pattern.substr(pattern.rfind(u'.') + 1), u"html");
}

// When the format has no entry of its own the dialog still needs a type to start on, so an index
// is chosen from the entries there are.
TEST(FileDialogTypes, FormatsWithoutAnEntryFallBack) {
  EXPECT_EQ(FilterIndexFromFormat(0x20 | 0x1 | 0x10, 8), 3);
  EXPECT_EQ(FilterIndexFromFormat(0x20 | 0x1 | 0x10, 7), 3) << "Unicode text when present";
  EXPECT_EQ(FilterIndexFromFormat(0x20 | 0x1, 7), 2) << "else the text entry";
  EXPECT_EQ(FilterIndexFromFormat(0x20 | 0x10, 7), 2);
  // The entries are 1 for qd and 2 for RTF; format 6 matches neither, so the last one is taken.
  EXPECT_EQ(FilterIndexFromFormat(0x20 | 0x8, 6), 2) << "the last entry before the text entries";
}

// Sends whole requests through the editor, to check what happens to the mask before a dialog
// appears. No user action is queued, so a dialog that does show counts as cancelled.
class DialogMasks : public OneEditorTest {
 protected:
  LRESULT Send(UINT message, LoadSaveRequest* request) {
    return SendMessageW(editor_, message, 0, reinterpret_cast<LPARAM>(request));
  }
  LoadSaveRequest Request(uint16_t mask, bool save) {
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = UINT64_MAX;
    request.format = 10;
    request.flags = save ? QDLS_SAVE_DIALOG : 0;
    request.dialog_formats = mask;
    request.settings = reinterpret_cast<ULONGLONG>(settings_);
    return request;
  }
  uint8_t settings_[514] = {};
};

// Packs the code as the editor reports it: 44238 splits into 10, 51 and 14 and becomes 0x0A01330E.
DWORD Packed(uint32_t code) {
  return ((code >> 12) << 24) | 0x10000u | (((code >> 6) & 0x3F) << 8) | (code & 0x3F);
}

TEST_F(DialogMasks, NarrowedMasksThatAreEmptyAreUnset) {
  struct Case {
    uint16_t mask;
    bool save;
    uint32_t error;
    // The mask expected back in the request, which the call overwrites with the types that remain.
    uint16_t narrowed;
  };
  const Case cases[] = {
      {0x1000, true, 44238, 0},          // the workbook type alone: nothing left to save as
      {0x80 | 0x8000, true, 44238, 0},   // XML without an XML document, and no all-formats entry
      {0x10 | 0x100 | 0x800, false, 44239, 0},
      {0x2, true, 15566, 0x2},           // bits that make no entry
      {0x20 | 0x8 | 0x8000, false, 0, 0x20 | 0x8 | 0x8000},  // shown; nobody answers: cancelled
  };
  for (const Case& c : cases) {
    LoadSaveRequest request = Request(c.mask, c.save);
    // The result is 0 in every row, cancelled or refused, so the error and the mask below tell the
    // cases apart.
    EXPECT_EQ(Send(c.save ? QDM_SAVE : QDM_LOAD, &request), 0) << c.mask;
    EXPECT_EQ(TakeError(), c.error != 0 ? Packed(c.error) : 0u) << std::hex << c.mask;
    // For 0x2 the mask comes back unchanged: no bit was dropped, and the failure comes later, when
    // the list turns out empty.
    EXPECT_EQ(request.dialog_formats, c.narrowed) << std::hex << c.mask;
  }
}

}  // namespace
}  // namespace qdtest
