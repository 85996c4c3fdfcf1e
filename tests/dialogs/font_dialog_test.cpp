// The font dialog: the size text and its checks, the attribute boxes and the underline list,
// the face box, the position, spacing and scaling of page 2, and the two roads through the
// editor (modal, applied by the handler; hosted, one QDM_SETCHARFORMAT).
#include <functional>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/colour_chooser.h"
#include "dialogs/colour_combo.h"
#include "dialogs/dialog_units.h"
#include "dialogs/font_dialog.h"
#include "dialogs/open_dialog.h"
#include "format/char_format_record.h"
#include "format/font_attributes.h"
#include "format/font_list.h"
#include "qd34.h"
#include "support/utf8_text.h"

namespace dialogtest {
namespace {

// Drives the two-page font dialog through its controls, on a scratch list of fonts held by the
// editor instance. FontDialog::Run appends the fonts, opens the dialog modally, lets the script
// work on the page, then reads the list's common face, size and attributes into after_ and frees
// it. Page 1 therefore shows its result mostly in after_, page 2 in values_, the record passed to
// the dialog. Later tests send QDM_FONTDIALOG to the editor and follow the result into its text.
// The separator is shared state, restored when this scope ends.
class SeparatorScope {
 public:
  explicit SeparatorScope(WCHAR separator) : saved_(qd::MeasureDecimalSeparator()) {
    qd::SetMeasureDecimalSeparatorForTesting(separator);
  }
  ~SeparatorScope() { qd::SetMeasureDecimalSeparatorForTesting(saved_); }

