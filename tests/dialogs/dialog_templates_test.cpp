// Which template a language opens, the host's resource module first, and the font a hosted
// dialog is made with.
#include "dialog_test_support.h"
#include "dialogs/dialog_templates.h"

namespace dialogtest {
namespace {

// Template lookup is checked by address: each expected template is found directly in its module
// with the resource functions and compared with what LoadDialogTemplate returns. The later tests
// create real dialogs from the templates, hosted and modal, to check the font size, the answer for
// an unknown template and the owner window. The resource memory belongs to the module, so a module
// stays loaded as long as its pointers are compared.
class DialogTemplates : public DialogTest {
 protected:
  const DLGTEMPLATE* Own(UINT id) { return qd::LoadDialogTemplate(id, 0, nullptr).data; }
  static const DLGTEMPLATE* In(HMODULE module, UINT id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    return found != nullptr ? static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, found))) : nullptr;
  }
};

TEST_F(DialogTemplates, EveryTemplateExistsInEnglishAndGerman) {
  for (UINT id = 1; id <= 39; ++id) {
    const DLGTEMPLATE* english = In(component_, id);
    const DLGTEMPLATE* german = In(component_, id + 100);
    ASSERT_NE(english, nullptr) << id;
    ASSERT_NE(german, nullptr) << id + 100;
    EXPECT_NE(english->style & DS_SETFONT, 0u);
    // These are the templates made as child pages; the style check works both ways, so any other
    // template must have neither child style.
    const bool page = id == 1 || (id >= 10 && id <= 21) || id == 23 || id == 29 || id == 32 || id == 35;
    EXPECT_EQ((english->style & (DS_CONTROL | WS_CHILD)) != 0, page) << id;
    EXPECT_EQ(english->style, german->style) << id;
  }
  EXPECT_EQ(In(component_, 326), nullptr) << "no templates for the languages 33 and 39";
}

TEST_F(DialogTemplates, LanguageChoosesTheTemplate) {
  HMODULE host = LoadLibraryW(u"qdtest_dialogs.dll");
  ASSERT_NE(host, nullptr);
  const struct {
    int16_t language;
    HANDLE module;
    UINT id;
    const DLGTEMPLATE* expected;
  } cases[] = {
      {49, nullptr, 26, In(component_, 126)},  {43, nullptr, 26, In(component_, 126)},
      {41, nullptr, 26, In(component_, 126)},  {33, nullptr, 26, In(component_, 26)},
      {39, nullptr, 26, In(component_, 26)},   {1, nullptr, 26, In(component_, 26)},
      {20000, nullptr, 26, In(component_, 26)}, {49, host, 26, In(host, 26)},
      {49, host, 9, In(component_, 9)},  // the host lacks it: the English one, not the German
      {20000, host, 26, In(component_, 26)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qd::LoadDialogTemplate(c.id, c.language, c.module).data, c.expected)
        << "language " << c.language << (c.module ? " with the host module" : "");
  }
  EXPECT_EQ(qd::LoadDialogTemplate(77, 0, nullptr).data, nullptr);
  FreeLibrary(host);
}

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

int FontPoints(HWND dialog) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  LOGFONTW logfont{};
  GetObjectW(font, sizeof(logfont), &logfont);
  // A negative lfHeight is the character height in pixels, converted here at a fixed 96 per inch.
  // A height of -16 gives 16 * 72 / 96 = 12 points, which is why 144 shows as 12 where the default
  // shows 8.
  return MulDiv(-logfont.lfHeight, 72, 96);
}

TEST_F(DialogTemplates, HostedFontFollowsTheResolution) {
  HWND at_144 = qd::CreateHostedDialog(PlainProc, 26, 0, nullptr, parent_, 144, nullptr);
  HWND at_0 = qd::CreateHostedDialog(PlainProc, 26, 0, nullptr, parent_, 0, nullptr);
  ASSERT_NE(at_144, nullptr);
  ASSERT_NE(at_0, nullptr);
  EXPECT_EQ(FontPoints(at_144), 12);
  EXPECT_EQ(FontPoints(at_0), 8);
  EXPECT_EQ(qd::CreationResolution(), 0u) << "forgotten after the creation";
  DestroyWindow(at_144);
  DestroyWindow(at_0);
  // An unknown template creates nothing: the hosted call answers null and the modal one 0.
  EXPECT_EQ(qd::CreateHostedDialog(PlainProc, 77, 0, nullptr, parent_, 0, nullptr), nullptr) << "no template";
  EXPECT_EQ(qd::RunModalDialog(PlainProc, 77, 0, nullptr, parent_, nullptr), 0);
}

TEST_F(DialogTemplates, ModalDialogOfAHiddenOwnerIsOwnedByItsVisibleRoot) {
  ShowWindow(parent_, SW_SHOW);
  // Without WS_VISIBLE this popup stays hidden, while parent_, which owns it, was shown just
  // before.
  HWND hidden = CreateWindowExW(0, u"QdTestHost", u"hidden", WS_POPUP, 0, 0, 10, 10, parent_, nullptr, nullptr, nullptr);
  HWND owner = nullptr;
  // The owner is read while the dialog exists; the script then leaves it open, which ends the
  // modal call with 0.
  Script() = [&](HWND dialog) { owner = GetWindow(dialog, GW_OWNER); };
  EXPECT_EQ(qd::RunModalDialog(PlainProc, 22, 0, nullptr, hidden, nullptr), 0) << "cancelled";
  EXPECT_EQ(owner, parent_);
  DestroyWindow(hidden);
}

}  // namespace
}  // namespace dialogtest
