// Module formats as a host loads, inserts and saves them: through the line-per-paragraph
// test filter ("lines"), the second module folder, and the filter's failing variants.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "modules/qdtest_lines/lines_seen.h"
#include "qd34.h"
#include "qdwin/test_kernel.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using SetSiblingFolderProc = void (*)(HINSTANCE);
using SeenProc = const LinesFilterSeen* (*)();

// The code as the error reporting packs it.
DWORD Packed(uint32_t code) {
  // For example 30400 splits into 7, 27 and 0, which gives 0x07011B00.
  return ((code >> 12) << 24) | 0x10000u | (((code >> 6) & 0x3F) << 8) | (code & 0x3F);
}

template <typename T>
T Value(T field) {
  return field;
}

// Describes a load from memory, or a save to memory when lines is null. Only the address of the
// text is stored, so the text must live until the message returns.
LoadSaveRequest Request(uint16_t format, const char* lines = nullptr) {
  LoadSaveRequest request{};
  request.caller_version = 3405;
  request.file = UINT64_MAX;
  request.format = format;
  request.memory = reinterpret_cast<ULONGLONG>(lines);
  return request;
}

// The length is bounded by the block's size, so a block that lacks a terminating zero is not read
// past its end.
std::string BlockText(HGLOBAL block) {
  const auto* at = static_cast<const char*>(GlobalLock(block));
  std::string text(at, strnlen(at, GlobalSize(block)));
  GlobalUnlock(block);
  return text;
}

class FilterModules : public OneEditorTest {
 protected:
  void SetUp() override {
    OneEditorTest::SetUp();
    lines_ = LoadLibraryW(u"lines/qd34_htm.dll");
    // A library in a folder that holds no filter; pointing the editor there makes the first lookup
    // fail.
    elsewhere_ = LoadLibraryW(u"elsewhere/qdtest_elsewhere.so");
    ASSERT_NE(lines_, nullptr);
    ASSERT_NE(elsewhere_, nullptr);
    set_sibling_folder_ = Export<SetSiblingFolderProc>("QDTestSetSiblingFolderModule");
    ASSERT_NE(set_sibling_folder_, nullptr);
    // Makes the folder of lines_ the component's own module folder, so a plain request finds the
    // working filters.
    set_sibling_folder_(lines_);
    InitSettings();
  }
  void TearDown() override {
    // The hook is cleared before the libraries are freed, so the component isn't left with the
    // handle of an unloaded module. It is null if SetUp stopped early.
    if (set_sibling_folder_ != nullptr) set_sibling_folder_(nullptr);
    OneEditorTest::TearDown();
    for (HMODULE module : {lines_, elsewhere_, variant_}) {
      if (module != nullptr) FreeLibrary(module);
    }
  }

  void InitSettings() {
    // Zeroes the whole block and then sets the version. Loops call this again for each case,
    // because a load writes results back into the settings.
    std::memset(&settings_, 0, sizeof(settings_));
    const uint16_t version = 1800;
    std::memcpy(settings_, &version, sizeof(version));
  }
  template <typename T>
  void SetField(size_t offset, T value) {
    // Copied bytewise, since offsets such as 202 and 306 are not aligned for the values stored
    // there. For a pointer only the address is stored, and the text it refers to must stay alive.
    std::memcpy(settings_ + offset, &value, sizeof(value));
  }
  template <typename T>
  T Field(size_t offset) const {
    T value;
    std::memcpy(&value, settings_ + offset, sizeof(value));
    return value;
  }
  // Requests carry no settings unless this is called, so fields set in settings_ have no effect on
  // a load without it.
  void WithSettings(LoadSaveRequest* request) { request->settings = reinterpret_cast<ULONGLONG>(settings_); }

  // Only the second module folder holds a module: the component's own folder has none.
  void OnlyInSecondFolder(const char16_t* folder) {
    // Both steps are needed: the first makes the component's own folder useless, the second names
    // the other one. The request must also be given the settings.
    set_sibling_folder_(elsewhere_);
    SetField(306, folder);
  }
  // Asks the module itself through its export, so the handle must be that of the library the
  // editor used. The reference points at the module's own record; keep a copy of a counter that is
  // to be compared across calls.
  const LinesFilterSeen& Seen(HMODULE module) {
    auto seen = reinterpret_cast<SeenProc>(GetProcAddress(module, "LinesFilterLastSeen"));
    EXPECT_NE(seen, nullptr);
    return *seen();
  }