 private:
  WCHAR saved_;
};

// The record is packed: its fields are compared by value.
template <typename T>
T Get(T value) {
  // The assertion macros take their operands by reference, and a packed member may not be aligned
  // for one; the returned copy is.
  return value;
}

// Sizes are in twips, 20 to a point: 240 is 12 points. The height is negative because it means a
// character height, and the zeroed structure ends a name cut at 31 characters.
LOGFONTW Font(const char16_t* face, int twips, bool bold = false) {
  LOGFONTW font{};
  font.lfHeight = -twips;
  font.lfWeight = bold ? 700 : 400;
  font.lfCharSet = ANSI_CHARSET;
  for (int i = 0; face[i] != 0 && i < 31; ++i) font.lfFaceName[i] = face[i];
  return font;
}

// What the scratch list holds after a run.
struct ListAfter {
  // Empty when the fonts in the list have different faces.
  std::u16string face;
  // In twips, so 210 is 10.5 points.
  int32_t size = 0;
  // In this word 0x1 is plain, 0x2 bold and 0x4 italic.
  uint16_t attributes = 0;
};

class FontDialog : public DialogTest {
 protected:
  // A neutral start: no shift, no extra spacing, 100 percent scaling and automatic colours.
  // colors[0] belongs to the text and colors[1] to the background. A test changes only what it is
  // about.
  void SetUp() override {
    DialogTest::SetUp();
    values_.baseline = 0;
    values_.colors[0] = qd::kAutoColour;
    values_.colors[1] = qd::kBeneathColour;
    values_.effects = 0x30000;
    values_.spacing = 0;
    values_.scaling = 100;
    fonts_ = {Font(u"Arial", 240)};
    QdTestResetMessageBoxes();
  }
  // Runs the dialog modally over the fonts; the script gets the page shown first.
  LRESULT Run(const std::function<void(HWND)>& script, int32_t first_page = 0) {
    // The script hook receives the host window with the tabs; the wrapper looks up the page inside
    // it. The script is captured by value, so the stored hook does not depend on the caller's
    // reference.
    Script() = [script](HWND host) {
      qd::TabbedDialogDescriptor* d = qd::DescriptorOfPage(host);
      ASSERT_NE(d, nullptr);
      ASSERT_NE(d->page_window, nullptr);
      script(d->page_window);
    };
    LRESULT result = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      // The list must be filled before the dialog opens, since the page takes its face, size and
      // attributes from it.
      for (const LOGFONTW& font : fonts_) (void)qd::FontListService(instance, qd::kFontListAppend, 1, const_cast<LOGFONTW*>(&font));
      qd::FillDialogHeader(editor_, instance, false, first_page, &values_.header);
      result = qd::OpenDialog(instance, qd::QDDLG_FONT, 0, &values_);
      WCHAR face[32] = {};
      // Read between the dialog's end and the freeing of the list, the only time the result is
      // there.
      after_.size = static_cast<int32_t>(qd::FontListService(instance, qd::kFontListCommonFaceAndSize, 0, face));
      after_.face = face;
      after_.attributes = qd::FontAttributesFromReadAnswer(
          static_cast<uint32_t>(qd::FontListService(instance, qd::kFontListReadAttributes, 0, nullptr)));
      (void)qd::FontListService(instance, qd::kFontListFree, 0, nullptr);
    });
    return result;
  }
  static int Selection(HWND page, int list) { return static_cast<int>(SendDlgItemMessageW(page, list, CB_GETCURSEL, 0, 0)); }
  static std::u16string Field(HWND page, int id) { return TextOf(GetDlgItem(page, id)); }
  // CB_SETCURSEL does not notify the parent, so the selection change is sent separately; without
  // it the page would not react to the new choice.
  static void Choose(HWND page, int list, int index) {
    SendDlgItemMessageW(page, list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, list)));
  }
  static void ChooseText(HWND page, int list, const char16_t* text) {
    // Starts before the first entry and wants the whole text to match, so a longer face with the
    // same beginning is not taken.
    const auto index = SendDlgItemMessageW(page, list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_GE(index, 0) << "no entry";
    Choose(page, list, static_cast<int>(index));
  }
  // Sends the notification only and leaves the check mark as it is. SetBox therefore sets the
  // state first, then calls this.
  static void Click(HWND page, int id) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
  // An automatic three-state box as a click leaves it.
  static void SetBox(HWND page, int id, UINT state) {
    CheckDlgButton(page, id, state);
    Click(page, id);
  }
  static UINT Box(HWND page, int id) { return IsDlgButtonChecked(page, id); }
  // Tells whether the dialog accepted its input: a refused value leaves the page's window alive.
  // The script must then correct the value or cancel, or the modal run would not end.
  static bool Ok(HWND page) {
    HWND host = GetParent(page);
    SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
    return !IsWindow(page);
  }
  static void Cancel(HWND page) {
    HWND host = GetParent(page);
    // The host may already be gone if an OK went through.
    if (IsWindow(host)) SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
  }
  static std::u16string LastMessage() { return QdTestLastMessageBoxText(); }
  // Reads the entries in display order, so tests can check sorting as well as content.
  static std::vector<std::u16string> Entries(HWND page, int list) {
    std::vector<std::u16string> out;
    const auto n = SendDlgItemMessageW(page, list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      WCHAR text[64] = {};
      SendDlgItemMessageW(page, list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  }

  qd::FontDialogValues values_{};
  std::vector<LOGFONTW> fonts_;
  ListAfter after_;
};

TEST_F(FontDialog, TheSizeTextIsReadInPointsAndChecked) {
  SeparatorScope comma(u',');
  const struct {
    const char16_t* text;
    int32_t size;          // twips after OK, 0 when refused
    const char16_t* says;  // the refusal
  } cases[] = {
      {u"10,5", 210, nullptr},
      {u"10,51", 210, nullptr},
      {u"1600", 32000, nullptr},
      {u"", 240, nullptr},
      {u"1600,05", 0, u"The maximum pointsize value is 1600 pt."},
      {u"-3", 0, u"The pointsize value contains invalid characters."},
      {u"abc", 0, u"The pointsize value contains invalid characters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    QdTestResetMessageBoxes();
    bool closed = false;
    HWND focus = nullptr;
    const LRESULT result = Run([&](HWND page) {
      SetDlgItemTextW(page, qd::kFontSize, c.text);
      closed = Ok(page);
      if (!closed) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof(info);
        GetComboBoxInfo(GetDlgItem(page, qd::kFontSize), &info);
        focus = GetFocus() == info.hwndItem ? GetDlgItem(page, qd::kFontSize) : GetFocus();
        Cancel(page);
      }
    });
    if (c.says == nullptr) {
      EXPECT_EQ(result, qd::kDialogConfirmed);
      EXPECT_EQ(after_.size, c.size);
      EXPECT_EQ(QdTestMessageBoxCount(), 0u);
    } else {
      EXPECT_FALSE(closed);
      EXPECT_EQ(LastMessage(), c.says);
      // 240 is the size the list started with, so the refusal and the cancel wrote nothing.
      EXPECT_EQ(after_.size, 240) << "a refused size is not written";
    }
  }
}

TEST_F(FontDialog, ASizeOfTenthsShowsOneDecimalAndSelectsNoEntry) {
  SeparatorScope comma(u',');
  // 211 / 20 = 10.55 points, cut to 10,5 and not rounded up to 10,6. No list entry has that text,
  // so the selection stays at -1.
  fonts_ = {Font(u"Arial", 211)};
  Run([](HWND page) {
    EXPECT_EQ(Field(page, qd::kFontSize), u"10,5");
    EXPECT_EQ(Selection(page, qd::kFontSize), -1);
    Cancel(page);
  });
  fonts_ = {Font(u"Arial", 240)};
  Run([](HWND page) {
    // A whole number of points is shown without a decimal, and 12 is among the standard sizes.
    EXPECT_EQ(Field(page, qd::kFontSize), u"12");
    EXPECT_GE(Selection(page, qd::kFontSize), 0);
    const std::vector<std::u16string> sizes = Entries(page, qd::kFontSize);
    ASSERT_EQ(sizes.size(), 18u) << "the standard sizes of a scalable face";
    EXPECT_EQ(sizes.front(), u"6") << "small sizes sort first and lose their padding";
    EXPECT_EQ(sizes.back(), u"96");
    Cancel(page);
  });
}

TEST_F(FontDialog, TheFaceBoxSelectsOnlyAnEqualFace) {
  // The match ignores case, and the box then shows the spelling of the list entry.
  fonts_ = {Font(u"times new roman", 240)};
  Run([](HWND page) {
    EXPECT_GE(Selection(page, qd::kFontFace), 0) << "any case";
    EXPECT_EQ(Field(page, qd::kFontFace), u"Times New Roman");
    Cancel(page);
  });
  // "Times" begins a listed face but does not equal it. Selecting by prefix would change the font
  // at OK without the user asking.
  fonts_ = {Font(u"Times", 240)};
  Run([](HWND page) {
    EXPECT_EQ(Selection(page, qd::kFontFace), -1);
    EXPECT_EQ(Field(page, qd::kFontFace), u"Times") << "shown as typed, never as a longer face";
    Cancel(page);
  });
  fonts_ = {Font(u"Arial", 240), Font(u"Times New Roman", 240)};
  Run([](HWND page) {
    EXPECT_EQ(Field(page, qd::kFontFace), u"") << "mixed faces";
    EXPECT_TRUE(Ok(page));
  });
  // The two faces still differ, so the list has no common face to report. Had OK written the empty
  // box, both would have been changed alike.
  EXPECT_EQ(after_.face, u"") << "an empty face keeps each font's face";
}

// The bitmap face offers only its own sizes, all smaller than 11 points here.
TEST_F(FontDialog, AFaceChangeSelectsTheFirstSizeNotSmaller) {
  // 220 / 20 = 11 points, a size that the bitmap face turns out not to offer.
  fonts_ = {Font(u"Arial", 220)};
  std::vector<std::u16string> bitmap_sizes;
  Run([&](HWND page) {
    ASSERT_EQ(Field(page, qd::kFontSize), u"11");
    ChooseText(page, qd::kFontFace, u"Terminus");
    bitmap_sizes = Entries(page, qd::kFontSize);
    ASSERT_FALSE(bitmap_sizes.empty());
    EXPECT_EQ(std::find(bitmap_sizes.begin(), bitmap_sizes.end(), u"11"), bitmap_sizes.end());
    // The page looks for the first entry not smaller than the old size; when all are smaller it
    // takes the last one.
    EXPECT_EQ(Field(page, qd::kFontSize), bitmap_sizes.back()) << "all smaller: the last";
    ChooseText(page, qd::kFontFace, u"Arial");
    EXPECT_EQ(Entries(page, qd::kFontSize).size(), 18u);
    EXPECT_EQ(Field(page, qd::kFontSize), u"6") << "the first standard size not smaller";
    // Typed, not chosen from the list, so the next face change must keep it.
    SetDlgItemTextW(page, qd::kFontSize, u"13");
    ChooseText(page, qd::kFontFace, u"Times New Roman");
    EXPECT_EQ(Field(page, qd::kFontSize), u"13") << "a typed size stays";
    Cancel(page);
  });
}

TEST_F(FontDialog, NormalAndTheAttributeBoxesFollowTheWord) {
  Run([](HWND page) {
    EXPECT_EQ(Box(page, qd::kFontNormal), BST_CHECKED);
    Click(page, qd::kFontNormal);
    EXPECT_EQ(Box(page, qd::kFontNormal), BST_CHECKED) << "already plain: nothing happens";
    EXPECT_TRUE(Ok(page));
  });
  // OK on an unchanged plain font still reports the plain bit, 0x1.
  EXPECT_EQ(after_.attributes, 0x1);

  // The fonts differ in weight only, so Bold is undecided and so is Normal, which depends on it.
  fonts_ = {Font(u"Arial", 240, true), Font(u"Arial", 240, false)};
  Run([](HWND page) {
    EXPECT_EQ(Box(page, qd::kFontBold), BST_INDETERMINATE);
    EXPECT_EQ(Box(page, qd::kFontNormal), BST_INDETERMINATE);
    // Normal clears the other attributes and the undecided state in one step, so both fonts end up
    // plain.
    Click(page, qd::kFontNormal);
    EXPECT_EQ(Box(page, qd::kFontNormal), BST_CHECKED);
    EXPECT_EQ(Box(page, qd::kFontBold), BST_UNCHECKED);
    EXPECT_EQ(Selection(page, qd::kFontUnderline), 0) << "without";
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(after_.attributes, 0x1) << "bold and its mixed bit cleared";

  fonts_ = {Font(u"Arial", 240)};
  Run([](HWND page) {
    // Choosing from the underline list must uncheck Normal just as an attribute box does.
    Choose(page, qd::kFontUnderline, 4);  // doubled, words only
    EXPECT_EQ(Box(page, qd::kFontNormal), BST_UNCHECKED);
    SetBox(page, qd::kFontBold, BST_CHECKED);
    EXPECT_EQ(Box(page, qd::kFontNormal), BST_UNCHECKED);
    EXPECT_EQ(Selection(page, qd::kFontUnderline), 4) << "bold keeps the underline";
    EXPECT_TRUE(Ok(page));
  });
  // 0x62 is bold, 0x2, together with the 0x60 that the doubled, words only entry stands for.
  EXPECT_EQ(after_.attributes, 0x62);

  fonts_ = {Font(u"Arial", 240, true)};
  Run([](HWND page) {
    SetBox(page, qd::kFontBold, BST_UNCHECKED);
    // Clearing the last attribute checks Normal again without a click on it.
    EXPECT_EQ(Box(page, qd::kFontNormal), BST_CHECKED) << "nothing else set";
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(after_.attributes, 0x1);
}

TEST_F(FontDialog, TheUnderlineListShowsTheUnderlineBits) {
  LOGFONTW single = Font(u"Arial", 240);
  single.lfUnderline = 1;
  LOGFONTW plain = Font(u"Arial", 240);
  fonts_ = {single};
  Run([](HWND page) {
    EXPECT_EQ(Selection(page, qd::kFontUnderline), 1);
    EXPECT_EQ(Entries(page, qd::kFontUnderline),
              (std::vector<std::u16string>{u"without", u"single", u"doubled", u"single, words only", u"doubled, words only"}));
    Cancel(page);
  });
  fonts_ = {single, plain};
  Run([](HWND page) {
    EXPECT_EQ(Selection(page, qd::kFontUnderline), -1) << "mixed underline";
    EXPECT_TRUE(Ok(page));
  });
  // The mask covers the underline bit 0x8 and its mixed bit 0x800. Only the mixed bit remains, so
  // an untouched list decided nothing for either font.
  EXPECT_EQ(after_.attributes & 0x808, 0x800) << "left mixed";
}

TEST_F(FontDialog, AColourBoxWithoutSelectionChangesNothing) {
  values_.colors[0] = qd::kMixedColour;
  Run([](HWND page) {
    HWND box = GetDlgItem(page, qd::kFontTextColour);
    EXPECT_EQ(Selection(page, qd::kFontTextColour), -1);
    // Focus and a finished selection arrive although no entry is selected. The page must not take
    // the -1 for a colour.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(qd::kFontTextColour, CBN_SETFOCUS), reinterpret_cast<LPARAM>(box));
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(qd::kFontTextColour, CBN_SELENDOK), reinterpret_cast<LPARAM>(box));
    // The automatic entry of the background box stands for the background beneath.
    HWND background = GetDlgItem(page, qd::kFontBackground);
    // Entry 0 exists in this box, so here the selection is real and writes kBeneathColour.
    SendMessageW(background, CB_SETCURSEL, 0, 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(qd::kFontBackground, CBN_SELENDOK), reinterpret_cast<LPARAM>(background));
    EXPECT_TRUE(Ok(page));
  });
  EXPECT_EQ(Get(values_.colors[0]), qd::kMixedColour);
  EXPECT_EQ(Get(values_.colors[1]), qd::kBeneathColour);
}

TEST_F(FontDialog, AMixedBaselineLeavesThePositionAlone) {
  // As a signed 16-bit number this is -32768, used here to mark differing positions. The box then
  // selects nothing and the amount is empty and disabled.
  values_.baseline = static_cast<int16_t>(0x8000);
  values_.effects = 0;
  Run(
      [](HWND page) {
        EXPECT_EQ(Selection(page, qd::kFontPosition), -1);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, qd::kFontPositionAmount)));
        EXPECT_EQ(Field(page, qd::kFontPositionAmount), u"");
        EXPECT_EQ(Selection(page, qd::kFontScript), -1) << "no bit of the group";
        EXPECT_EQ(Selection(page, qd::kFontCapitals), -1);
        EXPECT_TRUE(Ok(page));
      },
      1);
  // OK gives the marker back unchanged, so text with differing positions keeps them.
  EXPECT_EQ(Get(values_.baseline), static_cast<int16_t>(0x8000));
  EXPECT_EQ(Get(values_.effects), 0);
  // The header's first_page is also an output: it returns the zero-based page on view at OK.
  EXPECT_EQ(Get(values_.header.first_page), 1) << "the page shown last";
}

TEST_F(FontDialog, PositionAndSpacingAreReadInPointsUpTo48) {
  SeparatorScope comma(u',');
  Run(
      [](HWND page) {
        EXPECT_EQ(Selection(page, qd::kFontPosition), 0) << "Normal";
        // Choosing a direction enables the amount and fills in 3,0, so the dialog has a valid
        // value even if nothing is typed.
        Choose(page, qd::kFontPosition, 2);  // Down
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, qd::kFontPositionAmount)));
        EXPECT_EQ(Field(page, qd::kFontPositionAmount), u"3,0");
        // 48,05 is refused while 48,04 further down passes: the amount is cut to tenths only after
        // the limit has been checked.
        SetDlgItemTextW(page, qd::kFontPositionAmount, u"48,05");
        EXPECT_FALSE(Ok(page));
        EXPECT_EQ(LastMessage(), u"The maximum offset for superscript and subscript is 48pt.");
        SetDlgItemTextW(page, qd::kFontPositionAmount, u"48,04");
        Choose(page, qd::kFontSpacing, 1);  // Expanded
        EXPECT_EQ(Field(page, qd::kFontSpacingAmount), u"1,0");
        SetDlgItemTextW(page, qd::kFontSpacingAmount, u"49");
        // Cleared so that the count of 1 belongs to the spacing error, not to the earlier position
        // error.
        QdTestResetMessageBoxes();
        EXPECT_FALSE(Ok(page));
        EXPECT_EQ(QdTestMessageBoxCount(), 1u);
        EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kFontSpacingAmount));
        // Going back to the first entry empties and disables the amount, so the invalid 49 no
        // longer blocks OK.
        Choose(page, qd::kFontSpacing, 0);
        EXPECT_EQ(Field(page, qd::kFontSpacingAmount), u"");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, qd::kFontSpacingAmount)));
        Choose(page, qd::kFontScript, 2);    // Subscript
        Choose(page, qd::kFontCapitals, 2);  // Small Caps
        EXPECT_TRUE(Ok(page));
      },
      1);
  // 48,04 is stored as 48.0 points, 48 * 20 = 960 twips, negative because the direction is Down.
  EXPECT_EQ(Get(values_.baseline), -960);
  EXPECT_EQ(Get(values_.spacing), 0);
  // The two lists share one word: entry 2 of the first gives 0x2 and entry 2 of the second gives
  // 0x20.
  EXPECT_EQ(Get(values_.effects), 0x2 | 0x20);
}

