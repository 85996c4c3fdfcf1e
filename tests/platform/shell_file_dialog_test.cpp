// The common item dialogs and the older file dialogs on the headless machine: creation, the
// modal loop driven by queued actions, events and custom controls, and what was shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "qdwin/commdlg.h"
#include "qdwin/kernel.h"
#include "qdwin/shell.h"
#include "qdwin/test_shell.h"

namespace qdtest {
namespace {

// Turns a null answer into visible text, so a missing value fails a comparison with a readable
// message, where building a string from null would be undefined.
std::u16string Text(LPCWSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(u"(null)"); }

// A handler of both event interfaces that logs what it is told and can drive the dialog.
struct Handler final : IFileDialogEvents, IFileDialogControlEvents {
  // Starts at one for the test that owns the handler on its stack. Reaching zero frees nothing, so
  // a test can check that all other references were given back.
  int refs = 1;
  // One word for each event, each followed by a blank, so a whole run is compared as a single
  // string.
  std::string log;
  // The answer to OnFileOk: S_OK lets the dialog close with the choice, S_FALSE refuses it and
  // keeps the dialog open.
  HRESULT file_ok = S_OK;
  IFileDialog* nested_parent = nullptr;  // a click opens a second dialog
  // The path chosen in the nested dialog; it stays empty if that dialog ends without a choice.
  std::u16string nested_path;

