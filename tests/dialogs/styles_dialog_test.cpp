// The styles dialog and the style editor through the editor's QDM_STYLESDIALOG: listing,
// New, Modify and Delete as pending changes that OK commits and Cancel reverts, the hosted
// reports, and the editor's name, type, base and numbering rules.
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/bullets_dialog.h"
#include "dialogs/styles_dialog.h"
#include "format/style_description.h"
#include "core/record_initializers.h"
#include "dialogs/font_dialog.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/language_dialog.h"
#include "dialogs/paragraph_dialog.h"
#include "dialogs/tabbed_dialog.h"
#include "format/style_format.h"
#include "qd34.h"

namespace dialogtest {
namespace {

using qd::StyleDescription;
using Names = std::vector<std::u16string>;

// Modal tests hand RunModal one script per kind of dialog; hosted tests get a window from
// QDM_STYLESDIALOG and click in it directly. Either way the helpers reach the dialog's record
// through its window, so a record pointer must not be used after that window has closed.
class StylesDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    QdTestResetMessageBoxes();
    ASSERT_EQ(Create(u"", u"Heading"), 1);
    // Heading has to exist before a style can name it as its parent.
    ASSERT_EQ(Create(u"Heading", u"Heading 2"), 1);
    ASSERT_EQ(Create(u"", u"Quote"), 1);
  }
  LRESULT Create(const char16_t* parent, const char16_t* name) {
    StyleDescription d;
    // Fills the record with its defaults first, so that a created style differs from them in its
    // name alone.
    qd::InitStyleRecord(&d);
    d.name = name;
    return SendMessageW(editor_, QDM_CREATESTYLE, reinterpret_cast<WPARAM>(parent), reinterpret_cast<LPARAM>(&d));
  }
  Names StyleNames() {
    // The names come back as one global block that the caller frees: strings laid end to end, with
    // an empty one closing the list.
    auto* block = reinterpret_cast<WCHAR*>(SendMessageW(editor_, QDM_GETSTYLENAMES, 2, 0));
    Names names;
    if (!block) return names;
    // Steps over the name just stored and its terminator: [Normal] has 8 characters, so the next
    // name starts 9 further on. The order is that of the document, not the sorted order of the
    // list box.
    for (const WCHAR* p = block; *p; p += names.back().size() + 1) names.emplace_back(p);
    GlobalFree(block);
    return names;
  }
  // One script for every loop: the styles dialog, its editor and the editor's nested dialogs.
  LRESULT RunModal(const std::function<void(HWND)>& styles, const std::function<void(HWND)>& editor = nullptr,
                   const std::function<void(HWND)>& nested = nullptr) {
    // The dialogs are told apart by the controls they hold. Scripts nest: a click in the styles
    // script can open the editor, whose script runs to its end before that click returns. The
    // scripts are captured by value, so the stored function does not refer to the parameters.
    Script() = [=](HWND dialog) {
      // Tested first, so a dialog with this control goes to the nested script whatever other
      // control ids it shares.
      if (GetDlgItem(dialog, qd::kKindNone) != nullptr) {
        if (nested) nested(dialog);
      } else if (GetDlgItem(dialog, qd::kStylesList) != nullptr) {
        styles(dialog);
      } else if (GetDlgItem(dialog, qd::kStyleType) != nullptr && GetDlgItem(dialog, qd::kStyleLanguage) != nullptr) {
        if (editor) editor(dialog);
      } else if (nested) {
        nested(dialog);
      }
    };
    // Returns when the styles dialog has ended: 1 after Cancel, 2 after OK with changes, as the
    // tests below expect.
    return SendMessageW(editor_, QDM_STYLESDIALOG, 0, 0);
  }
  // The styles dialog and the style editor both keep this record type in DWLP_USER, so one helper
  // serves both windows.
  static qd::StylesDialogRecord* Record(HWND dialog) {
    return reinterpret_cast<qd::StylesDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
  }
  // Reads the list box in its displayed order, which is sorted: [Normal] comes last because the
  // bracket sorts after the letters here.
  static Names Listed(HWND dialog) {
    HWND list = GetDlgItem(dialog, qd::kStylesList);
    Names names;
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
      WCHAR text[80] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      names.emplace_back(text);
    }
    return names;
  }
  static void Pick(HWND dialog, const char16_t* name) {
    HWND list = GetDlgItem(dialog, qd::kStylesList);
    // The exact search keeps Heading from matching Heading 2, and -1 makes it cover the list from
    // the top.
    const auto index = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    // A failed assertion leaves this helper but not the calling script, which goes on with the old
    // selection.
    ASSERT_GE(index, 0);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // LB_SETCURSEL does not notify the parent, so the notification is sent by hand. Without it the
    // dialog would keep its old selected style.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(qd::kStylesList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  static void Click(HWND dialog, int id) {
    // The command goes straight to the dialog, past the button, so it arrives even when the button
    // is disabled. Tests that care about the button's state ask Enabled.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
  static void Choose(HWND dialog, int id, const char16_t* text) {
    HWND box = GetDlgItem(dialog, id);
    const auto index = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_GE(index, 0);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // As with the list box, CB_SETCURSEL sends no notification, and the editor reacts to a new
    // type or base only when it hears of the change.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  }
  static std::u16string Entry(HWND dialog, int id, int index) {
    // The text stays empty when there is no entry at the index.
    WCHAR text[80] = {};
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
  }
};

TEST_F(StylesDialog, TheRootDisablesModifyAndDeleteAndDeletingTheRootsChildSelectsTheRoot) {
  const Names before = StyleNames();
  EXPECT_EQ(RunModal([](HWND dialog) {
              // The dialog opens with the root selected, which is why Modify and Delete are
              // disabled before anything is picked.
              EXPECT_EQ(Listed(dialog), (Names{u"Heading", u"Heading 2", u"Quote", u"[Normal]"}));
              EXPECT_FALSE(Enabled(dialog, qd::kStylesModify));
              EXPECT_FALSE(Enabled(dialog, qd::kStylesDelete));
              Pick(dialog, u"Heading");
              EXPECT_TRUE(Enabled(dialog, qd::kStylesModify));
              EXPECT_TRUE(Enabled(dialog, qd::kStylesDelete));
              Click(dialog, qd::kStylesDelete);
              EXPECT_EQ(Listed(dialog), (Names{u"Heading 2", u"Quote", u"[Normal]"})) << "its child stays";
              // The selection falls back to the root, the parent of the deleted Heading, and not
              // to the neighbour in the list.
              EXPECT_EQ(Record(dialog)->selected, Record(dialog)->values.root);
              // Delete is disabled again once the root is selected, so the focus has to leave it.
              EXPECT_EQ(GetFocus(), GetDlgItem(dialog, qd::kStylesNew));
              EXPECT_FALSE(Enabled(dialog, qd::kStylesModify));
              EXPECT_FALSE(Enabled(dialog, qd::kStylesDelete));
              Click(dialog, IDCANCEL);
            }),
            1);
  // The deletion was visible in the dialog's list but had not reached the document for good.
  EXPECT_EQ(StyleNames(), before);
}

TEST_F(StylesDialog, CancelRevertsNewModifiedAndDeletedStylesAndOkCommitsThem) {
  const Names before = StyleNames();
  const auto edit = [](HWND dialog) {
    HWND name = GetDlgItem(dialog, qd::kStyleName);
    // One script serves both editors of this test: new_style tells the one opened by New from the
    // one opened by Modify.
    if (Record(dialog)->new_style != 0) SetWindowTextW(name, u"Fresh");
    else SetWindowTextW(name, u"Quotation");
    Click(dialog, IDOK);
  };
  // Makes one change of each kind. It runs twice, and the second run can find Quote and Heading 2
  // only if Cancel has restored them.
  const auto changes = [](HWND dialog) {
    Click(dialog, qd::kStylesNew);
    Pick(dialog, u"Quote");
    Click(dialog, qd::kStylesModify);
    Pick(dialog, u"Heading 2");
    Click(dialog, qd::kStylesDelete);
    EXPECT_EQ(Listed(dialog), (Names{u"Fresh", u"Heading", u"Quotation", u"[Normal]"}));
  };
  EXPECT_EQ(RunModal(
                [&](HWND dialog) {
                  changes(dialog);
                  Click(dialog, IDCANCEL);
                },
                edit),
            1);
  EXPECT_EQ(StyleNames(), before);
  EXPECT_EQ(RunModal(
                [&](HWND dialog) {
                  changes(dialog);
                  Click(dialog, IDOK);
                },
                edit),
            2);
  // Document order after the commit: the renamed style keeps the place of Quote, Heading 2 is gone
  // and the new style is appended.
  EXPECT_EQ(StyleNames(), (Names{u"[Normal]", u"Heading", u"Quotation", u"Fresh"}));
}

TEST_F(StylesDialog, TheEditorWantsANameThatNoOtherStyleHas) {
  std::vector<std::u16string> seen;
  EXPECT_EQ(RunModal(
                [](HWND dialog) {
                  Pick(dialog, u"Quote");
                  // Deleted first and still pending, so that its name can be given to the new
                  // style below.
                  Click(dialog, qd::kStylesDelete);
                  Pick(dialog, u"Heading");
                  Click(dialog, qd::kStylesNew);
                  Click(dialog, qd::kStylesModify);
                  Click(dialog, IDCANCEL);
                },
                [&](HWND dialog) {
                  HWND name = GetDlgItem(dialog, qd::kStyleName);
                  if (Record(dialog)->new_style != 0) {
                    EXPECT_EQ(TextOf(dialog), u"New Style");
                    // A new style starts without a name, and OK stays disabled until one is typed.
                    EXPECT_FALSE(Enabled(dialog, IDOK));
                    SetWindowTextW(name, u"Quote");  // a deleted style's name is free
                    EXPECT_TRUE(Enabled(dialog, IDOK));
                    // The first entry for the following style is the edited style itself. It takes
                    // on the typed name and is the one preselected.
                    EXPECT_EQ(Entry(dialog, qd::kStyleFollowing, 0), u"Quote")
                        << SendDlgItemMessageW(dialog, qd::kStyleFollowing, CB_GETCOUNT, 0, 0) << " "
                        << Record(dialog)->editor_ready;
                    EXPECT_EQ(SendDlgItemMessageW(dialog, qd::kStyleFollowing, CB_GETCURSEL, 0, 0), 0);
                    SetWindowTextW(name, u"Heading 2");
                    // Heading 2 still exists, so OK shows the box, keeps the editor open and puts
                    // the focus back on the name.
                    Click(dialog, IDOK);
                    seen.push_back(QdTestLastMessageBoxText());
                    EXPECT_EQ(GetFocus(), name);
                    SetWindowTextW(name, u"Quote");
                    Click(dialog, IDOK);
                    // Ends the run opened by New here; the checks below are for the later run
                    // opened by Modify.
                    return;
                  }
                  EXPECT_EQ(TextOf(dialog), u"Modify Style");
                  EXPECT_EQ(TextOf(name), u"Quote") << "the new style is the selected one";
                  EXPECT_FALSE(Enabled(dialog, qd::kStyleBase));
                  // The check for duplicates must leave out the style being edited, or an
                  // unchanged name would be refused.
                  Click(dialog, IDOK);  // its own name passes
                  EXPECT_FALSE(IsWindow(dialog) && Record(dialog) != nullptr) << "closed";
                }),
            1);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"This style name already exists."}));
  // One box for the whole run: neither the reused name nor the unchanged one caused another.
  EXPECT_EQ(QdTestMessageBoxCount(), 1u);
}

