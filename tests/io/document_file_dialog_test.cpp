// Loads and saves that name no file: the open and save dialogs as the user sees them (types,
// default extension, custom controls and their states), what a choice does to the request
// and its settings, and cancel and failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "qd34.h"
#include "qdwin/shell.h"
#include "qdwin/test_shell.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

// Builds the number that TakeError is compared with: bits 12 and up go to the top byte, bits 6 to
// 11 to the second-lowest byte, the low six bits stay in place, and 0x10000 is always set. For
// example, 15565 splits into 3, 51 and 13, which gives 0x0301330D.
DWORD Packed(uint32_t code) {
  return ((code >> 12) << 24) | 0x10000u | (((code >> 6) & 0x3F) << 8) | (code & 0x3F);
}

// Returns a copy of a request field, so that the gtest macros, which take their arguments by
// reference, bind to a temporary and not to the member itself.
template <typename T>
T Value(T field) {
  return field;
}

// Turns each byte into one UTF-16 unit without decoding, so the text has to be ASCII, as the paths
// built here are expected to be.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A null label or name becomes the text "(null)", so a comparison fails with a readable message
// instead of building a string from a null pointer.
std::u16string Shown(LPCWSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(u"(null)"); }

// Reads in binary mode, so line ends come back as written. A file that can't be opened gives an
// empty string, the same as an empty file.
std::string FileText(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[256];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

// The state of a control of the last dialog shown; 99 when it has none.
DWORD StateOf(DWORD id, UINT dialog = UINT_MAX) {
  // UINT_MAX stands for the newest dialog; dialogs are numbered from 0 in the order shown, hence
  // the count less one.
  if (dialog == UINT_MAX) dialog = QdTestFileDialogCount() - 1;
  QD_FILE_DIALOG_CONTROL control{};
  return QdTestGetFileDialogControl(dialog, id, &control) ? control.state : 99;
}

// Reads the states of the style sheet controls (2000, 2001, 2003, 2005) while the dialog is
// open.
struct StateProbe {
  std::vector<std::string> seen;
  static void Take(void* context) {
    auto* probe = static_cast<StateProbe*>(context);
    std::string states;
    // The order fixes where a test finds each state in the string: 2006 comes fifth and 2002 last.
    // An absent control adds two characters ("99") and a present one a single digit, so offsets
    // depend on which controls the dialog has.
    for (DWORD id : {2000u, 2001u, 2003u, 2005u, 2006u, 2002u}) states += std::to_string(StateOf(id));
    probe->seen.push_back(states);
  }
  // Puts a snapshot in the queue between the scripted user actions, so it records the states at
  // that point. The probe is passed by address and must outlive the dialog.
  void Queue() { QdTestFileDialogProbe(&StateProbe::Take, this); }
};

// Each test queues the user's actions first and then sends the load or save, which plays them
// while the dialog is open. Results are read back from the request, from settings_ by byte offset,
// and from the record kept of the dialogs shown.
class DocumentFileDialogs : public OneEditorTest {
 protected:
  void SetUp() override {
    OneEditorTest::SetUp();
    QdTestResetFileDialogs();
    const uint16_t version = 1800;
    std::memcpy(settings_, &version, sizeof(version));
    // The test filter modules: the component's own folder has none of them.
    const char16_t* modules = u"lines";
    // Copies the pointer, not the characters. The literal has static storage, so the pointer stays
    // good after SetUp returns.
    std::memcpy(settings_ + 306, &modules, sizeof(modules));
    // Despite its name this is a folder plus the start of a file name: PathFor("native.qd") gives
    // ".../file_dialog_<process id>_native.qd". The process id keeps test processes that run side
    // by side apart.
    folder_ = std::string(::testing::TempDir()) + "file_dialog_" + std::to_string(GetCurrentProcessId()) + "_";
  }
  void TearDown() override {
    QdTestResetFileDialogs();
    OneEditorTest::TearDown();
    for (const std::string& name : made_) std::remove(name.c_str());
    // A style sheet choice leaves a global block in the settings, which the caller owns. The array
    // starts zeroed, so tests that make no such choice find null here.
    HGLOBAL css = Field<HGLOBAL>(246);
    if (css != nullptr) GlobalFree(css);
  }
  LoadSaveRequest Request(uint16_t mask, uint16_t format, bool save, uint16_t options = 0) {
    LoadSaveRequest request{};
    request.caller_version = 3405;
    // All bits set is the value of INVALID_HANDLE_VALUE: the request brings no file, and the
    // dialog has to supply one.
    request.file = UINT64_MAX;
    request.format = format;
    request.flags = save ? QDLS_SAVE_DIALOG : 0;
    request.dialog_formats = mask;
    request.dialog_options = options;
    request.settings = reinterpret_cast<ULONGLONG>(settings_);
    return request;
  }
  // A path in the test's own folder, removed afterwards.
  std::string PathFor(const std::string& name) {
    // The name is noted before any file exists, so the file is removed even when the test stops at
    // a failed ASSERT; removing one that was not created does no harm.
    made_.push_back(folder_ + name);
    return made_.back();
  }
  template <typename T>
  T Field(size_t offset) const {
    T value;
    // Copied bytewise because offsets such as 210 and 246 are not aligned for the pointers and
    // handles read from them.
    std::memcpy(&value, settings_ + offset, sizeof(value));
    return value;
  }
  void SetText(const char16_t* text) { SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }
  LRESULT Load(LoadSaveRequest* request) { return Send(QDM_LOAD, request); }
  LRESULT Save(LoadSaveRequest* request) { return Send(QDM_SAVE, request); }
  // The request's chosen path is the host's to free: taken into chosen_.
  LRESULT Send(UINT message, LoadSaveRequest* request) {
    const LRESULT result = SendMessageW(editor_, message, 0, reinterpret_cast<LPARAM>(request));
    auto* path = reinterpret_cast<WCHAR*>(Value(request->chosen_path));
    // The text has to be copied before the string is freed on the next line. SysFreeString accepts
    // null, so a cancelled dialog needs no branch of its own.
    chosen_ = path != nullptr ? path : u"(none)";
    SysFreeString(path);
    // Cleared so that sending the same request again can't free the string a second time.
    request->chosen_path = 0;
    return result;
  }

  uint8_t settings_[514] = {};
  std::string folder_;
  std::vector<std::string> made_;
  std::u16string chosen_;
};

// Whether the editor's focus-redirect bit is set, read while a dialog is open.
struct RedirectProbe {
  HWND editor = nullptr;
  bool seen = false;
  static void Take(void* context) {
    auto* probe = static_cast<RedirectProbe*>(context);
    // Runs inside the dialog's script, so the bit is seen as it stands while the save is still
    // waiting for an answer.
    EditorTest::WithInstance(probe->editor, [&](qd::CEditorInstance* instance) {
      probe->seen = (instance->behaviour_options & 0x100) != 0;
    });
  }
};

// Saves and then loads the same file by dialog alone, and checks that what the save changed for
// its duration (the open file, the redirect bit, the document path) is undone afterwards.
TEST_F(DocumentFileDialogs, SaveAndLoadANativeFileThroughTheDialogs) {
  SetText(u"through the dialog");
  const std::string path = PathFor("native.qd");
  LoadSaveRequest save = Request(0x20 | 0x8, 10, true);
  RedirectProbe redirect{editor_};
  // Queued ahead of the choice, because the choice ends the dialog.
  QdTestFileDialogProbe(&RedirectProbe::Take, &redirect);
  QdTestFileDialogChoose(Wide(path).c_str());
  ASSERT_EQ(Save(&save), 1) << std::hex << TakeError();
  EXPECT_TRUE(redirect.seen) << "the focus goes elsewhere while the dialog is open";
  WithInstance(editor_, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->behaviour_options & 0x100, 0u); });
  EXPECT_EQ(Value(save.file), UINT64_MAX) << "the dialog's file is closed at the end";
  EXPECT_EQ(chosen_, Wide(path));
  EXPECT_EQ(Value(save.format), 10);
  EXPECT_EQ(Field<const WCHAR*>(210), nullptr) << "the document path is put back";
  QD_FILE_DIALOG_STATE shown{};
  ASSERT_TRUE(QdTestGetFileDialog(0, &shown));
  EXPECT_EQ(shown.kind, QD_FILE_DIALOG_SAVE);
  EXPECT_EQ(shown.owner, editor_);
  EXPECT_TRUE(shown.options & FOS_FORCEFILESYSTEM);
  EXPECT_FALSE(shown.advised) << "no dialog options, no handler";
  EXPECT_EQ(shown.type_index, 1u);
  EXPECT_EQ(Shown(QdTestFileDialogDefaultExtension(0)), u"qd");

  // Emptied first, so the text found after the load can only have come from the file.
  SetText(u"");
  LoadSaveRequest load = Request(0x20 | 0x8, 10, false);
  QdTestFileDialogChoose(Wide(path).c_str());
  ASSERT_EQ(Load(&load), 1) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"through the dialog");
  EXPECT_EQ(Value(load.file), UINT64_MAX);
  EXPECT_EQ(chosen_, Wide(path));
}

