/* The USER part of the qdwin test interface: the message pump, time, input injected on the
 * road of real input, and what the headless desktop recorded (message boxes, beeps, the
 * caret, the cursor). Everything acts on the calling thread's queue and windows. */
#ifndef QDWIN_TEST_USER_H
#define QDWIN_TEST_USER_H

#include "qdwin/types.h"

QDWIN_BEGIN_DECLS

/* ---- pumping and time ---- */
/* Dispatches posted messages, then synthesized WM_PAINT and due WM_TIMER, until nothing is
 * left; answers how many messages were dispatched. Stops after 100000 (a window that never
 * validates would otherwise paint forever). */
QDWIN_API UINT QdTestPump(void);
/* Advances the manual clock (QdTestUseManualClock is switched on) by `milliseconds`, stopping
 * at each timer's due time on the way, firing the due timers in order and pumping after each
 * step; answers the number of messages dispatched. */
QDWIN_API UINT QdTestAdvanceTime(DWORD milliseconds);

/* ---- keyboard ----
 * Posts WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is down without Ctrl, and
 * for Alt and F10 themselves) to the focus window, or to the active window when no window
 * has the focus, and updates the key state first. A scan code of 0 takes the US layout's. */
QDWIN_API void QdTestKeyDown(UINT virtual_key, UINT scan_code);
QDWIN_API void QdTestKeyUp(UINT virtual_key, UINT scan_code);
/* Down and up of one key, each translated as TranslateMessage would: the convenient way to
 * type. */
QDWIN_API void QdTestKeyPress(UINT virtual_key);
/* Posts WM_CHAR with this character to the focus window (text that no key makes). */
QDWIN_API void QdTestChar(WCHAR character);
/* Installs the layout (when new) and makes it the active one, without WM_INPUTLANGCHANGE. */
QDWIN_API void QdTestSetKeyboardLayout(HKL layout);
/* While set, LoadKeyboardLayoutW fails as for a layout the system does not have. */
QDWIN_API void QdTestFailKeyboardLayoutLoads(BOOL fail);
/* Back to the one US layout (0x04090409), active, with loads working. */
QDWIN_API void QdTestResetKeyboardLayouts(void);

/* ---- mouse (screen coordinates; button is VK_LBUTTON, VK_RBUTTON or VK_MBUTTON) ----
 * The window under the point (or the capture window) receives WM_SETCURSOR (sent), then the
 * posted client message in client coordinates with the MK_ flags, or the non-client one
 * with the hit code and screen coordinates. A second press within GetDoubleClickTime and
 * SM_CXDOUBLECLK x SM_CYDOUBLECLK on the same window of a CS_DBLCLKS class is a double click.
 * A press on a window of an inactive top-level window sends WM_MOUSEACTIVATE first. */
QDWIN_API void QdTestMouseMove(int x, int y);
QDWIN_API void QdTestMouseButtonDown(UINT button, int x, int y);
QDWIN_API void QdTestMouseButtonUp(UINT button, int x, int y);
/* WM_MOUSEWHEEL (delta in wheel units, WHEEL_DELTA a notch) to the window under the point,
 * or to the focus window when none is there. */
QDWIN_API void QdTestMouseWheel(int delta, int x, int y);
/* Lets go of every key and button and forgets the last click; the cursor goes to (0, 0). */
QDWIN_API void QdTestResetInput(void);

/* ---- message boxes and beeps ---- */
QDWIN_API UINT QdTestMessageBoxCount(void);
/* The last box's text and caption (valid until the next box), style and owner. */
QDWIN_API LPCWSTR QdTestLastMessageBoxText(void);
QDWIN_API LPCWSTR QdTestLastMessageBoxCaption(void);
QDWIN_API UINT QdTestLastMessageBoxStyle(void);
QDWIN_API HWND QdTestLastMessageBoxOwner(void);
/* The answer of the following boxes; 0 answers the box's default button (IDOK for MB_OK). */
QDWIN_API void QdTestSetMessageBoxAnswer(int answer);
/* Forgets the boxes and beeps recorded so far (the answer stays). */
QDWIN_API void QdTestResetMessageBoxes(void);
/* Makes GetSystemMetrics answer the value for the metric (0: the usual answer again). */
QDWIN_API void QdTestSetSystemMetric(int index, int value);
QDWIN_API UINT QdTestBeepCount(void);
QDWIN_API UINT QdTestLastBeep(void);