TEST_F(StylesDialog, CharacterTypeTakesTheRootsFormatsAndANewBaseReplacesEdits) {
  EXPECT_EQ(RunModal(
                [](HWND dialog) {
                  Pick(dialog, u"Heading");
                  Click(dialog, qd::kStylesNew);
                  Click(dialog, IDCANCEL);
                },
                [](HWND dialog) {
                  auto* r = Record(dialog);
                  // Moves away from Heading first, so that choosing Heading again below is a real
                  // change of base.
                  Choose(dialog, qd::kStyleBase, u"Quote");
                  r->block.paragraph.left_indent = 1234;  // as a nested dialog would
                  Choose(dialog, qd::kStyleBase, u"Heading");
                  EXPECT_NE(static_cast<int>(r->block.paragraph.left_indent), 1234) << "the base's formats replace edits";
                  Choose(dialog, qd::kStyleType, u"Character");
                  // These four concern whole paragraphs, which a character style does not
                  // describe. Going back to Paragraph below enables them again.
                  for (int id : {qd::kStyleParagraph, qd::kStyleTabs, qd::kStyleNumbering, qd::kStyleFollowing}) {
                    EXPECT_FALSE(Enabled(dialog, id)) << id;
                  }
                  EXPECT_EQ(static_cast<int>(r->block.kind), 2);
                  // The height is that of the root style, although the base chosen before was
                  // Heading.
                  EXPECT_EQ(static_cast<int>(r->block.font.lfHeight), static_cast<int>(r->values.root->format.font.lfHeight));
                  Choose(dialog, qd::kStyleType, u"Paragraph");
                  EXPECT_TRUE(Enabled(dialog, qd::kStyleTabs));
                  Click(dialog, IDCANCEL);
                }),
            1);
}