TEST_F(DocumentFileDialogs, TheLoadDialogOffersTheMasksTypesAndAllFormats) {
  const std::string path = PathFor("A.HTM");
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs("from html\n", file);
  std::fclose(file);
  LoadSaveRequest load = Request(0x20 | 0x8 | 0x8000, 10, false);
  QdTestFileDialogSelectType(3);
  QdTestFileDialogChoose(Wide(path).c_str());
  ASSERT_EQ(Load(&load), 1) << std::hex << TakeError();
  // The request went in with format 10 and comes back with 6. The extension decides even though
  // the all-formats pattern lists only *.qd and *.rtf, and upper case .HTM counts as well.
  EXPECT_EQ(Value(load.format), 6) << "the all-formats type takes the extension's format";
  EXPECT_EQ(Text(editor_), u"from html");
  QD_FILE_DIALOG_STATE shown{};
  ASSERT_TRUE(QdTestGetFileDialog(0, &shown));
  EXPECT_EQ(shown.kind, QD_FILE_DIALOG_OPEN);
  EXPECT_TRUE(shown.options & FOS_FILEMUSTEXIST);
  ASSERT_EQ(shown.type_count, 3u);
  EXPECT_EQ(Shown(QdTestFileDialogShownTypeName(0, 1)), u"QD Wrenfold Format (*.qd)");
  EXPECT_EQ(Shown(QdTestFileDialogShownTypeName(0, 2)), u"Rich Text Format (*.rtf)");
  EXPECT_EQ(Shown(QdTestFileDialogShownTypeName(0, 3)), u"All Formats");
  EXPECT_EQ(Shown(QdTestFileDialogShownTypePattern(0, 3)), u"*.qd;*.rtf");
}