TEST_F(FontDialog, TheGroupsShowTheirFirstSetBit) {
  // Each bit is the third of its group, so both lists show entry 3.
  values_.effects = 0x4 | 0x40;
  values_.baseline = 100;
  // The sign picks the entry: above zero is Up or Expanded, below zero Down or Reduced.
  values_.spacing = -30;
  Run(
      [](HWND page) {
        EXPECT_EQ(Selection(page, qd::kFontScript), 3);
        EXPECT_EQ(Selection(page, qd::kFontCapitals), 3);
        EXPECT_EQ(Selection(page, qd::kFontPosition), 1) << "Up";
        EXPECT_EQ(Selection(page, qd::kFontSpacing), 2) << "Reduced";
        Cancel(page);
      },
      1);
}

TEST_F(FontDialog, ScalingIsClampedOrKept) {
  const struct {
    const char16_t* text;
    // Numbers are held between 1 and 1000. Text without a number leaves the 0xFFFF that stands for
    // differing values.
    uint16_t scaling;
  } cases[] = {{u"0", 1}, {u"5000", 1000}, {u"250", 250}, {u"abc", 0xFFFF}, {u"", 0xFFFF}};
  for (const auto& c : cases) {
    // Set anew for each row, as the run before stored its own result here.
    values_.scaling = 0xFFFF;
    Run(
        [&](HWND page) {
          EXPECT_EQ(Field(page, qd::kFontScaling), u"") << "mixed";
          SetDlgItemTextW(page, qd::kFontScaling, c.text);
          EXPECT_TRUE(Ok(page));
        },
        1);
    EXPECT_EQ(Get(values_.scaling), c.scaling);
  }
}

