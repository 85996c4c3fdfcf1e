// The symbol dialog: the code tables of a font, the grid's keys, the code field, face
// changes, the modeless insert mode through the editor's road, and a start that fails.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/open_dialog.h"
#include "dialogs/symbol_dialog.h"
#include "edit/dialog_keyboard_hook.h"
#include "qd34.h"
#include "qdwin/test_gdi.h"
#include "qdwin/test_kernel.h"

namespace dialogtest {
namespace {

using qd::SymbolDialogRecord;

// A font's glyphs by code: these codes have one, everything else is missing.
struct FakeFont {
  std::vector<std::pair<int, int>> ranges;  // inclusive
  // Makes the fake answer like a failed GDI call, before it records or fills anything.
  bool fail = false;
  std::vector<std::pair<int, int>> asked;
};

// Takes the font from context without a null check. The recorded range assumes consecutive codes,
// as it is worked out from the first code and the count.
DWORD AskFake(void* context, const WCHAR* codes, int count, WORD* indices) {
  auto* font = static_cast<FakeFont*>(context);
  if (font->fail) return GDI_ERROR;
  font->asked.emplace_back(codes[0], codes[0] + count - 1);
  for (int i = 0; i < count; ++i) {
    const int code = codes[i];
    const bool has = std::any_of(font->ranges.begin(), font->ranges.end(),
                                 [code](const auto& r) { return code >= r.first && code <= r.second; });
    // 0xFFFF is GDI's mark for a missing glyph. An existing one gets 1 to 1000, never 0 or the
    // mark: 0x41 is 65 and gives 66.
    indices[i] = has ? static_cast<WORD>(1 + code % 1000) : 0xFFFF;
  }
  return static_cast<DWORD>(count);
}

class SymbolTables : public ::testing::Test {
 protected:
  // The record just points at the tables; the fixture owns them. Entry i of the identity table
  // holds i for all 65536 codes.
  void SetUp() override {
    tables_ = std::make_unique<qd::SymbolCodeTables>();
    for (int i = 0; i < 65536; ++i) tables_->identity[i] = static_cast<uint16_t>(i);
    record_.tables = tables_.get();
  }
  std::unique_ptr<qd::SymbolCodeTables> tables_;
  SymbolDialogRecord record_{};
};

// The ranges give 95 codes up to 0x7E, 96 up to 0xFF and one at 0x2122: 192 cells, numbered 0 to
// 191. At 16 cells a row that is 12 rows, and a largest scroll of 6 leaves the last six in view.
TEST_F(SymbolTables, AUnicodeFontOffersExactlyItsGlyphsAndNoSurrogates) {
  FakeFont font{{{0x20, 0x7E}, {0xA0, 0xFF}, {0x2122, 0x2122}, {0xD800, 0xDFFF}}};
  qd::BuildSymbolCodeTables(&record_, false, 0x2122, AskFake, &font);
  EXPECT_EQ(record_.first_code, 0x20);
  EXPECT_EQ(record_.last_code, 0x2122);
  EXPECT_EQ(record_.first_cell, 0);
  EXPECT_EQ(record_.last_cell, 95 + 96);
  std::vector<int> offered;
  for (int cell = record_.first_cell; cell <= record_.last_cell; ++cell) offered.push_back(tables_->code_of_cell[cell]);
  EXPECT_EQ(offered.front(), 0x20);
  // Cells are packed without gaps: cell 94 holds 0x20 + 94 = 0x7E, and the next one jumps over the
  // missing codes.
  EXPECT_EQ(offered[94], 0x7E);
  EXPECT_EQ(offered[95], 0xA0);
  EXPECT_EQ(offered.back(), 0x2122);
  EXPECT_EQ(tables_->cell_of_code[0x7F], 0xFFFF);
  EXPECT_EQ(record_.rows, 12);
  EXPECT_EQ(record_.largest_scroll, 6);
}

// The fake claims glyphs for the surrogates too, so the builder itself has to exclude them. That
// leaves 0x41, 0x42, 0xF000 and 0xF001 in cells 0 to 3.
TEST_F(SymbolTables, CodesFromTheUpperBlockAreAskedApartAndSurrogatesNever) {
  FakeFont font{{{0x41, 0x42}, {0xD800, 0xDFFF}, {0xF000, 0xF001}}};
  qd::BuildSymbolCodeTables(&record_, false, 0xF001, AskFake, &font);
  for (const auto& [first, last] : font.asked) EXPECT_TRUE(last < 0xD800 || first > 0xDFFF) << first << " " << last;
  EXPECT_EQ(record_.first_code, 0x41);
  EXPECT_EQ(record_.last_code, 0xF001);
  EXPECT_EQ(record_.last_cell, 3);
  for (int code = 0xD800; code <= 0xDFFF; ++code) ASSERT_EQ(tables_->cell_of_code[code], 0xFFFF) << code;
}

TEST_F(SymbolTables, SymbolFontsAndFailedQueriesMakeEveryCodeACell) {
  // A last code in the 0xF000 block loses that offset, so 0xF050 becomes 0x50. 0x10 is raised to
  // the first cell's 32, and 0x1234 is cut to 255.
  struct Case {
    uint32_t last;
    int expected_last;
  } cases[] = {{0xF0FF, 255}, {0xF050, 0x50}, {0x80, 0x80}, {0x10, 32}, {0x1234, 255}};
  for (const Case& c : cases) {
    // AskFake would dereference the null context, so this also proves that a symbol font is not
    // queried.
    qd::BuildSymbolCodeTables(&record_, true, c.last, AskFake, nullptr);
    EXPECT_EQ(record_.first_code, 32) << c.last;
    EXPECT_EQ(record_.last_code, c.expected_last) << c.last;
    EXPECT_EQ(record_.first_cell, 32);
    EXPECT_EQ(tables_->code_of_cell[record_.last_cell], c.expected_last);
  }
  // With the failure on, the glyph range given here plays no part: the result runs from 32 to
  // 0x300, which is 737 cells.
  FakeFont failing{{{0x41, 0x42}}, true};
  qd::BuildSymbolCodeTables(&record_, false, 0x300, AskFake, &failing);
  EXPECT_EQ(record_.first_code, 32);
  EXPECT_EQ(record_.last_code, 0x300);
  EXPECT_EQ(record_.last_cell - record_.first_cell + 1, 0x300 - 32 + 1);
}

class SymbolDialog : public DialogTest {
 protected:
  // The failure switch goes off first so that it can't reach a later test. Dialogs that a test
  // closed itself are still listed, hence the IsWindow check.
  void TearDown() override {
    QdTestFailGlyphIndices(FALSE);
    for (HWND w : opened_) {
      if (IsWindow(w)) DestroyWindow(w);
    }
    DialogTest::TearDown();
  }
  // Returns the dialog's window, or null when the start failed. The window is remembered for
  // TearDown, so a test may leave it open.
  HWND Open(const WCHAR* face, uint16_t character, bool insert_mode = false) {
    qd::SymbolDialogValues values{};
    LRESULT result = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::FillDialogHeader(editor_, instance, true, 0, &values.header);
      values.character = character;
      // The terminator isn't copied; the zeroed values supply it, so the name must stay below the
      // 32 characters of lfFaceName.
      for (int i = 0; face[i] != 0; ++i) values.font.lfFaceName[i] = face[i];
      values.insert_mode = insert_mode ? 1 : 0;
      result = qd::OpenDialog(instance, qd::QDDLG_SYMBOL, 0, &values);
    });
    auto* dialog = reinterpret_cast<HWND>(result);
    if (dialog != nullptr) opened_.push_back(dialog);
    return dialog;
  }
  static SymbolDialogRecord* Record(HWND dialog) {
    return reinterpret_cast<SymbolDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
  }
  static void Key(HWND dialog, UINT key) { SendMessageW(GetDlgItem(dialog, qd::kSymbolGrid), WM_KEYDOWN, key, 0); }
  // Sends the notification a button would send, without pressing the button itself.
  static void Click(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  static std::u16string Code(HWND dialog) { return TextOf(GetDlgItem(dialog, qd::kSymbolCode)); }
  std::vector<HWND> opened_;
};

TEST_F(SymbolDialog, TheCodeFieldSelectsWhatTheFontHasAndIgnoresTheRest) {
  HWND dialog = Open(u"Arial", 0x41);
  ASSERT_NE(dialog, nullptr);
  auto* r = Record(dialog);
  EXPECT_FALSE(r->symbol_font);
  EXPECT_EQ(r->code, 0x41);
  EXPECT_EQ(Code(dialog), u"0041");
  for (const char16_t* text : {u"3b", u"3B"}) {
    // Going back to 41 makes the second spelling a real change; otherwise the code would already
    // be 0x3B.
    SetDlgItemTextW(dialog, qd::kSymbolCode, u"41");
    SetDlgItemTextW(dialog, qd::kSymbolCode, text);
    EXPECT_EQ(r->code, 0x3B) << std::string(text, text + 2);
  }
  SetDlgItemTextW(dialog, qd::kSymbolCode, u"110000");
  EXPECT_EQ(r->code, 0x3B) << "16 bits of it: 0, outside the range";
  // Leaving the field replaces the rejected text with the selected code, padded to four digits.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(qd::kSymbolCode, EN_KILLFOCUS), 0);
  EXPECT_EQ(Code(dialog), u"003B");
}

TEST_F(SymbolDialog, KeysMoveInTheGridAndPagingKeepsTheVisibleRow) {
  HWND dialog = Open(u"Arial", 0x20);
  ASSERT_NE(dialog, nullptr);
  auto* r = Record(dialog);
  // More than 12 rows means a largest scroll above 6, so the page down below isn't cut short.
  ASSERT_GT(r->rows, 12);
  Key(dialog, VK_DOWN);
  Key(dialog, VK_DOWN);
  EXPECT_EQ(r->selected_cell, 32);
  EXPECT_EQ(r->selected_row - r->scroll, 2);
  // A page moves scroll and selection by the same six rows: cell 32 becomes 32 + 6 * 16 = 128,
  // still in the third visible row.
  Key(dialog, VK_NEXT);
  EXPECT_EQ(r->scroll, 6);
  EXPECT_EQ(r->selected_row - r->scroll, 2);
  EXPECT_EQ(r->selected_cell, 32 + 6 * 16);
  Key(dialog, VK_END);
  EXPECT_EQ(r->selected_cell, r->last_cell);
  EXPECT_EQ(r->code, r->last_code);
  EXPECT_EQ(r->scroll, r->largest_scroll);
  const int last = r->selected_cell;
  Key(dialog, VK_DOWN);
  EXPECT_EQ(r->selected_cell, last) << "the last row has no row below";
  Key(dialog, VK_RIGHT);
  EXPECT_EQ(r->selected_cell, last);
  Key(dialog, VK_HOME);
  EXPECT_EQ(r->selected_cell, r->first_cell);
  EXPECT_EQ(r->scroll, 0);
  Key(dialog, VK_LEFT);
  Key(dialog, VK_UP);
  EXPECT_EQ(r->selected_cell, r->first_cell);
}

TEST_F(SymbolDialog, DownOnAPartlyFilledLastRowChangesNothing) {
  HWND dialog = Open(u"Arial", 0x20);
  ASSERT_NE(dialog, nullptr);
  auto* r = Record(dialog);
  Key(dialog, VK_END);
  // The cell above the last one's column on the row before, when the last row is partial.
  const int column = (r->last_cell - r->first_cell) % 16;
  if (column == 15) GTEST_SKIP() << "the font's last row happens to be full";
  // Up stays in the last cell's column and Right goes one further, to a cell with nothing beneath
  // it. If the last row ends in column 5, the selection stands in column 6, and Down has no
  // target.
  Key(dialog, VK_UP);
  Key(dialog, VK_RIGHT);
  const int before = r->selected_cell;
  Key(dialog, VK_DOWN);
  EXPECT_EQ(r->selected_cell, before);
}

TEST_F(SymbolDialog, AMissingFaceOpensSymbolAtItsFirstCharacter) {
  HWND dialog = Open(u"No Such Face", 0x41);
  ASSERT_NE(dialog, nullptr);
  auto* r = Record(dialog);
  EXPECT_EQ(std::u16string(r->font.lfFaceName), u"Symbol");
  // The requested 0x41 is dropped together with the missing face.
  EXPECT_EQ(r->code, r->first_code);
  EXPECT_EQ(r->selected_cell, r->first_cell);
  WCHAR face[64] = {};
  GetDlgItemTextW(dialog, qd::kSymbolFaceList, face, 64);
  EXPECT_EQ(std::u16string(face), u"Symbol");
}

TEST_F(SymbolDialog, AFailedGlyphTestOffersTheWholeRange) {
  QdTestFailGlyphIndices(TRUE);
  HWND dialog = Open(u"Arial", 0x41);
  ASSERT_NE(dialog, nullptr);
  auto* r = Record(dialog);
  EXPECT_EQ(r->first_code, 32);
  EXPECT_EQ(r->first_cell, 32);
  // Cells equal codes in the unfiltered range, as both start at 32.
  EXPECT_EQ(r->last_cell, r->last_code);
}

TEST_F(SymbolDialog, SwitchingFacesKeepsACharacterBothHave) {
  HWND dialog = Open(u"Arial", 0x3B);
  ASSERT_NE(dialog, nullptr);
  auto* r = Record(dialog);
  HWND list = GetDlgItem(dialog, qd::kSymbolFaceList);
  const auto other = SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Courier New"));
  ASSERT_GE(other, 0);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(other), 0);
  // CB_SETCURSEL sends no notification, so the test reports the selection change to the dialog
  // itself.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(qd::kSymbolFaceList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(std::u16string(r->font.lfFaceName), u"Courier New");
  EXPECT_EQ(r->code, 0x3B);
}