// All four rows must leave the text and the file field alone. They differ in the error and in
// whether a path is reported: a cancelled or unanswered dialog gives 0 without an error, a failing
// one gives a code.
TEST_F(DocumentFileDialogs, CancelFailureAndUnknownExtensions) {
  SetText(u"kept");
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas can't capture; the path is handed in as an argument
    // instead.
    void (*queue)(const std::u16string& path);
    LRESULT result;
    uint32_t error;
  };
  const Case cases[] = {
      {"cancel", [](const std::u16string&) { QdTestFileDialogCancel(); }, 0, 0},
      {"nobody answers", [](const std::u16string&) {}, 0, 0},
      {"dialog fails", [](const std::u16string&) { QdTestFileDialogFail(E_FAIL); }, 0, 15565},
      // "All Formats" with a name whose extension names no format: nothing is loaded.
      {"unknown extension",
       [](const std::u16string& path) {
         QdTestFileDialogSelectType(3);
         QdTestFileDialogChoose(path.c_str());
       },
       0, 44224},
  };
  const std::string path = PathFor("notes.xyz");
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fputs("x", file);
  std::fclose(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh request for each row, so nothing one load wrote into it reaches the next.
    LoadSaveRequest load = Request(0x20 | 0x8 | 0x8000, 10, false);
    c.queue(Wide(path));
    EXPECT_EQ(Load(&load), c.result);
    EXPECT_EQ(TakeError(), c.error == 0 ? 0u : Packed(c.error));
    EXPECT_EQ(Text(editor_), u"kept");
    EXPECT_EQ(Value(load.file), UINT64_MAX);
    // Only in this row did the user pick a file, so the path is reported although the load then
    // fails on its extension.
    if (c.error == 44224) {
      EXPECT_EQ(chosen_, Wide(path));
    } else {
      EXPECT_EQ(chosen_, u"(none)");
    }
  }
}