  // Each of the two base interfaces has an IUnknown of its own, so the casts decide which pointer
  // goes out. IUnknown is always answered through IFileDialogEvents, which keeps the identity the
  // same, and a reference is added only on success.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (IsEqualGUID(&iid, &IID_IUnknown) || IsEqualGUID(&iid, &IID_IFileDialogEvents)) {
      *object = static_cast<IFileDialogEvents*>(this);
    } else if (IsEqualGUID(&iid, &IID_IFileDialogControlEvents)) {
      *object = static_cast<IFileDialogControlEvents*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    ++refs;
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT OnFileOk(IFileDialog*) override {
    log += "ok ";
    return file_ok;
  }
  HRESULT OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
  HRESULT OnFolderChange(IFileDialog*) override {
    log += "folder ";
    return S_OK;
  }
  // Logs only whether there is a name, not the name itself. The dialog allocates the string as
  // task memory, so it is freed here.
  HRESULT OnSelectionChange(IFileDialog* dialog) override {
    LPWSTR name = nullptr;
    dialog->GetFileName(&name);
    log += "name=" + std::string(name[0] != 0 ? "set" : "empty") + " ";
    CoTaskMemFree(name);
    return S_OK;
  }
  HRESULT OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override { return S_OK; }
  HRESULT OnTypeChange(IFileDialog* dialog) override {
    // Type indexes count from 1, so "type1" in the log is the first filter.
    UINT index = 0;
    dialog->GetFileTypeIndex(&index);
    log += "type" + std::to_string(index) + " ";
    return S_OK;
  }
  HRESULT OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override {
    log += "overwrite ";
    return S_OK;
  }
  HRESULT OnItemSelected(IFileDialogCustomize*, DWORD id, DWORD item) override {
    log += "item" + std::to_string(id) + ":" + std::to_string(item) + " ";
    return S_OK;
  }
  // Logs the click and disables the button. If a parent is set, it then runs a second dialog to
  // its end inside this callback, while the outer one is still in its own loop. Both loops take
  // their actions from the same queue, so the inner dialog uses up whatever comes next.
  HRESULT OnButtonClicked(IFileDialogCustomize* customize, DWORD id) override {
    log += "click" + std::to_string(id) + " ";
    // Visible without the enabled flag, so the button still shows but further clicks on it bring
    // no event.
    customize->SetControlState(id, CDCS_VISIBLE);
    if (nested_parent != nullptr) {
      IFileDialog* inner = nullptr;
      CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                       reinterpret_cast<void**>(&inner));
      FILEOPENDIALOGOPTIONS options = 0;
      inner->GetOptions(&options);
      // The chosen file does not exist, and an open dialog refuses such a name while this option
      // is set.
      inner->SetOptions(options & ~FOS_FILEMUSTEXIST);
      if (inner->Show(nullptr) == S_OK) {
        IShellItem* item = nullptr;
        inner->GetResult(&item);
        LPWSTR path = nullptr;
        item->GetDisplayName(SIGDN_FILESYSPATH, &path);
        // Copied before the task memory behind the pointer is freed.
        nested_path = path;
        CoTaskMemFree(path);
        item->Release();
      }
      inner->Release();
    }
    return S_OK;
  }
  HRESULT OnCheckButtonToggled(IFileDialogCustomize*, DWORD id, BOOL checked) override {
    log += "check" + std::to_string(id) + "=" + std::to_string(checked) + " ";
    return S_OK;
  }
  HRESULT OnControlActivating(IFileDialogCustomize*, DWORD) override { return S_OK; }
};

// Holds one dialog and tidies up after it. The tests follow one pattern: set up the dialog, queue
// the user's actions, call Show, which works through the queue before it returns, and then look at
// the result and at the record of what was shown.
class FileDialogTest : public ::testing::Test {
 protected:
  // The queue and the records belong to the process and not to a dialog, so what an earlier test
  // left there is cleared first.
  void SetUp() override {
    QdTestResetFileDialogs();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  // The dialog is released while COM is still initialised, and the touched file goes last.
  void TearDown() override {
    if (dialog_ != nullptr) dialog_->Release();
    QdTestResetFileDialogs();
    CoUninitialize();
    if (!touched_.empty()) std::remove(touched_.c_str());
  }
  // Overwrites the pointer without releasing it, so a test that needs a second dialog must release
  // the first one before.
  void Create(const CLSID& clsid) {
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                               reinterpret_cast<void**>(&dialog_)),
              S_OK);
  }
  // Pattern lists with several endings use semicolons. The types are numbered from 1 in this
  // order, so Web is type 2.
  void SetTypes() {
    const COMDLG_FILTERSPEC types[] = {{u"Native (*.qd)", u"*.qd"}, {u"Web (*.htm;*.html)", u"*.htm;*.html"}};
    ASSERT_EQ(dialog_->SetFileTypes(2, types), S_OK);
  }
  // Gives "(none)" when the dialog has no result. Otherwise the path is copied, and then both the
  // task memory and the item are given back.
  std::u16string ResultPath() {
    IShellItem* item = nullptr;
    if (dialog_->GetResult(&item) != S_OK) return u"(none)";
    LPWSTR path = nullptr;
    item->GetDisplayName(SIGDN_FILESYSPATH, &path);
    std::u16string out(path);
    CoTaskMemFree(path);
    item->Release();
    return out;
  }
  // Each test touches a file of its own name (ctest runs tests side by side in one folder).
  void TouchFile(const char* name) {
    // Only one name is remembered for removal, so a test should call this once.
    touched_ = name;
    FILE* file = std::fopen(name, "w");
    std::fputs("x", file);
    std::fclose(file);
  }
  IFileDialog* dialog_ = nullptr;
  std::string touched_;
};

TEST_F(FileDialogTest, CreationAnswersTheDialogClassesOnly) {
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(IID_IShellItem, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  Handler outer;
  // The cast is needed because the handler has two IUnknown bases and would not convert by itself.
  // An outer object asks for aggregation, which the dialog classes refuse.
  EXPECT_EQ(CoCreateInstance(CLSID_FileOpenDialog, static_cast<IFileDialogEvents*>(&outer), CLSCTX_INPROC_SERVER,
                             IID_IUnknown, &object),
            CLASS_E_NOAGGREGATION);
  // The classes exist only inside the process, so asking for a local server finds nothing.
  EXPECT_EQ(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  Create(CLSID_FileSaveDialog);
  IFileDialogCustomize* customize = nullptr;
  ASSERT_EQ(dialog_->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&customize)), S_OK);
  IUnknown* a = nullptr;
  IUnknown* b = nullptr;
  dialog_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
  customize->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
  // COM requires that asking for IUnknown gives the same pointer whichever interface is asked;
  // callers compare objects that way.
  EXPECT_EQ(a, b);  // one identity
  a->Release();
  b->Release();
  customize->Release();
  FILEOPENDIALOGOPTIONS options = 0;
  dialog_->GetOptions(&options);
  EXPECT_TRUE(options & FOS_OVERWRITEPROMPT);
}