TEST_F(StylesDialog, AHangingListOpensTheNumberingDialogAtItsPositions) {
  // Filled while the numbering dialog is open, since its record can be read only as long as the
  // window lives.
  int number = 0, text = 0, kind = 0;
  EXPECT_EQ(RunModal(
                [](HWND dialog) {
                  Pick(dialog, u"Quote");
                  Click(dialog, qd::kStylesModify);
                  Click(dialog, IDCANCEL);
                },
                [](HWND dialog) {
                  auto* r = Record(dialog);
                  r->block.paragraph.list_type = 3;
                  r->block.paragraph.left_indent = 720;
                  // The first line hangs 360 to the left of the text at 720, so the number stands
                  // at 720 - 360 = 360 and the text position stays 720. List type 3 arrives as
                  // kind 4.
                  r->block.paragraph.first_line_indent = -360;
                  Click(dialog, qd::kStyleNumbering);
                  // The nested script cancelled, so the block must still hold the list type it had
                  // before the click.
                  EXPECT_EQ(static_cast<int>(r->block.paragraph.list_type), 3);
                  Click(dialog, IDCANCEL);
                },
                [&](HWND dialog) {
                  auto* bullets = reinterpret_cast<qd::BulletsDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
                  ASSERT_NE(bullets, nullptr);
                  number = bullets->values.record.number_position;
                  text = bullets->values.record.text_position;
                  kind = bullets->values.kind;
                  Click(dialog, IDCANCEL);
                }),
            1);
  EXPECT_EQ(number, 360);
  EXPECT_EQ(text, 720);
  EXPECT_EQ(kind, 4);
}