  void SetText(const char16_t* text) { SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }
  LRESULT Load(LoadSaveRequest* request) { return SendMessageW(editor_, QDM_LOAD, 0, reinterpret_cast<LPARAM>(request)); }
  LRESULT Save(LoadSaveRequest* request) { return SendMessageW(editor_, QDM_SAVE, 0, reinterpret_cast<LPARAM>(request)); }

  HMODULE lines_ = nullptr;
  HMODULE elsewhere_ = nullptr;
  HMODULE variant_ = nullptr;
  SetSiblingFolderProc set_sibling_folder_ = nullptr;
  uint8_t settings_[514] = {};
};

// The filter treats each line as a paragraph: "\n" in memory becomes "\r\n" in the window text,
// and a save ends every line, the last one included, with "\n".
TEST_F(FilterModules, LinesLoadInsertAndSave) {
  LoadSaveRequest load = Request(6, "one\ntwo\n");
  ASSERT_EQ(Load(&load), 1) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"one\r\ntwo");

  // Places the caret behind "one", with nothing selected. The inserted "-x" has no line end, so it
  // joins that paragraph and does not start a new one.
  INT caret_anchor[2] = {3, 3};
  SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(caret_anchor));
  LoadSaveRequest insert = Request(11, "-x");
  insert.flags = QDLS_INSERT;
  ASSERT_EQ(Load(&insert), 1) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"one-x\r\ntwo");

  LoadSaveRequest save = Request(6);
  ASSERT_EQ(Save(&save), 1) << std::hex << TakeError();
  ASSERT_NE(Value(save.result), 0u);
  EXPECT_EQ(BlockText(reinterpret_cast<HGLOBAL>(save.result)), "one-x\ntwo\n");
  // A save without a file returns a global block, which the caller must free.
  GlobalFree(reinterpret_cast<HGLOBAL>(save.result));
}

TEST_F(FilterModules, SavesToAFileAndLoadsFromOne) {
  // Loaded here only to read its record afterwards; the editor finds the module by itself.
  variant_ = LoadLibraryW(u"lines/qd34_doc.dll");
  ASSERT_NE(variant_, nullptr);
  SetText(u"to a file");
  const std::string path = std::string(::testing::TempDir()) + "filter_file_" + std::to_string(GetCurrentProcessId());
  const std::u16string wide(path.begin(), path.end());
  // Opened for reading as well as writing, because the same handle serves the save and then the
  // load.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LoadSaveRequest save = Request(11);
  save.file = reinterpret_cast<ULONGLONG>(file);
  ASSERT_EQ(Save(&save), 1) << std::hex << TakeError();
  EXPECT_EQ(Value(save.result), 0u) << "the module wrote the file";
  EXPECT_EQ(Seen(variant_).helper_id, 32786u) << "a Word export gets a helper";
  // Goes back to the start, as the load reads through the handle that was just written.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  SetText(u"");
  // Saved as 11 and loaded as 16: two formats, but the test filter writes and reads the same plain
  // lines for both.
  LoadSaveRequest load = Request(16);
  load.file = reinterpret_cast<ULONGLONG>(file);
  ASSERT_EQ(Load(&load), 1) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"to a file");
  CloseHandle(file);
  std::remove(path.c_str());
}

TEST_F(FilterModules, WithoutTheModuleNothingLoadsAndNothingIsLeft) {
  SetText(u"kept");
  // No settings go with the requests below, so there is no second folder to fall back on.
  set_sibling_folder_(elsewhere_);
  // Counted after the text is set and right before the load, so any difference is due to the
  // failed load alone.
  const UINT blocks = QdTestCountGlobalBlocks();
  const UINT windows = EditorWindows();
  LoadSaveRequest load = Request(6, "a\n");
  EXPECT_EQ(Load(&load), 0);
  EXPECT_EQ(TakeError(), Packed(30400));
  EXPECT_EQ(Text(editor_), u"kept");
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks);
  EXPECT_EQ(EditorWindows(), windows);
  LoadSaveRequest save = Request(6);
  // A save needs the module just as a load does and fails with the same code.
  EXPECT_EQ(Save(&save), 0);
  EXPECT_EQ(TakeError(), Packed(30400));
}

TEST_F(FilterModules, TheSecondFolderGetsItsSeparator) {
  // The folder is named without a slash at the end, so the load works only if one is put between
  // it and the file name.
  OnlyInSecondFolder(u"lines");
  LoadSaveRequest load = Request(6, "second\n");
  WithSettings(&load);
  ASSERT_EQ(Load(&load), 1) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"second");
}