// Both PDF types save as format 14, so the format alone can't tell them apart; bit 0x200000 of the
// settings flags carries the difference.
TEST_F(DocumentFileDialogs, PdfASavesPdfWithItsSettingsBit) {
  SetText(u"page");
  const std::string path = PathFor("report.pdf");
  LoadSaveRequest save = Request(0x200 | 0x800, 14, true, 0x1);
  StateProbe probe;
  probe.Queue();
  QdTestFileDialogSelectType(2);
  probe.Queue();
  QdTestFileDialogChoose(Wide(path).c_str());
  ASSERT_EQ(Save(&save), 1) << std::hex << TakeError();
  EXPECT_EQ(Value(save.format), 14);
  EXPECT_TRUE(Field<uint32_t>(194) & 0x200000);
  // The password button serves plain PDF only.
  ASSERT_EQ(probe.seen.size(), 2u);
  // This dialog has none of the other five controls, so they fill ten characters with "99" and the
  // button's state starts at offset 10.
  EXPECT_EQ(probe.seen[0].substr(10), "3");
  EXPECT_EQ(probe.seen[1].substr(10), "0");
  QD_FILE_DIALOG_CONTROL button{};
  ASSERT_TRUE(QdTestGetFileDialogControl(0, 2002, &button));
  EXPECT_TRUE(button.prominent);
  EXPECT_EQ(Shown(QdTestFileDialogControlLabel(0, 2002)), u"Password...");
  EXPECT_FALSE(FileText(path).empty()) << "the module wrote the file the dialog opened";
}

// Walks through the types and the style sheet list, taking five snapshots, to show that the
// controls are off for RTF, come back for HTML, and keep the user's choice in between.
TEST_F(DocumentFileDialogs, StyleSheetControlsFollowTheType) {
  SetText(u"styled");
  const std::string path = PathFor("page.htm");
  LoadSaveRequest save = Request(0x4 | 0x8, 6, true, 0x2);
  StateProbe probe;
  probe.Queue();                        // HTML (the second type), "None"
  QdTestFileDialogSelectType(1);        // RTF
  probe.Queue();
  QdTestFileDialogSelectType(2);        // HTML again
  probe.Queue();
  // The name is typed before the item is picked, as the style sheet name shown in control 2004 is
  // derived from it: page.htm gives page.css beside it.
  QdTestFileDialogTypeName(Wide(path).c_str());
  QdTestFileDialogSelectItem(2003, 3);  // "as .css File"
  probe.Queue();
  // Leaves HTML and returns, to show that the fourth digit (the 2005 button) stays 3 and does not
  // fall back to the 2 it had under "None".
  QdTestFileDialogSelectType(1);
  QdTestFileDialogSelectType(2);
  probe.Queue();
  QdTestFileDialogChoose(Wide(path).c_str());
  ASSERT_EQ(Save(&save), 1) << std::hex << TakeError();
  ASSERT_EQ(probe.seen.size(), 5u);
  // 2000, 2001, 2003, 2005 (99: no check box, no password button)
  EXPECT_EQ(probe.seen[0], "33329999");
  // RTF has no style sheet, so all four controls drop to 0. They still exist, otherwise they would
  // read 99.
  EXPECT_EQ(probe.seen[1], "00009999");
  EXPECT_EQ(probe.seen[2], "33329999");
  EXPECT_EQ(probe.seen[3], "33339999");
  EXPECT_EQ(probe.seen[4], "33339999");
  EXPECT_EQ(Shown(QdTestFileDialogShownTypeName(0, 2)), u"Hypertext Markup Language (*.htm;*.html)");
  EXPECT_EQ(Shown(QdTestFileDialogDefaultExtension(0)), u"html");
  EXPECT_EQ(Shown(QdTestFileDialogControlLabel(0, 2004)), Wide(folder_) + u"page.css");
  EXPECT_EQ(Shown(QdTestFileDialogItemLabel(0, 2003, 3)), u"as .css File");
  EXPECT_EQ(Shown(QdTestFileDialogControlLabel(0, 2000)), u"Stylesheets:");
  QD_FILE_DIALOG_CONTROL text{};
  ASSERT_TRUE(QdTestGetFileDialogControl(0, 2004, &text));
  EXPECT_EQ(text.group, 2001u);
  // Item 3 of the list is stored as 0x4000, which is the value 2 in the three bits of 0xE000.
  EXPECT_EQ((Field<uint32_t>(194) & 0xE000), 0x4000u) << "the style sheet mode goes to the settings";
}