TEST_F(SymbolDialog, InsertModeSendsOneCharacterPerPressAndThenReadsClose) {
  HWND dialog = Open(u"Arial", 0x41, true);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(qd::GetModelessDialog(qd::ModelessDialog::kSymbol), dialog);
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDOK)), u"Insert");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), u"Cancel");
  StartSpy();
  Click(dialog, IDOK);
  Click(dialog, IDOK);
  StopSpy();
  int sends = 0;
  for (const SeenMessage& m : Seen()) {
    // The spy may see other traffic, so just the insert messages that reach the editor are
    // counted.
    if (m.window != editor_ || m.message != QDM_INSERTSYMBOL) continue;
    ++sends;
    EXPECT_EQ(m.wparam, 0x41u);
  }
  EXPECT_EQ(sends, 2);
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), u"Close");
  WCHAR typed[8] = {};
  // The text proves that the editor acted on both messages and didn't merely receive them.
  GetWindowTextW(editor_, typed, 8);
  EXPECT_EQ(std::u16string(typed), u"AA");
  Click(dialog, IDCANCEL);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(qd::GetModelessDialog(qd::ModelessDialog::kSymbol), nullptr);
}

TEST_F(SymbolDialog, TheEditorOpensOneSymbolDialogAndFocusesItAfterwards) {
  auto* dialog = reinterpret_cast<HWND>(SendMessageW(editor_, QDM_INSERTSYMBOL, 0, 0));
  ASSERT_NE(dialog, nullptr);
  opened_.push_back(dialog);
  EXPECT_EQ(Record(dialog)->code, 0xB7);
  EXPECT_EQ(std::u16string(Record(dialog)->font.lfFaceName), u"Symbol");
  EXPECT_EQ(SendMessageW(editor_, QDM_INSERTSYMBOL, 0, 0), 0) << "the open one takes the focus";
  EXPECT_TRUE(GetFocus() == dialog || IsChild(dialog, GetFocus()));
  // Destroyed directly, without Cancel, so forgetting the dialog can't depend on the button's
  // handler.
  DestroyWindow(dialog);
  // Closed, it is forgotten: the next request opens a new one.
  auto* again = reinterpret_cast<HWND>(SendMessageW(editor_, QDM_INSERTSYMBOL, 0, 0));
  ASSERT_NE(again, nullptr);
  opened_.push_back(again);
  EXPECT_TRUE(IsWindow(again));
}

// Lets the first, second, up to the twelfth allocation fail in turn, and compares windows and
// global blocks with the counts taken before.
TEST_F(SymbolDialog, AStartThatFailsLeavesNoWindowAndNoRecord) {
  const UINT windows = QdTestCountWindows();
  const UINT blocks = QdTestCountGlobalBlocks();
  int failed = 0;
  for (UINT nth = 1; nth <= 12; ++nth) {
    QdTestFailAllocations(nth, FALSE);
    HWND dialog = Open(u"Arial", 0x41, true);
    // Switched off before the checks, so that a failure not yet used up can't hit them.
    QdTestFailAllocations(0, FALSE);
    if (dialog == nullptr) {
      ++failed;
      EXPECT_EQ(QdTestCountWindows(), windows) << nth;
      EXPECT_EQ(qd::GetModelessDialog(qd::ModelessDialog::kSymbol), nullptr) << nth;
    } else {
      DestroyWindow(dialog);
    }
    // Holds on both paths: after a failed start, and after a dialog that did open has been
    // destroyed.
    EXPECT_EQ(QdTestCountGlobalBlocks(), blocks) << nth;
  }
  // Without one real failure the loop would have tested nothing.
  EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace dialogtest