TEST_F(FontDialog, GermanTextsComeFromTheGermanTemplatesAndStrings) {
  // The language is a setting of the editor and is sent before the dialog is created.
  Send(QDM_SETRESOURCELANGUAGE, 49, 0);
  std::u16string caption, normal;
  std::vector<std::u16string> underline;
  Run([&](HWND page) {
    caption = TextOf(GetParent(page));
    normal = Field(page, qd::kFontBold);
    underline = Entries(page, qd::kFontUnderline);
    Cancel(page);
  });
  EXPECT_EQ(caption, u"Schriftart");
  EXPECT_EQ(normal, u"&Fett");
  ASSERT_EQ(underline.size(), 5u);
  EXPECT_EQ(underline[0], u"ohne");
}

// The host's texts: page 1 from base 3400, page 2 from base 4700.
INT HostTexts(UINT request, WCHAR* buffer) {
  const std::u16string text = request == (0xFF0000u | 3410) ? u"Host &Bold"
                              : request == (0xFF0000u | 4702) ? u"Host position"
                                                              : u"";
  std::copy(text.begin(), text.end(), buffer);
  return 0;
}

TEST_F(FontDialog, HostTextsComeFromBothBases) {
  values_.header.language = 20000;
  Script() = [](HWND host) {
    qd::TabbedDialogDescriptor* d = qd::DescriptorOfPage(host);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(d->page_window, qd::kFontBold)), u"Host &Bold");
    EXPECT_EQ(TextOf(GetDlgItem(d->page_window, qd::kFontItalic)), u"&Italic") << "an empty answer keeps the text";
    HWND tab = GetDlgItem(host, qd::kTabControlId);
    // TCM_SETCURSEL moves the tab without notifying the host, so TCN_SELCHANGE is sent by hand;
    // the host changes pages on that message.
    SendMessageW(tab, TCM_SETCURSEL, 1, 0);
    NMHDR change{tab, static_cast<UINT_PTR>(qd::kTabControlId), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(host, WM_NOTIFY, qd::kTabControlId, reinterpret_cast<LPARAM>(&change));
    // The window is read from the descriptor again, because changing the tab puts another page
    // there.
    EXPECT_EQ(TextOf(GetDlgItem(d->page_window, 81)), u"Host position");
    SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
  };
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    LOGFONTW font = Font(u"Arial", 240);
    (void)qd::FontListService(instance, qd::kFontListAppend, 1, &font);
    qd::FillDialogHeader(editor_, instance, false, 0, &values_.header);
    // Set after FillDialogHeader, which fills this header, so that the values reach the dialog.
    values_.header.language = 20000;
    values_.header.string_module = reinterpret_cast<HANDLE>(&HostTexts);
    EXPECT_EQ(qd::OpenDialog(instance, qd::QDDLG_FONT, 0, &values_), qd::kDialogCancelled);
    (void)qd::FontListService(instance, qd::kFontListFree, 0, nullptr);
  });
}