TEST_F(StylesDialog, TheFontDialogOfACharacterStyleDefinesOnlyWhatItSets) {
  uint32_t bits = 0;
  int weight = 0;
  uint32_t colour = 0;
  EXPECT_EQ(RunModal(
                [](HWND dialog) {
                  Click(dialog, qd::kStylesNew);
                  Click(dialog, IDCANCEL);
                },
                [&](HWND dialog) {
                  auto* r = Record(dialog);
                  Choose(dialog, qd::kStyleType, u"Character");
                  // Bits in given_bits mark the attributes a style defines. With none set, the
                  // font dialog has to open with undefined values instead of the ones lying in the
                  // block.
                  r->block.given_bits = 0;  // a character style that defines nothing yet
                  Click(dialog, qd::kStyleFont);
                  bits = r->block.given_bits;
                  LOGFONTW font{};
                  qd::StyleFontToLogFont(r->block, &font);
                  weight = font.lfWeight;
                  colour = r->block.text_color;
                  Click(dialog, IDCANCEL);
                },
                [](HWND dialog) {
                  // The tabbed font dialog: Bold stays indeterminate, only the text colour is set.
                  auto* d = reinterpret_cast<qd::TabbedDialogDescriptor*>(GetWindowLongPtrW(dialog, DWLP_USER));
                  ASSERT_NE(d, nullptr);
                  auto* data = static_cast<qd::FontPageData*>(d->page_data);
                  // 0x80000000 is how the page data shows an undefined colour, and 0 an undefined
                  // size.
                  EXPECT_EQ(data->text_colour, 0x80000000u);
                  EXPECT_EQ(data->size, 0);
                  // Written into the page data directly, as the page would leave it. The other
                  // fields stay undefined, so OK may add the colour's bit and no other.
                  data->text_colour = 0x0000FF;
                  Click(dialog, IDOK);
                }),
            1);
  // The mask keeps the low 14 bits; bits above them are not judged here.
  EXPECT_EQ(bits & 0x3FFF, static_cast<uint32_t>(qd::given::kTextColor)) << std::hex << bits;
  // StyleFontToLogFont reports a weight that the style does not define as -1.
  EXPECT_EQ(weight, -1) << "the weight stays undefined";
  EXPECT_EQ(colour, 0x0000FFu);
}