TEST_F(FilterModules, AModuleNameLoadsOnlyItsFileName) {
  // This filter has the same file name but answers with a failure, so the load would fail if the
  // folder in module_name were followed.
  variant_ = LoadLibraryW(u"lines_status5/qd34_htm.dll");
  ASSERT_NE(variant_, nullptr);
  // Kept as a number, to be compared with the module's counter after the load.
  const int before = Seen(variant_).calls;
  LoadSaveRequest load = Request(2, "named\n");
  load.module_name = reinterpret_cast<ULONGLONG>(u"lines_status5\\qd34_htm.dll");
  ASSERT_EQ(Load(&load), 1) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"named");
  EXPECT_EQ(Seen(variant_).calls, before) << "never from the folder in the name";
}

struct VariantCase {
  const char16_t* folder;
  uint32_t error;
};

// Runs a load against each broken filter and checks that its own code is reported, that the text
// stays, and that no block or window is left over. An expected code of 0 means that any error will
// do.
TEST_F(FilterModules, VariantsFailWithTheirCodes) {
  const VariantCase cases[] = {
      {u"lines_no_info", 34501}, {u"lines_unusable", 34502}, {u"lines_no_import", 34497},
      {u"lines_status5", 0x745}, {u"lines_status11", 0x74B}, {u"lines_bad_image", 0},
  };
  SetText(u"kept");
  for (const VariantCase& c : cases) {
    OnlyInSecondFolder(c.folder);
    SCOPED_TRACE(std::string(c.folder, c.folder + std::char_traits<char16_t>::length(c.folder)));
    // Counted again for each case, so a leak is reported under the variant that caused it.
    const UINT blocks = QdTestCountGlobalBlocks();
    const UINT windows = EditorWindows();
    LoadSaveRequest load = Request(6, "x\n");
    WithSettings(&load);
    EXPECT_EQ(Load(&load), 0);
    // Fetched once into a local, as both branches below look at it.
    const DWORD error = TakeError();
    if (c.error != 0) {
      EXPECT_EQ(error, Packed(c.error)) << std::hex << c.error;
    } else {
      EXPECT_NE(error, 0u) << "the checker's error";
    }
    EXPECT_EQ(Text(editor_), u"kept");
    EXPECT_EQ(QdTestCountGlobalBlocks(), blocks) << "no image left";
    EXPECT_EQ(EditorWindows(), windows) << "no helper window left";
  }
  // Both are the same number, 7 * 256 + 4 * 16 + 11. The two status codes are 0x740 plus the 5 or
  // 11 in the folder's name.
  EXPECT_EQ(Packed(0x74B), Packed(1867));
}

TEST_F(FilterModules, WhatTheModuleSees) {
  SetField<int32_t>(198, 5);
  SetField<uint64_t>(202, 6);
  // The caller states version 500, yet the module must be given version 1800, with both module
  // values zero although 5 and 6 were stored just above.
  SetField<uint16_t>(0, 500);
  // Host mode 1 is what should appear as flag 0x10000 in the module's settings; the second load
  // uses mode 0 and expects the flag to be gone.
  SendMessageW(editor_, QDM_SETHOSTMODE, 1, 0);
  LoadSaveRequest load = Request(6, "seen\n");
  WithSettings(&load);
  ASSERT_EQ(Load(&load), 1) << std::hex << TakeError();
  const LinesFilterSeen& seen = Seen(lines_);
  EXPECT_EQ(seen.version, 1800);
  EXPECT_EQ(seen.helper_id, 32786u);
  EXPECT_EQ(seen.helper_rect[0], -200);
  EXPECT_EQ(seen.helper_rect[1], -32000);
  // The right edge follows the auto-size the helper is set up with.
  EXPECT_EQ(seen.helper_rect[3], -100);
  EXPECT_EQ(seen.settings_flags & 0x10000, 0x10000u);
  EXPECT_EQ(seen.module_value, 0);
  EXPECT_EQ(seen.module_value_wide, 0u);
  EXPECT_EQ(seen.had_memory, 1);
  EXPECT_NE(seen.default_face[0], 0) << "the default faces are filled in";
  EXPECT_NE(seen.default_fixed_face[0], 0);
  EXPECT_EQ(Field<int32_t>(20), 12240) << "the page comes back";
  EXPECT_EQ(Field<uint16_t>(28), 720);
  EXPECT_EQ(Field<uint16_t>(34), 720);

  // The first import handed the module's values (zeroed) back into the settings.
  SetField<int32_t>(198, 5);
  SetField<uint64_t>(202, 6);
  // Overwrites the whole flags field, so a 0x10000 left from the first load can't be mistaken for
  // one set by the second.
  SetField<uint32_t>(194, 0x200);
  SendMessageW(editor_, QDM_SETHOSTMODE, 0, 0);
  ASSERT_EQ(Load(&load), 1);
  EXPECT_EQ(Seen(lines_).module_value, 5);
  EXPECT_EQ(Seen(lines_).module_value_wide, 6u);
  EXPECT_EQ(Seen(lines_).settings_flags & 0x10000, 0u);
}

