// The form field dialog: the template by type, the general fields, the check box symbols,
// the date picture, the drop-down item list, the refusal of a bad ID, and the hosted apply
// with the blocks the dialog owns.
#include <cstring>
#include <string>

#include "dialog_test_support.h"
#include "dialogs/form_field_dialog.h"
#include "dialogs/open_dialog.h"
#include "qd34.h"
#include "qdwin/test_kernel.h"

namespace dialogtest {
namespace {

// Drives the form field dialog through its controls and checks what lands in the value record, an
// owner window or the editor. The first fixture opens it modally, where a script works the
// controls and the record keeps its blocks, or hosted, where the dialog takes the blocks over and
// reports OK by message to the owner. The owner's window procedure leaves a copy in shared static
// state, which must be reset before each observation. The second fixture goes through editor
// messages and reads the result back from the field, undo included.
HGLOBAL Block(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

// The size counts the terminating zero, so "Field1" makes a block of (6 + 1) * 2 = 14 bytes.
HGLOBAL TextBlock(const std::u16string& text) { return Block(text.c_str(), (text.size() + 1) * sizeof(WCHAR)); }

// The offset is in bytes, not characters: date data carries 8 bytes ahead of its picture, so those
// tests pass 8. Reading stops at the first zero, which means a list block yields only its first
// entry. "(none)" keeps a null handle distinct from an empty text.
std::u16string ReadText(HGLOBAL block, size_t offset = 0) {
  if (block == nullptr) return u"(none)";
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  std::u16string text(reinterpret_cast<const WCHAR*>(bytes + offset));
  GlobalUnlock(block);
  return text;
}

struct PropertiesSeen {
  int count = 0;
  WPARAM id = 0;
  FieldProperties properties{};
  std::u16string host_text;
  std::u16string name;
};

// A window procedure gets no pointer to the test object, so the record lives in a static that
// outlasts each test. SetUp clears it, and a test clears it again right before the click it wants
// to observe.
PropertiesSeen& Seen2002() {
  static PropertiesSeen seen;
  return seen;
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == QDM_SETFIELDPROPERTIES) {
    PropertiesSeen& seen = Seen2002();
    ++seen.count;
    seen.id = wparam;
    std::memcpy(&seen.properties, reinterpret_cast<const void*>(lparam), sizeof(FieldProperties));
    // The copied structure still points at texts owned by the sender. The hosted test looks at
    // them after the dialog has closed and its blocks are freed, so both texts are copied while
    // the message is being handled.
    const void* host = seen.properties.host_data;
    const WCHAR* name = seen.properties.name;
    seen.host_text = host != nullptr ? static_cast<const WCHAR*>(host) : u"(none)";
    seen.name = name != nullptr ? name : u"(none)";
    return 1;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class FormFieldDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    QdTestResetMessageBoxes();
    WNDCLASSW type{};
    type.lpfnWndProc = OwnerProc;
    type.lpszClassName = u"FormFieldTestOwner";
    // Runs for every test in the process. A repeated registration fails, but the class from the
    // first one remains and the window is created from it, so the result is not checked.
    RegisterClassW(&type);
    owner_ = CreateWindowExW(0, u"FormFieldTestOwner", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Seen2002() = {};
    // Taken last, after the editor and owner window exist and before Fill allocates anything, so a
    // later count equal to this one means that the record's blocks are gone.
    blocks_ = QdTestCountGlobalBlocks();
  }
  void TearDown() override {
    // After a modal run the record still owns its blocks and they are released here. After a
    // hosted run its handles are already null, so nothing is freed twice.
    qd::FreeFormFieldBlocks(&values_);
    DestroyWindow(owner_);
    DialogTest::TearDown();
  }
  // Overwrites the handles without freeing the old ones. A test that calls it twice must first
  // free the blocks or have handed them to a hosted dialog.
  void Fill(uint8_t type) {
    values_.unit = 3;
    values_.field_id = 5;
    values_.width = 1134;
    values_.type = type;
    values_.host_value = 42;
    values_.host_data = TextBlock(u"Field1");
    // Six characters and the terminating zero, two bytes each.
    values_.host_data_size = 14;
    values_.name = SysAllocString(u"Help text");
    if (type == qd::kFormFieldCheckBox) {
      values_.checked_char = u'X';
      values_.unchecked_char = u'o';
      values_.checked_symbols = TextBlock(u"xX");
      values_.unchecked_symbols = TextBlock(u"oO");
    } else if (type == qd::kFormFieldDate) {
      // Date data is 8 bytes of date followed by the zero-terminated picture: 10 characters and a
      // zero take 22 bytes, 30 in all. The distinct values 1 to 8 show whether the date part
      // survives an edit.
      uint8_t date[8 + 22] = {1, 2, 3, 4, 5, 6, 7, 8};
      std::memcpy(date + 8, u"dd.MM.yyyy", 22);
      values_.type_data = Block(date, sizeof(date));
      values_.type_data_size = sizeof(date);
      values_.date_pictures = Block(u"d/M/yyyy\0dd.MM.yyyy\0", 40);
    } else if (type != qd::kFormFieldText) {
      // Each item ends in a zero and one more zero ends the list: 4 + 4 + 1 = 9 characters, 18
      // bytes. The last zero is the one the literal adds by itself.
      values_.type_data = Block(u"one\0two\0", 18);
      values_.type_data_size = 18;
    }
  }
  // Modal path: the script is stored before the dialog opens and has to end by clicking OK or
  // Cancel, since the result is returned only after the dialog closes. Scripts may therefore
  // capture the test's locals by reference. The header is filled anew each time, so a second call
  // continues with the values the first one left.
  LRESULT Run(const std::function<void(HWND)>& script) {
    Script() = script;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { qd::FillDialogHeader(editor_, instance, false, 0, &values_.header); });
    return qd::OpenDialog(nullptr, qd::QDDLG_FORMFIELD, 0, &values_);
  }
  // The header names the owner window and sets the hosted flag, so the result is the handle of a
  // dialog that is still open. From then on the blocks belong to the dialog and the handles in the
  // record are null.
  HWND Hosted() {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { qd::FillDialogHeader(owner_, instance, true, 0, &values_.header); });
    return reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_FORMFIELD, 0, &values_));
  }
  // The click is sent, not posted, so the dialog has finished handling it when this returns. A
  // disabled button ignores it.
  static void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
  static HWND Items(HWND dialog) { return GetDlgItem(dialog, qd::kFormFieldItems); }
  static int Count(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)); }
  // Writes into the edit control inside the combo box, as typing would, so that the dialog can
  // react to the changed text. The assertion needs a void function, and a failure leaves only this
  // helper, not the calling test.
  static void TypeItem(HWND dialog, const char16_t* text) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(Items(dialog), &info));
    SetWindowTextW(info.hwndItem, text);
  }
  HWND owner_ = nullptr;
  UINT blocks_ = 0;
  qd::FormFieldDialogValues values_{};
};