TEST_F(StylesDialog, TheLanguageOfACharacterStyleIsDefinedOnlyByTheLanguageDialog) {
  uint16_t shown = 0;
  uint32_t bits = 0;
  // Starts at 1 so that the 0 expected at the end must really have been written.
  uint16_t language = 1;
  EXPECT_EQ(RunModal(
                [](HWND dialog) {
                  Click(dialog, qd::kStylesNew);
                  Click(dialog, IDCANCEL);
                },
                [&](HWND dialog) {
                  auto* r = Record(dialog);
                  Choose(dialog, qd::kStyleType, u"Character");
                  r->block.given_bits = 0;
                  // A language is stored while its bit is clear. The dialog must go by the bit, so
                  // it shows 0xFFFF and not 0x0407.
                  r->block.language = 0x0407;
                  Click(dialog, qd::kStyleLanguage);
                  bits = r->block.given_bits;
                  language = r->block.language;
                  Click(dialog, IDCANCEL);
                },
                [&](HWND dialog) {
                  auto* values = reinterpret_cast<qd::LanguageDialogValues*>(GetWindowLongPtrW(dialog, DWLP_USER));
                  ASSERT_NE(values, nullptr);
                  shown = values->language;
                  // CheckDlgButton changes the box without telling the dialog, so the click that
                  // follows lets the dialog act on it.
                  CheckDlgButton(dialog, qd::kLanguageNoneBox, BST_CHECKED);  // no language: 0
                  Click(dialog, qd::kLanguageNoneBox);
                  Click(dialog, IDOK);
                }),
            1);
  EXPECT_EQ(shown, 0xFFFF) << "a character style without the mask bit has no language to show";
  // Choosing no language is still a definition: the value becomes 0 and the bit is set, unlike a
  // style that leaves the language open.
  EXPECT_EQ(bits & qd::given::kLanguage, static_cast<uint32_t>(qd::given::kLanguage));
  EXPECT_EQ(language, 0);
}

TEST_F(StylesDialog, TheParagraphDialogChangesTheIndentsAndAnEmptiedFieldKeepsTheValue) {
  int left = 0, right = 0;
  EXPECT_EQ(RunModal(
                [](HWND dialog) {
                  Pick(dialog, u"Quote");
                  Click(dialog, qd::kStylesModify);
                  Click(dialog, IDCANCEL);
                },
                [&](HWND dialog) {
                  auto* r = Record(dialog);
                  // Set before the paragraph dialog opens, so that the dialog has a value to show
                  // and the emptied field has one to keep.
                  r->block.paragraph.right_indent = 300;
                  Click(dialog, qd::kStyleParagraph);
                  left = r->block.paragraph.left_indent;
                  right = r->block.paragraph.right_indent;
                  Click(dialog, IDCANCEL);
                },
                [](HWND dialog) {
                  auto* d = reinterpret_cast<qd::TabbedDialogDescriptor*>(GetWindowLongPtrW(dialog, DWLP_USER));
                  ASSERT_NE(d, nullptr);
                  auto* data = static_cast<qd::ParagraphPageData*>(d->page_data);
                  EXPECT_EQ(data->record.right_indent, 300);
                  // As the pages leave them: one changed indent, one emptied field.
                  HWND page = d->page_window;
                  SetDlgItemTextW(page, qd::kParaBeforeText, u"1");
                  SetDlgItemTextW(page, qd::kParaAfterText, u"");
                  Click(dialog, IDOK);
                }),
            1);
  // The typed 1 is converted to the record's unit, so the check asks for a positive indent and not
  // for an exact number.
  EXPECT_GT(left, 0);
  EXPECT_EQ(right, 300);
}

