// The language dialog: the locale list with its item data, the two boxes and their states,
// OK's language, the hosted and nested endings, the item height and the locale strings.
#include <string>

#include "dialog_test_support.h"
#include "dialogs/language_dialog.h"
#include "dialogs/open_dialog.h"
#include "qd34.h"
#include "qdwin/test_user.h"
#include "support/utf8_text.h"

namespace dialogtest {
namespace {

// Opens the language dialog modally or hosted, works its list and two boxes, and checks which
// language comes out. Run plays a script in a modal dialog and leaves the result in values_;
// Hosted returns a window that the test clicks or destroys itself. The small helpers read the
// state or act as the user, and the spy shows which messages a hosted OK sends. In the values, 0
// stands for no language and 0xFFFF for a mixed or unknown one. Separate tests cover the parsing
// of locale strings, the editor's own use of the dialog and the hosted picture.
class LanguageDialog : public DialogTest {
 protected:
  // Run adds no closing step, so a script has to end by clicking OK or Cancel itself.
  LRESULT Run(const std::function<void(HWND)>& script) {
    Script() = script;
    LRESULT result = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::FillDialogHeader(editor_, instance, false, 0, &values_.header);
      result = qd::OpenDialog(instance, qd::QDDLG_LANGUAGE, 0, &values_);
    });
    return result;
  }
  HWND Hosted(int resolution = 96) {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::FillDialogHeader(editor_, instance, true, 0, &values_.header);
    });
    // Set after FillDialogHeader, so the resolution the test asks for is the one that stands.
    values_.header.resolution = resolution;
    return reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_LANGUAGE, 0, &values_));
  }
  static HWND List(HWND dialog) { return GetDlgItem(dialog, qd::kLanguageList); }
  static int Selected(HWND dialog) { return static_cast<int>(SendMessageW(List(dialog), CB_GETCURSEL, 0, 0)); }
  static UINT State(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id); }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
  static void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  static void Pick(HWND dialog, const std::u16string& name) {
    // Starts at the first item (-1) and matches the beginning of an item. Selecting this way sends
    // no CBN_SELCHANGE, so the next line reports the change as a user's pick would.
    SendMessageW(List(dialog), CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(qd::kLanguageList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(List(dialog)));
  }
  static uint16_t SelectedLanguage(HWND dialog) {
    const int index = Selected(dialog);
    // The item data holds the language number. Without a selection 0xFFFF is returned, so a
    // missing pick cannot be taken for language 0.
    return index < 0 ? 0xFFFF : static_cast<uint16_t>(SendMessageW(List(dialog), CB_GETITEMDATA, index, 0));
  }
  // Gives an empty string for a locale the system does not know, because the buffer starts out
  // zeroed. Locale 0 asks for the user's default.
  static std::u16string Name(LCID locale) {
    WCHAR name[80] = {};
    GetLocaleInfoW(locale, LOCALE_SLANGUAGE, name, 80);
    return name;
  }
  qd::LanguageDialogValues values_{};
};