TEST_F(FileDialogTest, ChoiceEndsTheLoopWithThePathTypeAndDefaultExtension) {
  Create(CLSID_FileSaveDialog);
  SetTypes();
  dialog_->SetFileTypeIndex(2);
  dialog_->SetDefaultExtension(u"html");
  dialog_->SetFileName(u"start.htm");
  IShellItem* folder = nullptr;
  ASSERT_EQ(SHCreateItemFromParsingName(u".", nullptr, IID_IShellItem, reinterpret_cast<void**>(&folder)), S_OK);
  // The dialog keeps what it needs of the folder, so the test gives up its reference right after.
  dialog_->SetFolder(folder);
  folder->Release();
  EXPECT_EQ(SHCreateItemFromParsingName(u"no/such/folder", nullptr, IID_IShellItem, reinterpret_cast<void**>(&folder)),
            HRESULT_FILE_NOT_FOUND);
  EXPECT_EQ(dialog_->GetResult(&folder), E_UNEXPECTED);  // nothing chosen yet
  // Show does not return until the dialog ends, so everything the user is to do has to be queued
  // before it.
  QdTestFileDialogSelectType(1);
  QdTestFileDialogChoose(u"report");
  EXPECT_EQ(dialog_->Show(nullptr), S_OK);
  // The name has no ending and gets the default one, and the folder goes in front: "." and
  // "report" become "./report.html". The chosen type is the *.qd one, so the ending follows the
  // default extension and not the type.
  EXPECT_EQ(ResultPath(), u"./report.html");
  UINT index = 0;
  dialog_->GetFileTypeIndex(&index);
  EXPECT_EQ(index, 1u);

  ASSERT_EQ(QdTestFileDialogCount(), 1u);
  QD_FILE_DIALOG_STATE shown{};
  ASSERT_TRUE(QdTestGetFileDialog(0, &shown));
  EXPECT_EQ(shown.kind, QD_FILE_DIALOG_SAVE);
  EXPECT_EQ(shown.type_count, 2u);
  // The record keeps both ends of the run: type 2 was set when the dialog opened, type 1 when it
  // closed.
  EXPECT_EQ(shown.type_index, 2u);
  EXPECT_EQ(shown.final_type_index, 1u);
  EXPECT_FALSE(shown.open);
  EXPECT_EQ(shown.result, S_OK);
  // The first number is the dialog, counted from 0 in order of opening; the second is the type,
  // counted from 1.
  EXPECT_EQ(Text(QdTestFileDialogShownTypeName(0, 2)), u"Web (*.htm;*.html)");
  EXPECT_EQ(Text(QdTestFileDialogShownTypePattern(0, 1)), u"*.qd");
  EXPECT_EQ(Text(QdTestFileDialogDefaultExtension(0)), u"html");
  EXPECT_EQ(Text(QdTestFileDialogInitialName(0)), u"start.htm");
  EXPECT_EQ(Text(QdTestFileDialogFolder(0)), u".");
  EXPECT_EQ(Text(QdTestFileDialogChosenPath(0)), u"./report.html");
}