TEST_F(FontDialog, TheEditorAppliesTheModalResult) {
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
  // Selects the whole text, to which the dialog's result is applied.
  Send(EM_SETSEL, 0, -1);
  Script() = [](HWND host) {
    qd::TabbedDialogDescriptor* d = qd::DescriptorOfPage(host);
    ASSERT_NE(d, nullptr);
    HWND page = d->page_window;
    SetDlgItemTextW(page, qd::kFontSize, u"14");
    // CheckDlgButton sends no notification; the BN_CLICKED after it makes the page record the
    // change.
    CheckDlgButton(page, qd::kFontItalic, BST_CHECKED);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(qd::kFontItalic, BN_CLICKED), 0);
    SendMessageW(host, WM_COMMAND, IDOK, 0);
  };
  // The message answers 2 when the dialog was confirmed and 1 when it was cancelled.
  EXPECT_EQ(Send(QDM_FONTDIALOG, 0), 2);
  WCHAR face[32] = {};
  // 14 points * 20 = 280 twips, read from the editor's text and not from the dialog.
  EXPECT_EQ(Send(QDM_GETFONTNAME, 1, reinterpret_cast<LPARAM>(face)), 280);
  const auto attributes = static_cast<uint32_t>(Send(QDM_GETFONTATTRIBUTES, 0));
  EXPECT_EQ(qd::FontAttributesFromReadAnswer(attributes) & 0x4, 0x4) << "italic";
  Script() = nullptr;
  EXPECT_EQ(Send(QDM_FONTDIALOG, 0), 1) << "no script: cancelled";
}