TEST_F(StylesDialog, HostedReportsItsEndAndAnotherOneOrAStyleMessageEndsItFirst) {
  // With 0x10000 the message returns at once with the dialog's window. A second request while it
  // is open gives 0 and leaves the first dialog usable.
  auto* dialog = reinterpret_cast<HWND>(SendMessageW(editor_, QDM_STYLESDIALOG, 0x10000, 0));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendMessageW(editor_, QDM_STYLESDIALOG, 0x10000, 0), 0) << "one per window";
  Pick(dialog, u"Quote");
  Click(dialog, qd::kStylesDelete);
  // Started after the opening, because the request to open uses the same message as the report at
  // the end and would be counted too.
  StartSpy();
  Click(dialog, IDOK);
  StopSpy();
  EXPECT_FALSE(IsWindow(dialog));
  int reports = 0;
  for (const SeenMessage& m : Seen()) {
    if (m.window == editor_ && m.message == QDM_STYLESDIALOG) {
      ++reports;
      // The editor gets its own message back as the report: 0x30000 after OK, 0x20000 after
      // Cancel. The later openings show that an ended dialog makes room for another.
      EXPECT_EQ(m.wparam, 0x30000u);
    }
  }
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(StyleNames(), (Names{u"[Normal]", u"Heading", u"Heading 2"}));

  dialog = reinterpret_cast<HWND>(SendMessageW(editor_, QDM_STYLESDIALOG, 0x10000, 0));
  ASSERT_NE(dialog, nullptr);
  Pick(dialog, u"Heading");
  Click(dialog, qd::kStylesDelete);
  StartSpy();
  Click(dialog, IDCANCEL);
  StopSpy();
  EXPECT_EQ(CountSeen(QDM_STYLESDIALOG, editor_), 1);
  for (const SeenMessage& m : Seen()) {
    if (m.window == editor_ && m.message == QDM_STYLESDIALOG) {
      EXPECT_EQ(m.wparam, 0x20000u);
    }
  }
  EXPECT_EQ(StyleNames(), (Names{u"[Normal]", u"Heading", u"Heading 2"}));

  dialog = reinterpret_cast<HWND>(SendMessageW(editor_, QDM_STYLESDIALOG, 0x10000, 0));
  ASSERT_NE(dialog, nullptr);
  Pick(dialog, u"Heading 2");
  Click(dialog, qd::kStylesDelete);
  // Creating a style by message ends the open dialog and drops its pending deletion first, so
  // Heading 2 is back in the list below next to Later.
  EXPECT_EQ(Create(u"", u"Later"), 1);
  EXPECT_FALSE(IsWindow(dialog)) << "the create ended it first";
  EXPECT_EQ(StyleNames(), (Names{u"[Normal]", u"Heading", u"Heading 2", u"Later"}));
}

TEST_F(StylesDialog, HostedEditorsOneAtATimeAndModifyGoesToItsOwnStyle) {
  auto* dialog = reinterpret_cast<HWND>(SendMessageW(editor_, QDM_STYLESDIALOG, 0x10000, 0));
  ASSERT_NE(dialog, nullptr);
  Pick(dialog, u"Quote");
  StartSpy();
  Click(dialog, qd::kStylesModify);
  StopSpy();
  // While hosted, the click returns with the editor still open; the record of the styles dialog
  // keeps its window.
  HWND modify = Record(dialog)->modify_editor;
  ASSERT_NE(modify, nullptr);
  // The styles dialog is told once of the nested dialog it has opened.
  EXPECT_EQ(CountSeen(qd::kHostNestedDialog, dialog), 1);
  Click(dialog, qd::kStylesNew);
  EXPECT_EQ(Record(dialog)->new_editor, nullptr) << "the Modify editor is open";
  // Moves the selection while the editor is open. The new name must still go to Quote, for which
  // the editor was opened, and not to Heading.
  Pick(dialog, u"Heading");
  SetDlgItemTextW(modify, qd::kStyleName, u"Quotation");
  Click(modify, IDOK);
  EXPECT_FALSE(IsWindow(modify));
  EXPECT_EQ(Listed(dialog), (Names{u"Heading", u"Heading 2", u"Quotation", u"[Normal]"}));

  // A cancelled editor reports nothing; the next click on its button only forgets it.
  Click(dialog, qd::kStylesNew);
  HWND created = Record(dialog)->new_editor;
  ASSERT_NE(created, nullptr);
  Click(created, IDCANCEL);
  EXPECT_FALSE(IsWindow(created));
  // new_editor still holds the window that was cancelled. This click clears it without opening
  // another editor, so the list keeps its 4 names.
  Click(dialog, qd::kStylesNew);
  EXPECT_EQ(Record(dialog)->new_editor, nullptr);
  EXPECT_EQ(Listed(dialog).size(), 4u);
  Click(dialog, IDCANCEL);
  // The accepted rename was pending in the styles dialog too, so cancelling that dialog brings
  // Quote back.
  EXPECT_EQ(StyleNames(), (Names{u"[Normal]", u"Heading", u"Heading 2", u"Quote"}));
}