TEST_F(FileDialogTest, EndingsOtherThanAChoice) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*queue)();
    HRESULT expected;
  };
  const Case cases[] = {
      {"cancel", [] { QdTestFileDialogCancel(); }, HRESULT_CANCELLED},
      {"nothing queued", [] {}, HRESULT_CANCELLED},
      {"failure", [] { QdTestFileDialogFail(E_OUTOFMEMORY); }, E_OUTOFMEMORY},
      // An open dialog refuses a file that is not there and waits for the next action.
      {"missing file", [] { QdTestFileDialogChoose(u"not_there.qd"); }, HRESULT_CANCELLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Create(CLSID_FileOpenDialog);
    c.queue();
    EXPECT_EQ(dialog_->Show(nullptr), c.expected);
    IShellItem* item = nullptr;
    // None of these endings leaves a result, so asking for one is an error and not an empty item.
    EXPECT_EQ(dialog_->GetResult(&item), E_UNEXPECTED);
    dialog_->Release();
    // Keeps TearDown from releasing the last dialog of the loop a second time.
    dialog_ = nullptr;
  }
}

TEST_F(FileDialogTest, EventsFollowTheUsersActions) {
  Create(CLSID_FileSaveDialog);
  SetTypes();
  Handler handler;
  DWORD cookie = 0;
  ASSERT_EQ(dialog_->Advise(&handler, &cookie), S_OK);
  IFileDialogCustomize* customize = nullptr;
  dialog_->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&customize));
  EXPECT_EQ(customize->AddCheckButton(7, u"Only this", TRUE), S_OK);
  // Control ids are unique within a dialog, and the second use of 7 changes nothing: the label
  // checked at the end is still the first one.
  EXPECT_EQ(customize->AddCheckButton(7, u"Twice", TRUE), E_INVALIDARG);
  EXPECT_EQ(customize->StartVisualGroup(10, u"Group:"), S_OK);
  EXPECT_EQ(customize->AddRadioButtonList(11), S_OK);
  EXPECT_EQ(customize->AddControlItem(11, 1, u"One"), S_OK);
  EXPECT_EQ(customize->AddControlItem(11, 2, u"Two"), S_OK);
  EXPECT_EQ(customize->SetSelectedControlItem(11, 3), E_INVALIDARG);
  EXPECT_EQ(customize->SetSelectedControlItem(11, 1), S_OK);
  // Controls added from here on belong to no group, so button 12 reports group 0 while list 11
  // reports 10.
  EXPECT_EQ(customize->EndVisualGroup(), S_OK);
  EXPECT_EQ(customize->AddPushButton(12, u"Press"), S_OK);
  EXPECT_EQ(customize->MakeProminent(12), S_OK);
  // The state is made of the flags enabled (1) and visible (2), so 3 is the largest value and 4 is
  // refused.
  EXPECT_EQ(customize->SetControlState(12, 4), E_INVALIDARG);

  QdTestFileDialogSelectType(2);
  QdTestFileDialogSelectType(2);  // no change, no event
  QdTestFileDialogTypeName(u"a");
  QdTestFileDialogSelectItem(11, 2);
  QdTestFileDialogSelectItem(11, 9);  // no such item
  QdTestFileDialogToggle(7, FALSE);
  QdTestFileDialogToggle(7, FALSE);
  QdTestFileDialogClick(12);  // the handler disables the button
  QdTestFileDialogClick(12);
  QdTestFileDialogChoose(u"shell_dialog_out.qd");
  EXPECT_EQ(dialog_->Show(nullptr), S_OK);
  // "folder" and "type1" come from the opening itself, before any queued action. Repeating a type
  // or a check state, picking an item that does not exist and clicking the disabled button each
  // leave no word.
  EXPECT_EQ(handler.log, "folder type1 type2 name=set item11:2 check7=0 click12 ok ");

  QD_FILE_DIALOG_CONTROL control{};
  ASSERT_TRUE(QdTestGetFileDialogControl(0, 11, &control));
  EXPECT_EQ(control.kind, QD_CONTROL_RADIO_LIST);
  EXPECT_EQ(control.group, 10u);
  EXPECT_EQ(control.selected_item, 2u);
  EXPECT_EQ(control.item_count, 2u);
  // Counts from 0 and includes the group: check button 7 is 0, group 10 is 1 and list 11 is 2.
  EXPECT_EQ(control.order, 2u);
  EXPECT_EQ(Text(QdTestFileDialogItemLabel(0, 11, 2)), u"Two");
  ASSERT_TRUE(QdTestGetFileDialogControl(0, 12, &control));
  EXPECT_EQ(control.group, 0u);
  EXPECT_TRUE(control.prominent);
  // The enabled flag was taken away by the handler during the click.
  EXPECT_EQ(control.state, CDCS_VISIBLE);
  ASSERT_TRUE(QdTestGetFileDialogControl(0, 7, &control));
  EXPECT_FALSE(control.checked);
  EXPECT_EQ(Text(QdTestFileDialogControlLabel(0, 7)), u"Only this");
  EXPECT_FALSE(QdTestGetFileDialogControl(0, 99, &control));

  ASSERT_EQ(dialog_->Unadvise(cookie), S_OK);
  // A cookie is good for one Unadvise, and using it again is an error.
  EXPECT_EQ(dialog_->Unadvise(cookie), E_INVALIDARG);
  EXPECT_EQ(handler.refs, 1);  // every reference the dialog took is given back
  customize->Release();
}