TEST_F(DocumentFileDialogs, BrowseChoosesTheCssFile) {
  SetText(u"styled");
  // The flags are a little-endian 32-bit field at offset 194, so byte 195 holds bits 8 to 15 and
  // 0x40 there is 0x4000.
  settings_[195] = 0x40;  // settings flags 0x4000: a separate style sheet file
  const std::string path = PathFor("site.htm");
  const std::u16string css = Wide(folder_) + u"shared.css";
  LoadSaveRequest save = Request(0x4, 6, true, 0x2);
  QdTestFileDialogTypeName(Wide(path).c_str());
  // The click opens a second dialog inside the first, so the next queued choice answers the inner
  // one and the choice after that the outer one. The order of these lines matters.
  QdTestFileDialogClick(2005);
  QdTestFileDialogChoose(css.c_str());  // the inner dialog's choice
  QdTestFileDialogChoose(Wide(path).c_str());
  ASSERT_EQ(Save(&save), 1) << std::hex << TakeError();
  ASSERT_EQ(QdTestFileDialogCount(), 2u);
  QD_FILE_DIALOG_STATE inner{};
  ASSERT_TRUE(QdTestGetFileDialog(1, &inner));
  EXPECT_EQ(inner.kind, QD_FILE_DIALOG_OPEN);
  // The style sheet may be a file that does not exist yet, so this open dialog must not insist on
  // one.
  EXPECT_FALSE(inner.options & FOS_FILEMUSTEXIST);
  EXPECT_FALSE(inner.advised);
  ASSERT_EQ(inner.type_count, 1u);
  EXPECT_EQ(Shown(QdTestFileDialogShownTypeName(1, 1)), u"Cascading Style Sheet (*.css)");
  // Splits folder_ at its last slash: the part behind it belongs to the file name, the part before
  // it is the real folder.
  const std::string prefix = folder_.substr(folder_.rfind('/') + 1);
  EXPECT_EQ(Shown(QdTestFileDialogInitialName(1)), Wide(prefix) + u"site.css") << "the main name as a style sheet";
  EXPECT_EQ(Shown(QdTestFileDialogFolder(1)), Wide(folder_.substr(0, folder_.rfind('/'))));
  EXPECT_EQ(Shown(QdTestFileDialogControlLabel(0, 2004)), css);
  HGLOBAL block = Field<HGLOBAL>(246);
  ASSERT_NE(block, nullptr);
  // 520 bytes are 260 two-byte characters, the size of a MAX_PATH buffer, whatever the length of
  // the path.
  EXPECT_EQ(GlobalSize(block), 520u);
  const auto* at = static_cast<const WCHAR*>(GlobalLock(block));
  EXPECT_EQ(std::u16string(at), css);
  GlobalUnlock(block);
}

TEST_F(DocumentFileDialogs, TheSelectedTextBoxHidesForWholeDocumentTypes) {
  SetText(u"abcdef");
  // Selects from position 1 to 4 of "abcdef", which is the "bcd" expected in the file.
  INT caret_anchor[2] = {1, 4};
  SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(caret_anchor));
  const std::string path = PathFor("part.txt");
  // Five type bits are set but three types appear. Format 4 makes the text type, third in the
  // list, the one selected at the start.
  LoadSaveRequest save = Request(0x1 | 0x100 | 0x200 | 0x80 | 0x1000, 4, true, 0x4);
  StateProbe probe;
  probe.Queue();                  // text, the last type
  QdTestFileDialogSelectType(1);  // CSS
  probe.Queue();
  QdTestFileDialogSelectType(2);  // PDF
  probe.Queue();
  QdTestFileDialogSelectType(3);
  probe.Queue();
  QdTestFileDialogToggle(2006, TRUE);
  QdTestFileDialogChoose(Wide(path).c_str());
  ASSERT_EQ(Save(&save), 1) << std::hex << TakeError();
  ASSERT_EQ(probe.seen.size(), 4u);
  // The four style sheet controls are absent and take eight characters, so the check box state is
  // the single digit at offset 8.
  EXPECT_EQ(probe.seen[0].substr(8, 1), "3");
  EXPECT_EQ(probe.seen[1].substr(8, 1), "0");
  EXPECT_EQ(probe.seen[2].substr(8, 1), "0");
  EXPECT_EQ(probe.seen[3].substr(8, 1), "3");
  QD_FILE_DIALOG_STATE shown{};
  ASSERT_TRUE(QdTestGetFileDialog(0, &shown));
  EXPECT_EQ(shown.type_count, 3u) << "no XML state, and a save drops the workbook type";
  EXPECT_EQ(Shown(QdTestFileDialogControlLabel(0, 2006)), u"Save only selected text");
  EXPECT_EQ(FileText(path), "bcd") << "the check box made it a save of the selection";
  // The request was sent without this flag, so it is the check box that set it.
  EXPECT_TRUE(Value(save.flags) & QDLS_INSERT);
}

}  // namespace
}  // namespace qdtest