/* ---- what is shown ---- */
typedef struct QD_CARET_STATE {
  HWND owner;
  int x;
  int y;
  int width;
  int height;
  int hide_count;
  BOOL visible;
} QD_CARET_STATE;
/* The calling thread's caret; FALSE (and a null owner) when there is none. */
QDWIN_API BOOL QdTestGetCaret(QD_CARET_STATE* state);
/* The bitmap the calling thread's caret was made with; null for a solid caret or none. */
QDWIN_API HBITMAP QdTestGetCaretBitmap(void);
/* The IDC_ number behind a system cursor handle, the resource id behind a module's cursor,
 * 0 for any other value. */
QDWIN_API UINT QdTestCursorId(HCURSOR cursor);
/* The module whose cursor resource the handle is; null for a system cursor or any other. */
QDWIN_API HINSTANCE QdTestCursorModule(HCURSOR cursor);
/* Live windows, the desktop not counted. */
QDWIN_API UINT QdTestCountWindows(void);
/* Empties and closes the clipboard and forgets its owner. */
QDWIN_API void QdTestResetClipboard(void);

/* ---- dialogs and messages ---- */
/* Runs when a modal dialog loop (DialogBoxIndirectParamW) has shown its dialog, once per
 * loop, nested loops included; it may drive the dialog and end it. What it leaves open is
 * cancelled. With no script every modal dialog is cancelled at once. Null removes it. */
typedef void (*QD_DIALOG_SCRIPT)(HWND dialog, void* context);
QDWIN_API void QdTestSetDialogScript(QD_DIALOG_SCRIPT script, void* context);
/* Sees every message just before a window procedure receives it (sent or dispatched), any
 * window of the process. Null removes it. */
typedef void (*QD_MESSAGE_SPY)(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, void* context);
QDWIN_API void QdTestSetMessageSpy(QD_MESSAGE_SPY spy, void* context);

/* ---- popup menus ----
 * TrackPopupMenu records the tree it shows, then takes the first queued choice; without one
 * it runs the menu script (if any), then whatever input is queued, then dismisses. */
typedef struct QD_MENU_ITEM_SHOWN {
  UINT depth;       /* 0: an item of the tracked menu; n + 1: of the submenu of the item before */
  UINT id;          /* command id (0 for separators and submenu items) */
  UINT type;        /* MFT_SEPARATOR, MFT_RADIOCHECK */
  UINT state;       /* MFS_GRAYED, MFS_CHECKED */
  BOOL submenu;     /* the items that follow with depth + 1 are its submenu */
  HBITMAP unchecked_bitmap;
  int bitmap_width; /* of the unchecked bitmap, 0 without one */
  int bitmap_height;
  WCHAR text[80];
} QD_MENU_ITEM_SHOWN;
/* The next TrackPopupMenu picks the item with this id (none when it is grayed, missing or
 * under a grayed submenu item: then it is dismissed). */
QDWIN_API void QdTestQueueMenuCommand(UINT id);
/* The next TrackPopupMenu follows item texts separated by '|' ("Paste|Unformatted Text"). */
QDWIN_API void QdTestQueueMenuPath(LPCWSTR path);
/* The next TrackPopupMenu is dismissed. */
QDWIN_API void QdTestQueueMenuDismiss(void);
/* Runs once the menu is shown and no choice was queued; it may post keys and clicks (which
 * the menu's loop then takes) or call EndMenu. Null removes it. */
typedef void (*QD_MENU_SCRIPT)(HMENU menu, void* context);
QDWIN_API void QdTestSetMenuScript(QD_MENU_SCRIPT script, void* context);
/* TrackPopupMenu calls so far, and what the last one showed. */
QDWIN_API UINT QdTestMenuTrackCount(void);
QDWIN_API UINT QdTestShownMenuItemCount(void);
QDWIN_API BOOL QdTestShownMenuItem(UINT index, QD_MENU_ITEM_SHOWN* item);
QDWIN_API UINT QdTestLastMenuFlags(void);
QDWIN_API POINT QdTestLastMenuPoint(void);
QDWIN_API HWND QdTestLastMenuOwner(void);
/* Forgets the queued choices, the script and what was recorded. */
QDWIN_API void QdTestResetMenus(void);
/* Live menu handles (leak checks). */
QDWIN_API UINT QdTestCountMenus(void);

/* ---- the window tree ---- */
/* TRUE when the parent's children are kept consistently for the queries by rectangle (every
 * child filed once under its present place, the z-order keys growing down the list). */
QDWIN_API BOOL QdTestCheckChildIndex(HWND parent);

QDWIN_END_DECLS

#endif