TEST_F(FilterModules, PdfPagesThroughTheCallback) {
  variant_ = LoadLibraryW(u"lines/qd34_pdf.dll");
  ASSERT_NE(variant_, nullptr);
  SetText(u"first page");
  // Only the last extension is cut off: "out/My.report.pdf" gives the image folder
  // "out/My.report_Images" and the prefix "My.report_".
  SetField<const char16_t*>(210, u"out/My.report.pdf");
  LoadSaveRequest save = Request(14);
  WithSettings(&save);
  ASSERT_EQ(Save(&save), 1) << std::hex << TakeError();
  const LinesFilterSeen& seen = Seen(variant_);
  // One call exports the whole document; the module fetches the pages through the callback during
  // that call.
  EXPECT_EQ(seen.calls, 1);
  EXPECT_GE(seen.pages, 1);
  EXPECT_EQ(seen.svg_pages, seen.pages) << "every page as SVG";
  // The filter also asks for a page after the last one and must be told that there is none.
  EXPECT_EQ(seen.beyond_last, 1) << "nothing beyond the last page";
  EXPECT_EQ(seen.index_sections, 1u);
  const uint16_t words[5] = {16, 20, 18, 22, 24};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(seen.export_words[i], words[i]) << i;
  EXPECT_EQ(std::u16string(seen.image_folder), u"out/My.report_Images");
  EXPECT_EQ(std::u16string(seen.image_prefix), u"My.report_");
  ASSERT_NE(Value(save.result), 0u);
  GlobalFree(reinterpret_cast<HGLOBAL>(save.result));
}