TEST_F(FileDialogTest, FileOkCanRefuseAndOverwriteIsAsked) {
  TouchFile("shell_dialog_exists.txt");
  Create(CLSID_FileSaveDialog);
  Handler handler;
  handler.file_ok = S_FALSE;
  DWORD cookie = 0;
  dialog_->Advise(&handler, &cookie);
  QdTestFileDialogChoose(u"shell_dialog_exists.txt");
  // The refused choice leaves the dialog open, so it takes this next action and ends as cancelled.
  QdTestFileDialogCancel();
  EXPECT_EQ(dialog_->Show(nullptr), HRESULT_CANCELLED);
  // The question about overwriting comes before OnFileOk. There is no type word because this
  // dialog was given no types.
  EXPECT_EQ(handler.log, "folder overwrite ok ");
  // The handler lives on this stack frame and the dialog is released later, in TearDown, so the
  // connection must end here.
  dialog_->Unadvise(cookie);
}

TEST_F(FileDialogTest, ADialogOpenedFromAButtonTakesTheNextActions) {
  Create(CLSID_FileSaveDialog);
  Handler handler;
  // The handler only tests this for null; it does not call through it.
  handler.nested_parent = dialog_;
  DWORD cookie = 0;
  dialog_->Advise(&handler, &cookie);
  IFileDialogCustomize* customize = nullptr;
  dialog_->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&customize));
  customize->AddPushButton(5, u"Browse...");
  QdTestFileDialogClick(5);
  QdTestFileDialogChoose(u"inner.css");  // the inner dialog's
  QdTestFileDialogChoose(u"outer.qd");
  // The click opens the inner dialog, which takes "inner.css" and closes. Only then does the outer
  // loop go on and take "outer.qd".
  EXPECT_EQ(dialog_->Show(nullptr), S_OK);
  EXPECT_EQ(handler.nested_path, u"inner.css");
  EXPECT_EQ(ResultPath(), u"outer.qd");
  EXPECT_EQ(QdTestFileDialogCount(), 2u);
  QD_FILE_DIALOG_STATE inner{};
  // The outer dialog opened first and has number 0, so the nested one is number 1.
  ASSERT_TRUE(QdTestGetFileDialog(1, &inner));
  EXPECT_EQ(inner.kind, QD_FILE_DIALOG_OPEN);
  dialog_->Unadvise(cookie);
  customize->Release();
}