TEST_F(FormFieldDialog, EachTypeOpensItsTemplate) {
  const struct {
    uint8_t type;
    UINT id;
    // Zero marks the template that has none of the three type-specific controls.
    int control;
  } cases[] = {{16, 36, 0}, {14, 37, qd::kFormFieldCheckedSymbol}, {17, 38, qd::kFormFieldDatePicture}, {15, 39, qd::kFormFieldItems}};
  for (const auto& c : cases) {
    EXPECT_EQ(qd::FormFieldTemplate(c.type), c.id);
    // Releases the blocks of the previous round before Fill replaces the handles. In the first
    // round the handles are still null.
    qd::FreeFormFieldBlocks(&values_);
    Fill(c.type);
    bool has_control = false, has_others = false;
    std::u16string name, id, unit, description;
    Run([&](HWND dialog) {
      has_control = c.control == 0 || GetDlgItem(dialog, c.control) != nullptr;
      for (int other : {qd::kFormFieldCheckedSymbol, qd::kFormFieldDatePicture, qd::kFormFieldItems}) {
        if (other != c.control && GetDlgItem(dialog, other) != nullptr) has_others = true;
      }
      name = TextOf(GetDlgItem(dialog, qd::kFormFieldName));
      id = TextOf(GetDlgItem(dialog, qd::kFormFieldId));
      unit = TextOf(GetDlgItem(dialog, qd::kFormFieldUnitName));
      description = TextOf(GetDlgItem(dialog, qd::kFormFieldDescription));
      Click(dialog, IDCANCEL);
    });
    EXPECT_TRUE(has_control) << int{c.type};
    EXPECT_FALSE(has_others) << int{c.type};
    EXPECT_EQ(name, u"Field1");
    // The ID control shows host_value, 42, and not field_id, which is 5 and serves as the
    // message's WPARAM in the hosted case.
    EXPECT_EQ(id, u"42");
    EXPECT_EQ(unit, u"cm");
    EXPECT_EQ(description, u"Help text");
  }
}