// Holds copies of the records, because a pointer received with a message need not outlast it.
std::vector<qd::CharFormatRecord>& Applied() {
  static std::vector<qd::CharFormatRecord> applied;
  return applied;
}

void RecordSpy(HWND, UINT message, WPARAM, LPARAM lparam, void*) {
  // Skips calls without a record, which would leave nothing to copy.
  if (message == QDM_SETCHARFORMAT && lparam != 0) Applied().push_back(*reinterpret_cast<const qd::CharFormatRecord*>(lparam));
}

TEST_F(FontDialog, AHostedOkSendsOneCharacterFormat) {
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
  Send(EM_SETSEL, 0, -1);
  // The 1 in the high word asks for the hosted form: the call returns the host window at once, and
  // the test works on it directly without a script.
  auto host = reinterpret_cast<HWND>(Send(QDM_FONTDIALOG, MAKEWPARAM(0, 1)));
  ASSERT_TRUE(IsWindow(host));
  qd::TabbedDialogDescriptor* d = qd::DescriptorOfPage(host);
  ASSERT_NE(d, nullptr);
  HWND page = d->page_window;
  SetBox(page, qd::kFontBold, BST_CHECKED);
  SetDlgItemTextW(page, qd::kFontSize, u"20");
  Applied().clear();
  // The spy is active only around OK, so formats sent by the setup or the later queries are not
  // counted.
  QdTestSetMessageSpy(RecordSpy, nullptr);
  SendMessageW(host, WM_COMMAND, IDOK, 0);
  QdTestSetMessageSpy(nullptr, nullptr);
  EXPECT_FALSE(IsWindow(host));
  ASSERT_EQ(Applied().size(), 1u);
  const qd::CharFormatRecord& r = Applied()[0];
  EXPECT_EQ(r.size, 108);
  // 20 points * 20 = 400 twips.
  EXPECT_EQ(r.font_size, 400);
  EXPECT_EQ(r.font_attributes & ~0x100FE, 0) << "the public word masked";
  // The record uses a different attribute word from the one read back below: bold is 0x4 here and
  // 0x2 there.
  EXPECT_EQ(r.font_attributes & 0x4, 0x4) << "bold";
  EXPECT_EQ(r.language, 0xFFFF) << "the language is not set";
  const auto attributes = static_cast<uint32_t>(Send(QDM_GETFONTATTRIBUTES, 0));
  // The spy only watches; the message still reaches the editor, whose text is now bold.
  EXPECT_EQ(qd::FontAttributesFromReadAnswer(attributes) & 0x2, 0x2) << "applied by the owner";
}