TEST_F(FileDialogTest, QISearchFindsInterfacesByOffset) {
  Handler handler;
  // Each row pairs an interface with the distance in bytes from the start of the object to that
  // base, and a null id ends the table. The second offset is measured on the live handler, since
  // it depends on the class layout.
  const QITAB table[] = {
      {&IID_IFileDialogEvents, 0},
      {&IID_IFileDialogControlEvents,
       static_cast<int>(reinterpret_cast<char*>(static_cast<IFileDialogControlEvents*>(&handler)) -
                        reinterpret_cast<char*>(&handler))},
      {nullptr, 0},
  };
  void* found = nullptr;
  ASSERT_EQ(QISearch(&handler, table, IID_IFileDialogControlEvents, &found), S_OK);
  EXPECT_EQ(found, static_cast<IFileDialogControlEvents*>(&handler));
  // IUnknown is not in the table and is answered with the first entry, here the IFileDialogEvents
  // base.
  ASSERT_EQ(QISearch(&handler, table, IID_IUnknown, &found), S_OK);
  EXPECT_EQ(found, static_cast<IFileDialogEvents*>(&handler));
  EXPECT_EQ(QISearch(&handler, table, IID_IShellItem, &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  // One to start with and one for each of the two successful searches; the failed search adds none
  // and sets its output to null.
  EXPECT_EQ(handler.refs, 3);
}

TEST_F(FileDialogTest, OldOpenDialogFillsTheRequest) {
  TouchFile("shell_opener_exists.txt");
  WCHAR file[64] = u"start.txt";
  WCHAR title[32] = {};
  OPENFILENAMEW request{};
  request.lStructSize = sizeof(request);
  // Names and patterns alternate, each ended by a null. The last written null and the literal's
  // own one together form the empty string that ends the list.
  request.lpstrFilter = u"Text (*.txt)\0*.txt\0All\0*.*\0";
  request.nFilterIndex = 1;
  request.lpstrFile = file;
  request.nMaxFile = 64;
  request.lpstrFileTitle = title;
  request.nMaxFileTitle = 32;
  request.Flags = OFN_FILEMUSTEXIST;
  QdTestFileDialogSelectType(2);
  QdTestFileDialogChoose(u"missing.txt");  // refused: must exist
  QdTestFileDialogChoose(u"./shell_opener_exists.txt");
  ASSERT_TRUE(GetOpenFileNameW(&request));
  EXPECT_EQ(std::u16string(file), u"./shell_opener_exists.txt");
  EXPECT_EQ(std::u16string(title), u"shell_opener_exists.txt");
  // The file name starts after "./", so its offset is 2. The stem has 19 characters, which puts
  // the dot at 21 and the extension at 22.
  EXPECT_EQ(request.nFileOffset, 2);
  EXPECT_EQ(request.nFileExtension, 22);
  // The type the user picked is written back into the request, which asked for 1.
  EXPECT_EQ(request.nFilterIndex, 2u);
  QD_FILE_DIALOG_STATE shown{};
  ASSERT_TRUE(QdTestGetFileDialog(0, &shown));
  EXPECT_EQ(shown.kind, QD_FILE_DIALOG_OLD_OPEN);
  EXPECT_EQ(shown.type_count, 2u);
  EXPECT_EQ(Text(QdTestFileDialogInitialName(0)), u"start.txt");
  EXPECT_TRUE(shown.options & FOS_FILEMUSTEXIST);

  QdTestFileDialogCancel();
  EXPECT_FALSE(GetOpenFileNameW(&request));
  // A cancel also returns false, and only the error code of 0 tells it apart from a real failure.
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  WCHAR small[4] = {};
  request.lpstrFile = small;
  request.nMaxFile = 4;
  QdTestFileDialogChoose(u"./shell_opener_exists.txt");
  EXPECT_FALSE(GetOpenFileNameW(&request));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // When the buffer is too small, its first unit receives the size needed: 25 characters of path
  // and the terminator make 26.
  EXPECT_EQ(small[0], 26);
  // No action is queued for this call, so an ordinary run would end as a cancel with code 0. The
  // size error shows that the wrong structure size was reported instead.
  request.lStructSize = 10;
  EXPECT_FALSE(GetSaveFileNameW(&request));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

}  // namespace
}  // namespace qdtest