TEST_F(FormFieldDialog, ACheckBoxKeepsItsWidthAndTakesItsSymbolsExactly) {
  Fill(qd::kFormFieldCheckBox);
  EXPECT_EQ(Run([](HWND dialog) {
              EXPECT_FALSE(Enabled(dialog, qd::kFormFieldWidth));
              // The symbol list is "xX", so a search that ignores case would stop at the first
              // entry and show the wrong symbol.
              EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kFormFieldCheckedSymbol)), u"X") << "not the lower-case x";
              EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kFormFieldUncheckedSymbol)), u"o");
              SendDlgItemMessageW(dialog, qd::kFormFieldUncheckedSymbol, CB_SETCURSEL, 1, 0);
              SetDlgItemTextW(dialog, qd::kFormFieldName, u"");
              SetDlgItemTextW(dialog, qd::kFormFieldDescription, u"");
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(values_.width), 1134);
  EXPECT_EQ(Held(values_.checked_char), u'X');
  EXPECT_EQ(Held(values_.unchecked_char), u'O');
  EXPECT_EQ(Held(values_.host_data), nullptr) << "an empty name is no host data";
  EXPECT_EQ(Held(values_.host_data_size), 0u);
  EXPECT_EQ(Held(values_.name), nullptr);
}

TEST_F(FormFieldDialog, AutoStoresTheEmptyPictureAndKeepsTheDate) {
  Fill(qd::kFormFieldDate);
  EXPECT_EQ(Run([](HWND dialog) {
              HWND pictures = GetDlgItem(dialog, qd::kFormFieldDatePicture);
              // The entry "Auto" comes first, followed by the two pictures from the block, so
              // index 1 is "d/M/yyyy".
              EXPECT_EQ(Count(pictures), 3);
              EXPECT_EQ(TextOf(pictures), u"dd.MM.yyyy");
              SendMessageW(pictures, CB_SETCURSEL, 0, 0);
              EXPECT_EQ(TextOf(pictures), u"Auto");
              SetDlgItemTextW(dialog, qd::kFormFieldWidth, u"1");
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  // The 8 date bytes and the lone zero of an empty picture.
  EXPECT_EQ(Held(values_.type_data_size), 10u);
  EXPECT_EQ(ReadText(values_.type_data, 8), u"");
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(values_.type_data));
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[7], 8);
  GlobalUnlock(values_.type_data);
  EXPECT_EQ(Held(values_.width), 567) << "1 cm";

  // Starts from the record the first run left, with the empty picture and width 567, so the data
  // block has to grow again.
  EXPECT_EQ(Run([](HWND dialog) {
              SendDlgItemMessageW(dialog, qd::kFormFieldDatePicture, CB_SETCURSEL, 1, 0);
              SetDlgItemTextW(dialog, qd::kFormFieldWidth, u"abc");
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(ReadText(values_.type_data, 8), u"d/M/yyyy");
  // 8 date bytes, 8 characters of two bytes and a two-byte zero make 26.
  EXPECT_EQ(Held(values_.type_data_size), 8u * 2 + 10);
  EXPECT_EQ(Held(values_.width), 567) << "an invalid width stays unstored";
}

TEST_F(FormFieldDialog, TheItemListAddsDeletesAndMoves) {
  Fill(qd::kFormFieldDropDown);
  EXPECT_EQ(Run([](HWND dialog) {
              HWND items = Items(dialog);
              EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kFormFieldUp)), u"\u25B2");
              EXPECT_EQ(Count(items), 2);
              TypeItem(dialog, u"two");
              EXPECT_FALSE(Enabled(dialog, qd::kFormFieldAdd)) << "already an item";
              // Clicks the disabled button on purpose: the count must stay at 2.
              Click(dialog, qd::kFormFieldAdd);
              EXPECT_EQ(Count(items), 2);
              TypeItem(dialog, u"three");
              EXPECT_TRUE(Enabled(dialog, qd::kFormFieldAdd));
              EXPECT_FALSE(Enabled(dialog, qd::kFormFieldDelete));
              // While the typed text is a new item, Add is the default button, so Enter would add
              // it rather than close the dialog. Once it is added, OK is the default again.
              EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), qd::kFormFieldAdd);
              Click(dialog, qd::kFormFieldAdd);
              EXPECT_EQ(Count(items), 3);
              EXPECT_FALSE(Enabled(dialog, qd::kFormFieldAdd));
              EXPECT_TRUE(Enabled(dialog, qd::kFormFieldUp));
              EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), IDOK);
              Click(dialog, qd::kFormFieldUp);  // "three" before "two"
              SendMessageW(items, CB_SETCURSEL, 0, 0);
              Click(dialog, qd::kFormFieldUp);  // the first stays first
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  // The explicit length is needed because the text contains zeros: 4 + 6 + 4 characters and the
  // final zero make 15, or 30 bytes.
  const std::u16string expected(u"one\0three\0two\0\0", 15);
  EXPECT_EQ(Held(values_.type_data_size), 30u);
  const auto* items = static_cast<const WCHAR*>(GlobalLock(values_.type_data));
  EXPECT_EQ(std::u16string(items, 15), expected);
  GlobalUnlock(values_.type_data);

  EXPECT_EQ(Run([](HWND dialog) {
              // Three clicks empty the list only if another item is selected after each deletion,
              // because Delete needs a selected item.
              for (int i = 0; i < 3; ++i) Click(dialog, qd::kFormFieldDelete);
              EXPECT_EQ(Count(Items(dialog)), 0);
              EXPECT_EQ(TextOf(Items(dialog)), u"");
              for (int id : {qd::kFormFieldAdd, qd::kFormFieldDelete, qd::kFormFieldUp, qd::kFormFieldDown}) {
                EXPECT_FALSE(Enabled(dialog, id)) << id;
              }
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(values_.type_data_size), 2u) << "the final zero alone";
}

TEST_F(FormFieldDialog, ANonNumberIdIsRefusedAndChangesNothing) {
  Fill(qd::kFormFieldText);
  int boxes = 0;
  EXPECT_EQ(Run([&](HWND dialog) {
              SetDlgItemTextW(dialog, qd::kFormFieldId, u"4x");
              SetDlgItemTextW(dialog, qd::kFormFieldName, u"Other");
              Click(dialog, IDOK);
              // Read while the dialog is still open, which ties the box to the OK click and not to
              // the Cancel that follows.
              boxes = static_cast<int>(QdTestMessageBoxCount());
              EXPECT_EQ(GetFocus(), GetDlgItem(dialog, qd::kFormFieldId));
              Click(dialog, IDCANCEL);
            }),
            qd::kDialogCancelled);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"Invalid value.");
  EXPECT_EQ(Held(values_.host_value), 42);
  // The name was edited too, so its old value shows that a refused ID keeps the other fields from
  // being stored as well.
  EXPECT_EQ(ReadText(values_.host_data), u"Field1");
}

TEST_F(FormFieldDialog, HostedOkAppliesOnceAndEveryBlockIsFreedOnce) {
  for (const bool ok : {true, false}) {
    Fill(qd::kFormFieldDropDown);
    // Fill sets none of these three for a drop-down, so they are added to have all six handles in
    // use when ownership passes.
    values_.checked_symbols = TextBlock(u"x");
    values_.unchecked_symbols = TextBlock(u"o");
    values_.date_pictures = TextBlock(u"d");
    HWND dialog = Hosted();
    ASSERT_TRUE(IsWindow(dialog));
    EXPECT_EQ(Held(values_.type_data), nullptr);
    EXPECT_EQ(Held(values_.host_data), nullptr);
    EXPECT_EQ(Held(values_.name), nullptr);
    EXPECT_EQ(Held(values_.checked_symbols), nullptr);
    EXPECT_EQ(Held(values_.unchecked_symbols), nullptr);
    EXPECT_EQ(Held(values_.date_pictures), nullptr) << "all six belong to the dialog";
    SetDlgItemTextW(dialog, qd::kFormFieldId, u"-7");
    // Clears the record after the dialog is open, so the count covers the click alone and not the
    // previous round.
    Seen2002() = {};
    Click(dialog, ok ? IDOK : IDCANCEL);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(QdTestCountGlobalBlocks(), blocks_) << "record and blocks freed once";
    EXPECT_EQ(Seen2002().count, ok ? 1 : 0);
    // Cancel sends no message, so there are no properties to compare.
    if (!ok) continue;
    const FieldProperties& p = Seen2002().properties;
    EXPECT_EQ(Seen2002().id, 5u);
    EXPECT_EQ(Held(p.size), 82);
    EXPECT_EQ(Held(p.request), 7);
    EXPECT_EQ(Held(p.color), 0x80000000u);
    EXPECT_EQ(Held(p.width), 1134);
    // The ID typed above, which also shows that a negative number is accepted.
    EXPECT_EQ(Held(p.host_value), -7);
    EXPECT_EQ(Held(p.host_size), 14u);
    EXPECT_EQ(Held(p.type), qd::kFormFieldDropDown);
    EXPECT_EQ(Held(p.type_size), 18u);
    EXPECT_EQ(Seen2002().host_text, u"Field1");
    EXPECT_EQ(Seen2002().name, u"Help text");
  }
}

}  // namespace
}  // namespace dialogtest