TEST_F(FontDialog, OtherChoosesATextColourModally) {
  Script() = [](HWND host) {
    // The hook runs for every modal window, the nested colour dialog included, so the caption
    // decides which one is being handled.
    if (TextOf(host) == u"Text Color") {
      SetDlgItemInt(host, 24, 0, FALSE);
      SetDlgItemInt(host, 25, 0, FALSE);
      // Only the blue field is nonzero, which gives RGB(0, 0, 255).
      SetDlgItemInt(host, 26, 255, FALSE);
      SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
      return;
    }
    HWND page = qd::DescriptorOfPage(host)->page_window;
    // Returns after the nested dialog has been answered by this same script, so the colour is in
    // place when the next line sends OK.
    Click(page, qd::kFontOtherText);
    SendMessageW(host, WM_COMMAND, IDOK, 0);
  };
  // Opens the dialog without Run, whose wrapper expects each window it is given to have a page
  // descriptor.
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    LOGFONTW font = Font(u"Arial", 240);
    (void)qd::FontListService(instance, qd::kFontListAppend, 1, &font);
    qd::FillDialogHeader(editor_, instance, false, 0, &values_.header);
    EXPECT_EQ(qd::OpenDialog(instance, qd::QDDLG_FONT, 0, &values_), qd::kDialogConfirmed);
    (void)qd::FontListService(instance, qd::kFontListFree, 0, nullptr);
  });
  EXPECT_EQ(Get(values_.colors[0]), RGB(0, 0, 255));
  EXPECT_EQ(Get(values_.colors[1]), qd::kBeneathColour) << "the other colour untouched";
}

