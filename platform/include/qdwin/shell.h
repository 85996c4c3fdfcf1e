/* The shell's common item dialogs: shell items of file-system paths, the open and save
 * dialog objects (IFileDialog, customised through IFileDialogCustomize and observed through
 * IFileDialogEvents and IFileDialogControlEvents), created with CoCreateInstance, and the
 * light-weight QueryInterface helper QISearch.
 *
 * The dialogs are headless: Show runs a modal loop that takes its user's actions from the
 * test interface (qdwin/test_shell.h); with nothing queued a dialog is cancelled. */
#ifndef QDWIN_SHELL_H
#define QDWIN_SHELL_H

#include "qdwin/types.h"
#include "qdwin/ole.h"

#ifdef __cplusplus
typedef const GUID& REFGUID;
#endif

typedef DWORD FILEOPENDIALOGOPTIONS;
#define FOS_OVERWRITEPROMPT 0x2u
#define FOS_STRICTFILETYPES 0x4u
#define FOS_NOCHANGEDIR 0x8u
#define FOS_PICKFOLDERS 0x20u
#define FOS_FORCEFILESYSTEM 0x40u
#define FOS_ALLNONSTORAGEITEMS 0x80u
#define FOS_NOVALIDATE 0x100u
#define FOS_ALLOWMULTISELECT 0x200u
#define FOS_PATHMUSTEXIST 0x800u
#define FOS_FILEMUSTEXIST 0x1000u
#define FOS_CREATEPROMPT 0x2000u
#define FOS_NOREADONLYRETURN 0x8000u
#define FOS_NOTESTFILECREATE 0x10000u

typedef DWORD SIGDN;
#define SIGDN_NORMALDISPLAY 0x00000000u
#define SIGDN_FILESYSPATH 0x80058000u

typedef DWORD CDCONTROLSTATEF;
#define CDCS_INACTIVE 0u
#define CDCS_ENABLED 1u
#define CDCS_VISIBLE 2u
#define CDCS_ENABLEDVISIBLE 3u

typedef int FDE_SHAREVIOLATION_RESPONSE;
typedef int FDE_OVERWRITE_RESPONSE;
#define FDESVR_DEFAULT 0
#define FDESVR_ACCEPT 1
#define FDESVR_REFUSE 2
#define FDEOR_DEFAULT 0
#define FDEOR_ACCEPT 1
#define FDEOR_REFUSE 2

typedef int FDAP;
typedef DWORD SFGAOF;
typedef DWORD SICHINTF;

#ifndef E_UNEXPECTED
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#endif
/* HRESULT_FROM_WIN32(ERROR_CANCELLED): the user closed the dialog without a choice. */
#define HRESULT_CANCELLED ((HRESULT)0x800704C7)
#define HRESULT_FILE_NOT_FOUND ((HRESULT)0x80070002)
#define HRESULT_NOT_FOUND ((HRESULT)0x80070490)

typedef struct _COMDLG_FILTERSPEC {
  LPCWSTR pszName;
  LPCWSTR pszSpec;
} COMDLG_FILTERSPEC;

/* One entry of a QISearch table: the interface and its offset in the object; a null iid
 * ends the table. */
typedef struct QITAB {
  const IID* piid;
  int dwOffset;
} QITAB;

#ifdef __cplusplus

struct IShellItem : IUnknown {
  virtual HRESULT BindToHandler(IUnknown* context, REFGUID handler, REFIID iid, void** object) = 0;
  virtual HRESULT GetParent(IShellItem** parent) = 0;
  /* The name as task memory the caller frees with CoTaskMemFree. */
  virtual HRESULT GetDisplayName(SIGDN kind, LPWSTR* name) = 0;
  virtual HRESULT GetAttributes(SFGAOF mask, SFGAOF* attributes) = 0;
  virtual HRESULT Compare(IShellItem* other, SICHINTF hint, int* order) = 0;
};

struct IModalWindow : IUnknown {
  virtual HRESULT Show(HWND owner) = 0;
};

struct IFileDialogEvents;

