/* The shell part of the qdwin test interface: what the user does in the common item dialogs
 * (and in GetOpenFileNameW / GetSaveFileNameW, which run on the same machine), and what the
 * dialogs showed.
 *
 * Actions are queued, process-wide, in the order the user takes them. A dialog's modal loop
 * takes actions from the front of the queue until one ends it (a choice, a cancel or a
 * failure); a dialog opened from inside another (a button's handler) takes the next actions
 * in turn, so a test queues the inner dialog's actions where the user would take them. A
 * dialog that finds the queue empty is cancelled. */
#ifndef QDWIN_TEST_SHELL_H
#define QDWIN_TEST_SHELL_H

#include "qdwin/types.h"

QDWIN_BEGIN_DECLS

/* ---- what the user does ---- */
/* Types the name and presses OK. A name without a folder goes into the dialog's folder. An
 * open dialog with FOS_FILEMUSTEXIST refuses a file that does not exist and stays open; a
 * handler's OnFileOk answering S_FALSE keeps it open as well. */
QDWIN_API void QdTestFileDialogChoose(LPCWSTR name);
/* Closes the dialog with Cancel (HRESULT_CANCELLED). */
QDWIN_API void QdTestFileDialogCancel(void);
/* The dialog fails to show: Show answers this HRESULT. */
QDWIN_API void QdTestFileDialogFail(HRESULT result);
/* Picks the 1-based file type (OnTypeChange). */
QDWIN_API void QdTestFileDialogSelectType(UINT index);
/* Types a name into the edit field without pressing OK (OnSelectionChange). */
QDWIN_API void QdTestFileDialogTypeName(LPCWSTR name);
/* Selects the item of a radio button list or combo box (OnItemSelected). */
QDWIN_API void QdTestFileDialogSelectItem(DWORD control, DWORD item);
/* Clicks a push button (OnButtonClicked); ignored when it is hidden or disabled. */
QDWIN_API void QdTestFileDialogClick(DWORD control);
/* Sets a check button (OnCheckButtonToggled when the state changes); ignored when it is
 * hidden or disabled. */
QDWIN_API void QdTestFileDialogToggle(DWORD control, BOOL checked);
/* Calls the procedure at this point of the loop, with the dialog open: it may look at the
 * dialog through the functions below (QdTestFileDialogCount()-1 is the open one). */
typedef void (*QD_FILE_DIALOG_PROBE)(void* context);
QDWIN_API void QdTestFileDialogProbe(QD_FILE_DIALOG_PROBE probe, void* context);
/* Forgets the queued actions and the dialogs shown. Dialogs are recorded from the first call
 * of any function above or this one on. */
QDWIN_API void QdTestResetFileDialogs(void);

/* ---- what was shown (0-based in the order the dialogs were shown; live while open) ---- */
#define QD_FILE_DIALOG_OPEN 0u
#define QD_FILE_DIALOG_SAVE 1u
#define QD_FILE_DIALOG_OLD_OPEN 2u  /* GetOpenFileNameW */
#define QD_FILE_DIALOG_OLD_SAVE 3u  /* GetSaveFileNameW */

typedef struct QD_FILE_DIALOG_STATE {
  UINT kind;       /* QD_FILE_DIALOG_ */
  HWND owner;
  DWORD options;   /* FOS_ when shown */
  UINT type_count;
  UINT type_index; /* the type selected when shown (1-based) */
  UINT final_type_index;
  BOOL advised;    /* an event handler was advised when shown */
  BOOL open;       /* the loop is running */
  HRESULT result;  /* what Show answered */
  UINT control_count;
} QD_FILE_DIALOG_STATE;
QDWIN_API UINT QdTestFileDialogCount(void);
QDWIN_API BOOL QdTestGetFileDialog(UINT dialog, QD_FILE_DIALOG_STATE* state);
/* The texts the dialog was shown with (valid until the next reset): the type's name or
 * pattern (1-based), the default extension, the file name and the folder path. */
QDWIN_API LPCWSTR QdTestFileDialogShownTypeName(UINT dialog, UINT index);
QDWIN_API LPCWSTR QdTestFileDialogShownTypePattern(UINT dialog, UINT index);
QDWIN_API LPCWSTR QdTestFileDialogDefaultExtension(UINT dialog);
QDWIN_API LPCWSTR QdTestFileDialogInitialName(UINT dialog);
QDWIN_API LPCWSTR QdTestFileDialogFolder(UINT dialog);
/* The path chosen (empty when none). */
QDWIN_API LPCWSTR QdTestFileDialogChosenPath(UINT dialog);

#define QD_CONTROL_PUSH_BUTTON 1u
#define QD_CONTROL_CHECK_BUTTON 2u
#define QD_CONTROL_RADIO_LIST 3u
#define QD_CONTROL_COMBO_BOX 4u
#define QD_CONTROL_TEXT 5u
#define QD_CONTROL_EDIT_BOX 6u
#define QD_CONTROL_GROUP 7u
#define QD_CONTROL_SEPARATOR 8u
#define QD_CONTROL_MENU 9u

typedef struct QD_FILE_DIALOG_CONTROL {
  DWORD id;
  UINT kind;          /* QD_CONTROL_ */
  DWORD group;        /* the visual group it was added in, 0 outside */
  DWORD state;        /* CDCS_ */
  BOOL checked;
  DWORD selected_item;
  BOOL prominent;
  UINT item_count;
  UINT order;         /* 0-based position among the dialog's controls */
} QD_FILE_DIALOG_CONTROL;
/* The control by id; FALSE when the dialog has none of that id. */
QDWIN_API BOOL QdTestGetFileDialogControl(UINT dialog, DWORD id, QD_FILE_DIALOG_CONTROL* control);
/* Its label or text, and the label of its item (by item id); null when none. */
QDWIN_API LPCWSTR QdTestFileDialogControlLabel(UINT dialog, DWORD id);
QDWIN_API LPCWSTR QdTestFileDialogItemLabel(UINT dialog, DWORD id, DWORD item);

QDWIN_END_DECLS

#endif