TEST_F(FontDialog, ClosingTheHostedDialogClosesItsNestedChooser) {
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
  auto host = reinterpret_cast<HWND>(Send(QDM_FONTDIALOG, MAKEWPARAM(0, 1)));
  ASSERT_TRUE(IsWindow(host));
  qd::TabbedDialogDescriptor* d = qd::DescriptorOfPage(host);
  ASSERT_NE(d, nullptr);
  Click(d->page_window, qd::kFontOtherBackground);
  // The page keeps its open colour windows by index, 1 being the background. The handle is copied
  // now, before closing the host ends the page that holds it.
  HWND chooser = static_cast<qd::FontPageData*>(d->page_data)->choosers[1];
  ASSERT_TRUE(IsWindow(chooser));
  EXPECT_EQ(TextOf(chooser), u"Text Background Color");
  SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindow(host));
  // A chooser left open would outlive the page it reports to.
  EXPECT_FALSE(IsWindow(chooser));
}

TEST_F(FontDialog, TheColourBoxesTakeTheirItemHeightWhenTheResolutionChanges) {
  Run([](HWND page) {
    for (int id : {qd::kFontTextColour, qd::kFontBackground}) {
      // 3 is a deliberately wrong height. Index 0 addresses the list's items and -1 the closed
      // box, and both have to be corrected.
      SendDlgItemMessageW(page, id, CB_SETITEMHEIGHT, 0, 3);
      SendDlgItemMessageW(page, id, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 3);
    }
    // Only the message is sent; the resolution itself does not change, so the height for 96 dpi is
    // expected again.
    SendMessageW(page, WM_DPICHANGED_BEFOREPARENT, 0, 0);
    const auto expected = static_cast<LRESULT>(qd::ColorComboItemHeight(96));
    for (int id : {qd::kFontTextColour, qd::kFontBackground}) {
      EXPECT_EQ(SendDlgItemMessageW(page, id, CB_GETITEMHEIGHT, 0, 0), expected);
      EXPECT_EQ(SendDlgItemMessageW(page, id, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), expected);
    }
    Cancel(page);
  });
}

TEST_F(FontDialog, TheHostedPictureShowsThePageWithItsOwnerDrawnParts) {
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
  auto host = reinterpret_cast<HWND>(Send(QDM_FONTDIALOG, MAKEWPARAM(0, 1)));
  ASSERT_TRUE(IsWindow(host));
  auto block = reinterpret_cast<HGLOBAL>(SendMessageW(host, QDM_GETVIEWSVG, 0, 0));
  ASSERT_NE(block, nullptr);
  // The text is copied out while the block is locked. The receiver of the message owns the block
  // and frees it after unlocking.
  const std::string svg = ToUtf8(std::u16string(static_cast<const WCHAR*>(GlobalLock(block))));
  GlobalUnlock(block);
  GlobalFree(block);
  EXPECT_NE(svg.find("Font and Color"), std::string::npos) << "the tab";
  // Owner-drawn parts have no text that a control could supply, so finding their words shows that
  // they were drawn into the picture.
  EXPECT_NE(svg.find("Attributes:"), std::string::npos) << "an owner-drawn title";
  EXPECT_NE(svg.find("Auto"), std::string::npos) << "the owner-drawn colour box";
  DestroyWindow(host);
}

}  // namespace
}  // namespace dialogtest