TEST_F(LanguageDialog, MixedWithoutDetectionSelectsNothingAndOkKeepsIt) {
  values_.language = 0xFFFF;
  int count = 0;
  EXPECT_EQ(Run([&](HWND dialog) {
              count = static_cast<int>(SendMessageW(List(dialog), CB_GETCOUNT, 0, 0));
              EXPECT_EQ(Selected(dialog), -1);
              EXPECT_EQ(State(dialog, qd::kLanguageNoneBox), static_cast<UINT>(BST_INDETERMINATE));
              // The record names no language callback here, so detection is not on offer; the next
              // test sets the callback and finds the two boxes the other way round.
              EXPECT_FALSE(Enabled(dialog, qd::kLanguageDetectBox));
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_GT(count, 10) << "the system's locales";
  EXPECT_EQ(Held(values_.language), 0xFFFF);
}

TEST_F(LanguageDialog, NoLanguageWithDetectionChecksDetectAndGivesZero) {
  values_.language = 0;
  values_.has_language_callback = 1;
  EXPECT_EQ(Run([](HWND dialog) {
              EXPECT_FALSE(Enabled(dialog, qd::kLanguageNoneBox));
              EXPECT_EQ(State(dialog, qd::kLanguageDetectBox), static_cast<UINT>(BST_CHECKED));
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(values_.language), 0);
}

TEST_F(LanguageDialog, ThePickAndTheBoxesExcludeEachOther) {
  values_.language = 0x0407;
  const std::u16string french = Name(0x040C);
  const std::u16string user_default = Name(0);
  ASSERT_FALSE(french.empty());
  EXPECT_EQ(Run([&](HWND dialog) {
              EXPECT_EQ(SelectedLanguage(dialog), 0x0407) << "the record's language is selected";
              EXPECT_EQ(State(dialog, qd::kLanguageNoneBox), static_cast<UINT>(BST_UNCHECKED));
              // Checks the box without notifying the dialog, so the list keeps its selection and
              // the unchecking seen below must come from the pick.
              CheckDlgButton(dialog, qd::kLanguageNoneBox, BST_CHECKED);
              Pick(dialog, french);
              EXPECT_EQ(SelectedLanguage(dialog), 0x040C);
              EXPECT_EQ(State(dialog, qd::kLanguageNoneBox), static_cast<UINT>(BST_UNCHECKED)) << "a pick unchecks";
              // Each click moves the three-state box one step: unchecked, checked, indeterminate,
              // unchecked. The checks after each click follow this cycle.
              Click(dialog, qd::kLanguageNoneBox);  // unchecked to checked
              EXPECT_EQ(Selected(dialog), -1) << "a checked box clears the pick";
              Click(dialog, qd::kLanguageNoneBox);  // to indeterminate: no change
              EXPECT_EQ(Selected(dialog), -1);
              Click(dialog, qd::kLanguageNoneBox);  // to unchecked: the user's default
              if (!user_default.empty()) {
                // Compares only the beginning, so an item may carry more text after the locale's
                // name.
                EXPECT_EQ(TextOf(List(dialog)).substr(0, user_default.size()), user_default);
              }
              EXPECT_GE(Selected(dialog), 0);
              Click(dialog, qd::kLanguageNoneBox);  // checked again
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(values_.language), 0) << "a checked box gives no language";
}

TEST_F(LanguageDialog, LocaleStringsAreReadInEitherCase) {
  const struct {
    const char16_t* text;
    LCID id;
  } cases[] = {{u"0000040C", 0x040C}, {u"0000040c", 0x040C}, {u" \t\n409", 0x0409}, {u"1aZ3", 0x1A}, {u"", 0}};
  for (const auto& c : cases) EXPECT_EQ(qd::ParseLocaleString(c.text), c.id) << ToUtf8(c.text);
  EXPECT_EQ(qd::ParseLocaleString(nullptr), 0u);
  // The function is an enumeration callback, and a TRUE result asks the system for the next
  // locale.
  EXPECT_TRUE(qd::FM_EnumLocales(const_cast<WCHAR*>(u"0000040C"))) << "without a list the enumeration goes on";
}

TEST_F(LanguageDialog, ItemsAreAsHighAsTheCheckMarksOfTheResolution) {
  // The metric is replaced only while the dialog opens, so the item height must be settled by
  // then.
  QdTestSetSystemMetric(SM_CYMENUCHECK, 24);
  HWND dialog = Hosted(144);
  QdTestSetSystemMetric(SM_CYMENUCHECK, 0);
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_GE(SendMessageW(List(dialog), CB_GETITEMHEIGHT, 0, 0), 24);
  // Index -1 asks for the height of the selection field; the call above asks for the items in the
  // list.
  EXPECT_GE(SendMessageW(List(dialog), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 24);
  DestroyWindow(dialog);
}

TEST_F(LanguageDialog, HostedOkSendsTheLanguageAndAnUnknownOneNothing) {
  for (const uint16_t language : {uint16_t{0x0407}, uint16_t{0xFFFF}}) {
    values_ = {};
    values_.language = language;
    // Once the dialog is open the record's pointer is null: the dialog has taken the memory over,
    // so the test must not free it.
    values_.lists[0] = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 8);
    HWND dialog = Hosted();
    ASSERT_TRUE(IsWindow(dialog));
    EXPECT_EQ(Held(values_.lists[0]), nullptr) << "the dialog owns the list";
    StartSpy();
    Click(dialog, IDOK);
    StopSpy();
    EXPECT_FALSE(IsWindow(dialog));
    int sent = 0;
    for (const SeenMessage& m : Seen()) {
      if (m.message != QDM_SETTEXTLANGUAGE) continue;
      ++sent;
      EXPECT_EQ(m.wparam, 0x0407u);
      EXPECT_EQ(m.lparam, 0);
    }
    // 0xFFFF says the language is unknown, so OK closes the dialog without changing the text.
    EXPECT_EQ(sent, language == 0xFFFF ? 0 : 1) << language;
  }
}

TEST_F(LanguageDialog, ANestedHostedOkReportsToTheOpenerOnly) {
  HWND opener = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  values_.language = 0x0407;
  values_.opener_button = 77;
  values_.opener_window = opener;
  HWND dialog = Hosted();
  ASSERT_TRUE(IsWindow(dialog));
  // Fetches the record the dialog itself works with, since the result for the opener is written
  // there and not in values_.
  auto* record = reinterpret_cast<qd::LanguageDialogValues*>(GetWindowLongPtrW(dialog, DWLP_USER));
  ASSERT_NE(record, nullptr);
  int32_t result_seen = 0;
  std::pair<qd::LanguageDialogValues*, int32_t*> watch(record, &result_seen);
  // The spy is set by hand here instead of through StartSpy, so the list of seen messages needs
  // clearing first.
  Seen().clear();
  QdTestSetMessageSpy(
      [](HWND window, UINT message, WPARAM wparam, LPARAM lparam, void* context) {
        // Forwards each message to the ordinary spy so that CountSeen keeps working. The lambda
        // captures nothing, as a plain function pointer requires; its data comes through the
        // context.
        Spy(window, message, wparam, lparam, nullptr);
        // The result must be read while the opener's WM_COMMAND is running, because the dialog is
        // gone by the time the click returns.
        if (message == WM_COMMAND && LOWORD(wparam) == 77) {
          auto* seen = static_cast<std::pair<qd::LanguageDialogValues*, int32_t*>*>(context);
          *seen->second = seen->first->opener_result;
        }
      },
      &watch);
  Click(dialog, IDOK);
  StopSpy();
  EXPECT_EQ(result_seen, 1);
  EXPECT_EQ(CountSeen(WM_COMMAND, opener), 1);
  EXPECT_EQ(CountSeen(QDM_SETTEXTLANGUAGE), 0);
  EXPECT_FALSE(IsWindow(dialog));
  DestroyWindow(opener);
}

TEST_F(LanguageDialog, TheEditorAppliesAModalPickAndNotAnUnknownLanguage) {
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
  SendMessageW(editor_, EM_SETSEL, 0, -1);
  Script() = [](HWND dialog) { Click(dialog, IDCANCEL); };
  // A language of 0xFFFF makes the editor open the dialog; the answer is 1 after a cancel and 2
  // after a pick that was applied.
  EXPECT_EQ(Send(QDM_SETTEXTLANGUAGE, 0xFFFF), 1) << "cancelled";
  Script() = [&](HWND dialog) {
    Pick(dialog, Name(0x040C));
    Click(dialog, IDOK);
  };
  EXPECT_EQ(Send(QDM_SETTEXTLANGUAGE, 0xFFFF), 2);
}

}  // namespace
}  // namespace dialogtest

namespace dialogtest {
namespace {

// Needs nothing beyond the base fixture; the test keeps its own values and destroys the dialog
// itself.
class LanguageDialogSvg : public DialogTest {};

TEST_F(LanguageDialogSvg, TheHostedPictureHoldsTheSelectedName) {
  qd::LanguageDialogValues values{};
  values.language = 0x0407;
  WithInstance(editor_, [&](qd::CEditorInstance* instance) { qd::FillDialogHeader(editor_, instance, true, 0, &values.header); });
  auto dialog = reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_LANGUAGE, 0, &values));
  ASSERT_TRUE(IsWindow(dialog));
  WCHAR name[80] = {};
  GetLocaleInfoW(0x0407, LOCALE_SLANGUAGE, name, 80);
  auto block = reinterpret_cast<HGLOBAL>(SendMessageW(dialog, QDM_GETVIEWSVG, 0, 0));
  ASSERT_NE(block, nullptr);
  // The text must be copied before the block is unlocked and freed, and the caller has to do both.
  const std::string svg = ToUtf8(std::u16string(static_cast<const WCHAR*>(GlobalLock(block))));
  GlobalUnlock(block);
  GlobalFree(block);
  // Compares only the first six bytes, such as "German", so a name that is cut short in the
  // picture still matches.
  const std::string wanted = ToUtf8(std::u16string(name)).substr(0, 6);
  EXPECT_NE(svg.find(wanted), std::string::npos) << wanted;
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace dialogtest