// Builds an introduction, a table with two rows and two columns and an object behind it, then
// checks the index the PDF filter receives: which paragraphs each part covers and how the parts
// refer to each other.
TEST_F(FilterModules, PdfIndexDescribesTablesCellsAndObjects) {
  variant_ = LoadLibraryW(u"lines/qd34_pdf.dll");
  ASSERT_NE(variant_, nullptr);
  SetText(u"intro");
  INT at_end[2] = {5, 5};
  SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(at_end));
  // The shift binds tighter than the bar, so the parameter holds 2 in each half: two by two, the
  // four cells expected below.
  const auto table = static_cast<uint32_t>(SendMessageW(editor_, QDM_INSERTTABLE, 0, 2 | 2 << 16));
  ASSERT_GE(table, 0x8000u);
  INT end[2] = {0, 0};
  // Moves the caret behind the table, so the object is placed after the last cell; the check on
  // object_paragraph relies on this.
  end[0] = end[1] = static_cast<INT>(SendMessageW(editor_, QDM_GETDOCUMENTLENGTH, 0, 0));
  SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(end));
  ObjectInsertRequest object{};
  object.version = 3405;
  object.text_position = -1;
  object.width = object.height = 500;
  object.horizontal_scale = object.vertical_scale = 100;
  const auto id = static_cast<int32_t>(SendMessageW(editor_, QDM_INSERTOBJECTEX, QDOBJ_BARCODE,
                                                    reinterpret_cast<LPARAM>(&object)));
  ASSERT_GT(id, 0);
  SendMessageW(editor_, QDM_SETOBJECTDESCRIPTION, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(u"Code"));
  // The first row repeats on every page.
  QDCELLFORMATPARAMS header;
  std::memset(&header, 0, sizeof(header));
  header.size = 42;
  header.row = 1;
  header.x = header.width = -1;
  for (int i = 0; i < 4; ++i) header.borders[i] = header.margins[i] = -1;
  header.background = 0x80000000;
  header.vertical_alignment = 255;
  header.row_options = 8;
  header.minimum_height = -1;
  ASSERT_EQ(SendMessageW(editor_, QDM_SETCELLFORMAT, table, reinterpret_cast<LPARAM>(&header)), TRUE);
  LoadSaveRequest save = Request(14);
  ASSERT_EQ(Save(&save), 1) << std::hex << TakeError();
  // The saved bytes are not needed, only the module's record of the call.
  GlobalFree(reinterpret_cast<HGLOBAL>(save.result));
  const LinesFilterSeen& seen = Seen(variant_);
  EXPECT_GE(seen.index_tables, 1u);
  ASSERT_EQ(seen.index_cells, 4u);
  EXPECT_EQ(seen.index_objects, 1u);
  EXPECT_NE(seen.index_language, 0xFFFF) << "one language throughout";
  // Cells in text order, one paragraph each, after the introduction's paragraph.
  EXPECT_GE(seen.cell_first[0], 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(seen.cell_first[i], seen.cell_first[0] + i) << i;
    EXPECT_EQ(seen.cell_last[i], seen.cell_first[i]) << i;
    // With two columns, cells 0 and 1 form the first row, the one given row option 8 above.
    EXPECT_EQ(seen.cell_flags[i], i < 2 ? 8 : 0) << i << ": header row cells carry 8";
    EXPECT_EQ(seen.cell_table[i], seen.cell_table[0]) << i;
  }
  // The index numbers tables from 1 while the handles begin at 0x8000, so table 1 is 0x7FFF + 1.
  EXPECT_EQ(seen.cell_table[0] + 0x7FFF, table) << "the store handle of the table";
  EXPECT_EQ(seen.object_id, id);
  EXPECT_EQ(seen.object_control, 0x8010);
  EXPECT_GT(seen.object_paragraph, seen.cell_last[3]);
  EXPECT_EQ(std::u16string(seen.object_text), u"Code");

  // A part in another language: the whole text has none in common.
  INT first_word[2] = {0, 3};
  SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(first_word));
  // Picks whichever of the two languages is not the one in use, so the first word differs from the
  // rest whatever the default is.
  SendMessageW(editor_, QDM_SETTEXTLANGUAGE, 0x0407 == seen.index_language ? 0x040C : 0x0407, 0);
  ASSERT_EQ(Save(&save), 1) << std::hex << TakeError();
  GlobalFree(reinterpret_cast<HGLOBAL>(save.result));
  // 0xFFFF says that no single language covers the text.
  EXPECT_EQ(Seen(variant_).index_language, 0xFFFF);
}

TEST_F(FilterModules, AModuleFilesProtectionIsHandedToTheControl) {
  struct Case {
    const char16_t* offered;
    bool is_protected;
  } cases[] = {{nullptr, true}, {u"wrong", true}, {u"pw", false}};
  for (const Case& c : cases) {
    // Clears the password and the protection data of the previous case, since both live in the
    // settings.
    InitSettings();
    SetField<const char16_t*>(272, c.offered);
    // The filter takes the first line as the file's password; it does not become part of the text.
    LoadSaveRequest load = Request(6, "#password pw\nsecret\n");
    WithSettings(&load);
    ASSERT_EQ(Load(&load), 1) << std::hex << TakeError();
    // The text loads in all three cases; a wrong or absent password only leaves the document
    // protected.
    EXPECT_EQ(Text(editor_), u"secret");
    bool on = false;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { on = (instance->behaviour_options & 0x8) != 0; });
    EXPECT_EQ(on, c.is_protected) << (c.offered != nullptr ? "offered" : "none");
    EXPECT_EQ(Field<HGLOBAL>(366), nullptr) << "the stored data is consumed by the load";
    if (on) {
      // The control must accept the password from the file, not the one offered, which shows that
      // the file's protection really reached it.
      EXPECT_EQ(SendMessageW(editor_, QDM_SETPROTECTION, 0x8000, reinterpret_cast<LPARAM>(u"pw")), 1);
    }
  }
}