struct IFileDialog : IModalWindow {
  virtual HRESULT SetFileTypes(UINT count, const COMDLG_FILTERSPEC* types) = 0;
  virtual HRESULT SetFileTypeIndex(UINT index) = 0;
  virtual HRESULT GetFileTypeIndex(UINT* index) = 0;
  virtual HRESULT Advise(IFileDialogEvents* events, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT SetOptions(FILEOPENDIALOGOPTIONS options) = 0;
  virtual HRESULT GetOptions(FILEOPENDIALOGOPTIONS* options) = 0;
  virtual HRESULT SetDefaultFolder(IShellItem* folder) = 0;
  virtual HRESULT SetFolder(IShellItem* folder) = 0;
  virtual HRESULT GetFolder(IShellItem** folder) = 0;
  virtual HRESULT GetCurrentSelection(IShellItem** item) = 0;
  virtual HRESULT SetFileName(LPCWSTR name) = 0;
  /* The name in the edit field as task memory the caller frees. */
  virtual HRESULT GetFileName(LPWSTR* name) = 0;
  virtual HRESULT SetTitle(LPCWSTR title) = 0;
  virtual HRESULT SetOkButtonLabel(LPCWSTR text) = 0;
  virtual HRESULT SetFileNameLabel(LPCWSTR text) = 0;
  virtual HRESULT GetResult(IShellItem** item) = 0;
  virtual HRESULT AddPlace(IShellItem* item, FDAP place) = 0;
  virtual HRESULT SetDefaultExtension(LPCWSTR extension) = 0;
  virtual HRESULT Close(HRESULT result) = 0;
  virtual HRESULT SetClientGuid(REFGUID guid) = 0;
  virtual HRESULT ClearClientData() = 0;
  virtual HRESULT SetFilter(IUnknown* filter) = 0;
};

struct IFileDialogEvents : IUnknown {
  /* S_FALSE keeps the dialog open. */
  virtual HRESULT OnFileOk(IFileDialog* dialog) = 0;
  virtual HRESULT OnFolderChanging(IFileDialog* dialog, IShellItem* folder) = 0;
  virtual HRESULT OnFolderChange(IFileDialog* dialog) = 0;
  virtual HRESULT OnSelectionChange(IFileDialog* dialog) = 0;
  virtual HRESULT OnShareViolation(IFileDialog* dialog, IShellItem* item, FDE_SHAREVIOLATION_RESPONSE* response) = 0;
  virtual HRESULT OnTypeChange(IFileDialog* dialog) = 0;
  virtual HRESULT OnOverwrite(IFileDialog* dialog, IShellItem* item, FDE_OVERWRITE_RESPONSE* response) = 0;
};

struct IFileDialogCustomize : IUnknown {
  virtual HRESULT EnableOpenDropDown(DWORD id) = 0;
  virtual HRESULT AddMenu(DWORD id, LPCWSTR label) = 0;
  virtual HRESULT AddPushButton(DWORD id, LPCWSTR label) = 0;
  virtual HRESULT AddComboBox(DWORD id) = 0;
  virtual HRESULT AddRadioButtonList(DWORD id) = 0;
  virtual HRESULT AddCheckButton(DWORD id, LPCWSTR label, BOOL checked) = 0;
  virtual HRESULT AddEditBox(DWORD id, LPCWSTR text) = 0;
  virtual HRESULT AddSeparator(DWORD id) = 0;
  virtual HRESULT AddText(DWORD id, LPCWSTR text) = 0;
  virtual HRESULT SetControlLabel(DWORD id, LPCWSTR label) = 0;
  virtual HRESULT GetControlState(DWORD id, CDCONTROLSTATEF* state) = 0;
  virtual HRESULT SetControlState(DWORD id, CDCONTROLSTATEF state) = 0;
  virtual HRESULT GetEditBoxText(DWORD id, WCHAR** text) = 0;
  virtual HRESULT SetEditBoxText(DWORD id, LPCWSTR text) = 0;
  virtual HRESULT GetCheckButtonState(DWORD id, BOOL* checked) = 0;
  virtual HRESULT SetCheckButtonState(DWORD id, BOOL checked) = 0;
  virtual HRESULT AddControlItem(DWORD id, DWORD item, LPCWSTR label) = 0;
  virtual HRESULT RemoveControlItem(DWORD id, DWORD item) = 0;
  virtual HRESULT RemoveAllControlItems(DWORD id) = 0;
  virtual HRESULT GetControlItemState(DWORD id, DWORD item, CDCONTROLSTATEF* state) = 0;
  virtual HRESULT SetControlItemState(DWORD id, DWORD item, CDCONTROLSTATEF state) = 0;
  virtual HRESULT GetSelectedControlItem(DWORD id, DWORD* item) = 0;
  virtual HRESULT SetSelectedControlItem(DWORD id, DWORD item) = 0;
  virtual HRESULT StartVisualGroup(DWORD id, LPCWSTR label) = 0;
  virtual HRESULT EndVisualGroup() = 0;
  virtual HRESULT MakeProminent(DWORD id) = 0;
  virtual HRESULT SetControlItemText(DWORD id, DWORD item, LPCWSTR label) = 0;
};

struct IFileDialogControlEvents : IUnknown {
  virtual HRESULT OnItemSelected(IFileDialogCustomize* customize, DWORD id, DWORD item) = 0;
  virtual HRESULT OnButtonClicked(IFileDialogCustomize* customize, DWORD id) = 0;
  virtual HRESULT OnCheckButtonToggled(IFileDialogCustomize* customize, DWORD id, BOOL checked) = 0;
  virtual HRESULT OnControlActivating(IFileDialogCustomize* customize, DWORD id) = 0;
};

#else
typedef struct IShellItem IShellItem;
typedef struct IFileDialog IFileDialog;
#endif /* __cplusplus */

QDWIN_BEGIN_DECLS

QDWIN_DATA const CLSID CLSID_FileOpenDialog;
QDWIN_DATA const CLSID CLSID_FileSaveDialog;
QDWIN_DATA const IID IID_IShellItem;
QDWIN_DATA const IID IID_IModalWindow;
QDWIN_DATA const IID IID_IFileDialog;
QDWIN_DATA const IID IID_IFileDialogCustomize;
QDWIN_DATA const IID IID_IFileDialogEvents;
QDWIN_DATA const IID IID_IFileDialogControlEvents;

/* A shell item for a file-system path that exists (HRESULT_FILE_NOT_FOUND otherwise). */
QDWIN_API HRESULT SHCreateItemFromParsingName(LPCWSTR path, IUnknown* context, REFIID iid, void** item);

/* Finds the interface in the table and answers it with a reference added; IUnknown answers
 * the table's first entry. */
QDWIN_API HRESULT QISearch(void* object, const QITAB* table, REFIID iid, void** answer);

QDWIN_END_DECLS

#endif