namespace dialogtest {
namespace {

// Opens the dialog through the editor's own message, so the values come from a real field and the
// result is read back from it.
class FormFieldRoad : public DialogTest {
 protected:
  LRESULT InsertDropDown() {
    InsertFieldRequest request{};
    request.size = sizeof(request);
    request.type = QDFT_DROPDOWN;
    request.data = u"red\0green\0";
    // "red" and "green" with a zero each, then the final zero: 4 + 6 + 1 = 11 characters, 22
    // bytes.
    request.data_size = 22;
    request.text = u"red";
    return Send(QDM_INSERTTYPEDFIELD, 0, reinterpret_cast<LPARAM>(&request));
  }
  // The caller owns the returned string and frees it here; SysFreeString accepts null. A field
  // without a name gives "(none)", which an empty name would not.
  std::u16string NameOf(WPARAM id) {
    BSTR name = reinterpret_cast<BSTR>(Send(QDM_GETFIELDNAME, id, 0));
    std::u16string text = name != nullptr ? name : u"(none)";
    SysFreeString(name);
    return text;
  }
};

TEST_F(FormFieldRoad, TheEditorAppliesAModalOkAndAHostedDialogAppliesItself) {
  const LRESULT id = InsertDropDown();
  ASSERT_GT(id, 0);
  EXPECT_EQ(Send(QDM_FORMFIELDDIALOG, 0), 0) << "no field";
  // Set directly, because here the editor opens the dialog while handling the message.
  Script() = [](HWND dialog) {
    EXPECT_EQ(SendDlgItemMessageW(dialog, qd::kFormFieldItems, CB_GETCOUNT, 0, 0), 2);
    SetDlgItemTextW(dialog, qd::kFormFieldDescription, u"Colour");
    SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  };
  EXPECT_EQ(Send(QDM_FORMFIELDDIALOG, static_cast<WPARAM>(id)), 2);
  EXPECT_EQ(NameOf(static_cast<WPARAM>(id)), u"Colour");
  // The dialog's change is one undo step.
  ASSERT_NE(Send(QDM_UNDO, 0), 0);
  // The field was inserted without a name, so a single undo must lead back to none at all.
  EXPECT_EQ(NameOf(static_cast<WPARAM>(id)), u"(none)");
  ASSERT_NE(Send(QDM_REDO, 0), 0);
  EXPECT_EQ(NameOf(static_cast<WPARAM>(id)), u"Colour");

  // The low word carries the field ID and a high word of 1 asks for the hosted dialog, so the
  // result is a window handle. The modal call above leaves the high word at 0.
  auto dialog = reinterpret_cast<HWND>(Send(QDM_FORMFIELDDIALOG, MAKEWPARAM(id, 1)));
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kFormFieldDescription)), u"Colour");
  SetDlgItemTextW(dialog, qd::kFormFieldDescription, u"Hue");
  SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindow(dialog));
  // No further message is sent to the editor after the click, so the dialog itself must have
  // applied the new name.
  EXPECT_EQ(NameOf(static_cast<WPARAM>(id)), u"Hue");
}

}  // namespace
}  // namespace dialogtest