TEST_F(StylesDialog, AHostedEditorNestsTheParagraphDialogAndTakesItsValuesOnlyOnOk) {
  auto* dialog = reinterpret_cast<HWND>(SendMessageW(editor_, QDM_STYLESDIALOG, 0x10000, 0));
  ASSERT_NE(dialog, nullptr);
  Pick(dialog, u"Quote");
  Click(dialog, qd::kStylesModify);
  HWND modify = Record(dialog)->modify_editor;
  ASSERT_NE(modify, nullptr);
  qd::StylesDialogRecord* r = Record(modify);
  r->block.paragraph.right_indent = 300;
  // One slot per nested dialog, indexed by the button's id counted from the font button. The
  // reference follows the slot as dialogs open and end, and is valid only while the editor's
  // record exists.
  HWND& slot = r->nested[qd::kStyleParagraph - qd::kStyleFont];
  const auto open_and_end = [&](int button) {
    StartSpy();
    Click(modify, qd::kStyleParagraph);
    StopSpy();
    // The window is copied out because the slot is cleared when the dialog ends, and IsWindow
    // still needs the old handle afterwards.
    HWND nested = slot;
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(CountSeen(qd::kHostNestedDialog, modify), 1);
    auto* d = reinterpret_cast<qd::TabbedDialogDescriptor*>(GetWindowLongPtrW(nested, DWLP_USER));
    ASSERT_NE(d, nullptr);
    // Holds in both rounds: the dialog is filled from the editor's block each time it opens.
    EXPECT_EQ(static_cast<qd::ParagraphPageData*>(d->page_data)->record.right_indent, 300);
    SetDlgItemTextW(d->page_window, qd::kParaBeforeText, u"1");
    Click(nested, button);
    EXPECT_FALSE(IsWindow(nested));
    EXPECT_EQ(slot, nullptr) << "the editor forgets the dialog that ended";
  };
  // Cancel goes first, while the left indent is still 0; after OK an unwanted change could not be
  // told from the wanted one.
  open_and_end(IDCANCEL);
  EXPECT_EQ(r->block.paragraph.left_indent, 0) << "Cancel takes nothing";
  open_and_end(IDOK);
  EXPECT_GT(r->block.paragraph.left_indent, 0);
  EXPECT_EQ(r->block.paragraph.right_indent, 300);
  Click(modify, IDCANCEL);
  Click(dialog, IDCANCEL);
}

// The owner callback is a plain function without a context argument, so it records its requests
// here.
std::vector<WPARAM>& OwnerRequests() {
  static std::vector<WPARAM> requests;
  return requests;
}

// Answers message 2086 with a new list per request and gives 0 for others. The first entry shows
// which list was asked for: 0x0407 for wparam 0, otherwise 0x040C.
LRESULT OwnerGivesLanguageLists(UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  if (message != 2086) return 0;
  OwnerRequests().push_back(wparam);
  // Zero-filled, so two zero entries follow the first one. The fixed block's handle is its address
  // and can be written without a lock.
  HGLOBAL list = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 3 * sizeof(uint32_t));
  static_cast<uint32_t*>(static_cast<void*>(list))[0] = wparam == 0 ? 0x0407 : 0x040C;
  return reinterpret_cast<LRESULT>(list);
}