// Counts how often the filter is asked for its part names: only when the caller named no part and
// the host mode allows dialogs.
TEST_F(FilterModules, AWorkbookOfSeveralPartsLetsTheUserChoose) {
  variant_ = LoadLibraryW(u"lines/qd34_xlx.dll");
  ASSERT_NE(variant_, nullptr);
  struct Case {
    const char16_t* part;
    WPARAM host_mode;
    int asked;
    const char16_t* imported;
  } cases[] = {
      // The document part dialog cannot open yet: no choice, the module's default part.
      {u"", 0, 1, u""},
      {u"Sheet2", 0, 0, u"Sheet2"},  // the caller named the part
      {u"", 2, 0, u""},              // a host mode that shows no dialogs
  };
  for (const Case& c : cases) {
    InitSettings();
    SetField<const char16_t*>(374, c.part);
    SendMessageW(editor_, QDM_SETHOSTMODE, c.host_mode, 0);
    const int before = Seen(variant_).part_names_asked;
    LoadSaveRequest load = Request(17, "cell\n");
    WithSettings(&load);
    ASSERT_EQ(Load(&load), 1) << std::hex << TakeError();
    EXPECT_EQ(Text(editor_), u"cell");
    const LinesFilterSeen& seen = Seen(variant_);
    // The counter runs on over the cases, so the difference to the value before the load is
    // compared.
    EXPECT_EQ(seen.part_names_asked - before, c.asked) << static_cast<int>(c.host_mode);
    EXPECT_EQ(std::u16string(seen.document_part), c.imported);
  }
  // Ends on host mode 0, as the last case left it at 2.
  SendMessageW(editor_, QDM_SETHOSTMODE, 0, 0);
}

TEST_F(FilterModules, HelperControls) {
  // The first parameter picks the kind of helper, and each kind has its own control id; 2 is no
  // kind and gives 0.
  auto measuring = reinterpret_cast<HWND>(SendMessageW(editor_, QDM_CREATEHELPERCONTROL, 0, 0));
  auto filter = reinterpret_cast<HWND>(SendMessageW(editor_, QDM_CREATEHELPERCONTROL, 1, 0));
  ASSERT_NE(measuring, nullptr);
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(GetDlgCtrlID(measuring), 32774);
  EXPECT_EQ(GetDlgCtrlID(filter), 32786);
  EXPECT_EQ(SendMessageW(editor_, QDM_CREATEHELPERCONTROL, 2, 0), 0);

  SetText(u"measure me");
  // A native image of the text, used as the content to measure in each of the calls below.
  auto image = reinterpret_cast<HGLOBAL>(SendMessageW(editor_, QDM_SAVENATIVE, 0, 0));
  ASSERT_NE(image, nullptr);
  int32_t size[4] = {0, 0, 0, 0};
  // Sent to the editor itself, not to a helper, the message is refused with this value.
  EXPECT_EQ(SendMessageW(editor_, QDM_LOADHELPERCONTROL, reinterpret_cast<WPARAM>(image),
                         reinterpret_cast<LPARAM>(size)),
            0x36000000);
  (void)TakeError();
  RECT before{};
  GetWindowRect(measuring, &before);
  const LRESULT packed =
      SendMessageW(measuring, QDM_LOADHELPERCONTROL, reinterpret_cast<WPARAM>(image), reinterpret_cast<LPARAM>(size));
  // Bit 0 of the result reports success. The third value of the array is the width wanted on the
  // way in (0: none given) and the measured width on the way out.
  EXPECT_EQ(packed & 1, 1);
  EXPECT_GT(size[2], 0) << "content width";
  EXPECT_GT(size[3], 0) << "content height";
  RECT after{};
  GetWindowRect(measuring, &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  // The content is loaded only to be measured and must be gone afterwards, so a helper can be used
  // again.
  EXPECT_EQ(Text(measuring), u"") << "emptied again";
  // At a given width the helper lays out there and gets its own width back afterwards.
  int32_t narrow[4] = {0, 0, 1440, 0};
  EXPECT_EQ(SendMessageW(filter, QDM_LOADHELPERCONTROL, reinterpret_cast<WPARAM>(image),
                         reinterpret_cast<LPARAM>(narrow)) & 1,
            1);
  EXPECT_GT(narrow[2], 0);
  // Checks that the layout used the 1440 asked for: the measured width may be smaller but not
  // larger.
  EXPECT_LE(narrow[2], 1440) << "measured within the width asked for";
  int32_t wide[4] = {0, 0, 2880, 0};
  EXPECT_EQ(SendMessageW(measuring, QDM_LOADHELPERCONTROL, reinterpret_cast<WPARAM>(image),
                         reinterpret_cast<LPARAM>(wide)) & 1,
            1);
  GetWindowRect(measuring, &after);
  // Compared with the width taken before the first measurement, so neither the 2880 asked for here
  // nor the earlier call may have left a trace.
  EXPECT_EQ(after.right - after.left, before.right - before.left) << "its width back";
  EXPECT_EQ(Text(filter), u"");
  // Freed after the last message that reads it, as the same block served all the measurements.
  GlobalFree(image);
  DestroyWindow(measuring);
  DestroyWindow(filter);
}

}  // namespace
}  // namespace qdtest