// In host modes 1 and 4 the editor's language dialog shows the owner's two lists; the modal
// run gives them back, a hosted dialog frees them itself (the leak checker sees both).
TEST_F(StylesDialog, TheEditorsLanguageDialogGetsTheOwnersListsInHostModes) {
  SendMessageW(editor_, QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&OwnerGivesLanguageLists));
  // Mode 0 is the contrast: the owner is not asked, and lists and marks stay absent. Mode 4 comes
  // last and stays set for the hosted part below.
  for (WPARAM mode : {WPARAM{0}, WPARAM{1}, WPARAM{4}}) {
    SendMessageW(editor_, QDM_SETHOSTMODE, mode, 0);
    const bool lists = mode != 0;
    OwnerRequests().clear();
    uint32_t first[2] = {0, 0};
    LONG mark_width[2] = {0, 0};
    EXPECT_EQ(RunModal(
                  [](HWND dialog) {
                    Pick(dialog, u"Quote");
                    Click(dialog, qd::kStylesModify);
                    Click(dialog, IDCANCEL);
                  },
                  [](HWND dialog) {
                    Click(dialog, qd::kStyleLanguage);
                    Click(dialog, IDCANCEL);
                  },
                  [&](HWND dialog) {
                    auto* values = reinterpret_cast<qd::LanguageDialogValues*>(GetWindowLongPtrW(dialog, DWLP_USER));
                    ASSERT_NE(values, nullptr);
                    for (int i = 0; i < 2; ++i) {
                      const HGLOBAL list = values->lists[i];
                      // Read before the Cancel below, since the lists do not outlive the dialog.
                      if (list != nullptr) first[i] = *static_cast<const uint32_t*>(static_cast<const void*>(list));
                      BITMAP info{};
                      const HBITMAP mark = values->bitmaps[i];
                      // GetObjectW returns 0 for a handle it cannot describe, which leaves the
                      // width at 0 and fails the check for 16.
                      if (mark != nullptr && GetObjectW(mark, sizeof(info), &info) != 0) mark_width[i] = info.bmWidth;
                    }
                    Click(dialog, IDCANCEL);
                  }),
              1)
        << "host mode " << mode;
    // The two lists are requested in the order 0, 1 and once each per opening.
    EXPECT_EQ(OwnerRequests(), lists ? (std::vector<WPARAM>{0, 1}) : std::vector<WPARAM>{}) << "host mode " << mode;
    EXPECT_EQ(first[0], lists ? 0x0407u : 0u);
    EXPECT_EQ(first[1], lists ? 0x040Cu : 0u);
    // The check mark of the test screen is below 24 pixels: the 16-pixel marks.
    EXPECT_EQ(mark_width[0], lists ? 16 : 0);
    EXPECT_EQ(mark_width[1], lists ? 16 : 0);
  }

  auto* dialog = reinterpret_cast<HWND>(SendMessageW(editor_, QDM_STYLESDIALOG, 0x10000, 0));
  ASSERT_NE(dialog, nullptr);
  Pick(dialog, u"Quote");
  Click(dialog, qd::kStylesModify);
  HWND modify = Record(dialog)->modify_editor;
  ASSERT_NE(modify, nullptr);
  OwnerRequests().clear();
  Click(modify, qd::kStyleLanguage);
  HWND nested = Record(modify)->nested[qd::kStyleLanguage - qd::kStyleFont];
  ASSERT_NE(nested, nullptr);
  auto* values = reinterpret_cast<qd::LanguageDialogValues*>(GetWindowLongPtrW(nested, DWLP_USER));
  ASSERT_NE(values, nullptr);
  // The second slot must hold the answer to request 1, so 0x040C also shows that the two lists
  // were not swapped.
  const HGLOBAL list = values->lists[1];
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(*static_cast<const uint32_t*>(static_cast<const void*>(list)), 0x040Cu);
  // The dialogs are ended from the innermost outwards, each while its owner is still open.
  Click(nested, IDCANCEL);
  EXPECT_FALSE(IsWindow(nested));
  Click(modify, IDCANCEL);
  Click(dialog, IDCANCEL);
  SendMessageW(editor_, QDM_SETHOSTMODE, 0, 0);
}

}  // namespace
}  // namespace dialogtest
