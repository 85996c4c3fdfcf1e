/* USER: window classes, windows, messages, timers, focus, input state, invalidation, scroll
 * bars, the caret, the clipboard, system metrics and colours, message boxes, cursors,
 * monitors, hooks and string resources, with Windows names, values and 64-bit layouts.
 *
 * The window manager is in-process and headless: one desktop of 1920x1080 pixels, one
 * monitor, 96 dpi. A window belongs to the thread that created it; its posted messages go to
 * that thread's queue. SendMessageW calls the window procedure directly (also across
 * threads). Records have the natural alignment of 64-bit Windows, with asserts on sizes. */
#ifndef QDWIN_USER_H
#define QDWIN_USER_H

#include "qdwin/types.h"

#ifdef __cplusplus
/* C++ spells the compile-time check static_assert and C11 spells it _Static_assert, so one macro
   name lets the size checks below run under both compilers. A record whose layout drifts then
   stops the build. */
#define QDWIN_USER_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define QDWIN_USER_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* In C++ this opens an extern "C" block that closes at the end of the header. It gives callback
   types such as WNDENUMPROC C linkage along with the functions, and it rules out overloading the
   names declared inside. Includes stay above it so that they keep their own linkage. */
QDWIN_BEGIN_DECLS

/* ---- errors of USER (kernel.h has the general ones) ---- */
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5
#endif
#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400
#endif
#define ERROR_INVALID_MENU_HANDLE 1401
#define ERROR_MENU_ITEM_NOT_FOUND 1456
#define ERROR_INVALID_CURSOR_HANDLE 1402
#define ERROR_TLW_WITH_WSCHILD 1406
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_WINDOW_OF_OTHER_THREAD 1408
#ifndef ERROR_CLASS_ALREADY_EXISTS
#define ERROR_CLASS_ALREADY_EXISTS 1410
#endif
#ifndef ERROR_CLASS_DOES_NOT_EXIST
#define ERROR_CLASS_DOES_NOT_EXIST 1411
#endif
#ifndef ERROR_CLASS_HAS_WINDOWS
#define ERROR_CLASS_HAS_WINDOWS 1412
#endif
#define ERROR_INVALID_INDEX 1413
#define ERROR_INVALID_HOOK_HANDLE 1404
#define ERROR_CONTROL_ID_NOT_FOUND 1421
#define ERROR_INVALID_HOOK_FILTER 1426
#define ERROR_INVALID_FILTER_PROC 1427
#define ERROR_CLIPBOARD_NOT_OPEN 1418
#define ERROR_INVALID_THREAD_ID 1444
#define ERROR_NO_SCROLLBARS 1447
#define ERROR_NOT_ENOUGH_QUOTA 1816

/* ---- window styles ---- */
#define WS_OVERLAPPED 0x00000000
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_MINIMIZE 0x20000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
#define WS_CLIPSIBLINGS 0x04000000
#define WS_CLIPCHILDREN 0x02000000
#define WS_MAXIMIZE 0x01000000
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_DLGFRAME 0x00400000
#define WS_VSCROLL 0x00200000
#define WS_HSCROLL 0x00100000
#define WS_SYSMENU 0x00080000
#define WS_THICKFRAME 0x00040000
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000
#define WS_MINIMIZEBOX 0x00020000
#define WS_MAXIMIZEBOX 0x00010000
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW

#define WS_EX_DLGMODALFRAME 0x00000001
#define WS_EX_NOPARENTNOTIFY 0x00000004
#define WS_EX_TOPMOST 0x00000008
#define WS_EX_ACCEPTFILES 0x00000010
#define WS_EX_TRANSPARENT 0x00000020
#define WS_EX_MDICHILD 0x00000040
#define WS_EX_TOOLWINDOW 0x00000080
#define WS_EX_WINDOWEDGE 0x00000100
#define WS_EX_CLIENTEDGE 0x00000200
#define WS_EX_CONTEXTHELP 0x00000400
#define WS_EX_RIGHT 0x00001000
#define WS_EX_LEFT 0x00000000
#define WS_EX_RTLREADING 0x00002000
#define WS_EX_LTRREADING 0x00000000
#define WS_EX_LEFTSCROLLBAR 0x00004000
#define WS_EX_RIGHTSCROLLBAR 0x00000000
#define WS_EX_CONTROLPARENT 0x00010000
#define WS_EX_STATICEDGE 0x00020000
#define WS_EX_APPWINDOW 0x00040000
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)
#define WS_EX_LAYERED 0x00080000
#define WS_EX_NOINHERITLAYOUT 0x00100000
#define WS_EX_LAYOUTRTL 0x00400000
#define WS_EX_COMPOSITED 0x02000000
#define WS_EX_NOACTIVATE 0x08000000

/* ---- class styles ---- */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000
#define CS_DROPSHADOW 0x00020000

/* ---- special window handles and creation values ---- */
#define HWND_DESKTOP ((HWND)0)
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define HWND_NOTOPMOST ((HWND)(LONG_PTR)-2)
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)
#define HWND_BROADCAST ((HWND)0xFFFF)
#define CW_USEDEFAULT ((int)0x80000000)

/* ---- window data indexes ---- */
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_USERDATA (-21)
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)

/* ---- GetWindow, GetAncestor ---- */
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

/* ---- ShowWindow ---- */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11

/* ---- SetWindowPos ---- */
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_NOCLIENTSIZE 0x0800
#define SWP_NOCLIENTMOVE 0x1000
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER

/* ---- WM_SIZE, WM_ACTIVATE, WM_MOUSEACTIVATE ---- */
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

/* ---- window messages ---- */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_WININICHANGE 0x001A
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_QUEUESYNC 0x0023
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SPOOLERSTATUS 0x002A
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_SETHOTKEY 0x0032
#define WM_GETHOTKEY 0x0033
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_GETOBJECT 0x003D
#define WM_COMPACTING 0x0041
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_COPYDATA 0x004A
#define WM_CANCELJOURNAL 0x004B
#define WM_NOTIFY 0x004E
#define WM_INPUTLANGCHANGEREQUEST 0x0050
#define WM_INPUTLANGCHANGE 0x0051
#define WM_TCARD 0x0052
#define WM_HELP 0x0053
#define WM_USERCHANGED 0x0054
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_SYNCPAINT 0x0088
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_UNICHAR 0x0109
#define WM_KEYLAST 0x0109
#define UNICODE_NOCHAR 0xFFFF
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
#define WM_IME_COMPOSITION 0x010F
#define WM_IME_KEYLAST 0x010F
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_XBUTTONDOWN 0x020B
#define WM_XBUTTONUP 0x020C
#define WM_XBUTTONDBLCLK 0x020D
#define WM_MOUSEHWHEEL 0x020E
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_NEXTMENU 0x0213
#define WM_SIZING 0x0214
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_POWERBROADCAST 0x0218
#define WM_DEVICECHANGE 0x0219
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_DROPFILES 0x0233
#define WM_IME_SETCONTEXT 0x0281
#define WM_IME_NOTIFY 0x0282
#define WM_IME_CONTROL 0x0283
#define WM_IME_COMPOSITIONFULL 0x0284
#define WM_IME_SELECT 0x0285
#define WM_IME_CHAR 0x0286
#define WM_IME_REQUEST 0x0288
#define WM_IME_KEYDOWN 0x0290
#define WM_IME_KEYUP 0x0291
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_NCMOUSEHOVER 0x02A0
#define WM_NCMOUSELEAVE 0x02A2
#define WM_DPICHANGED 0x02E0
#define WM_DPICHANGED_BEFOREPARENT 0x02E2
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#define WM_GETDPISCALEDSIZE 0x02E4
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_DRAWCLIPBOARD 0x0308
#define WM_PAINTCLIPBOARD 0x0309
#define WM_VSCROLLCLIPBOARD 0x030A
#define WM_SIZECLIPBOARD 0x030B
#define WM_ASKCBFORMATNAME 0x030C
#define WM_CHANGECBCHAIN 0x030D
#define WM_HSCROLLCLIPBOARD 0x030E
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
#define WM_HOTKEY 0x0312
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_APPCOMMAND 0x0319
#define WM_THEMECHANGED 0x031A
#define WM_CLIPBOARDUPDATE 0x031D
#define WM_USER 0x0400
#define WM_APP 0x8000

/* ---- message parameters ---- */
#define PRF_CHECKVISIBLE 0x00000001
#define PRF_NONCLIENT 0x00000002
#define PRF_CLIENT 0x00000004
#define PRF_ERASEBKGND 0x00000008
#define PRF_CHILDREN 0x00000010
#define PRF_OWNED 0x00000020
#define NF_QUERY 3
#define NF_REQUERY 4
#define NFR_ANSI 1
#define NFR_UNICODE 2
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define WHEEL_DELTA 120
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))
#define GET_KEYSTATE_WPARAM(wp) (LOWORD(wp))
#define GET_XBUTTON_WPARAM(wp) (HIWORD(wp))
#define XBUTTON1 0x0001
#define XBUTTON2 0x0002

/* WM_NCHITTEST answers */
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTREDUCE HTMINBUTTON
#define HTZOOM HTMAXBUTTON
#define HTCLOSE 20
#define HTHELP 21

/* WM_NCCALCSIZE answers */
#define WVR_ALIGNTOP 0x0010
#define WVR_ALIGNLEFT 0x0020
#define WVR_ALIGNBOTTOM 0x0040
#define WVR_ALIGNRIGHT 0x0080
#define WVR_HREDRAW 0x0100
#define WVR_VREDRAW 0x0200
#define WVR_REDRAW (WVR_HREDRAW | WVR_VREDRAW)
#define WVR_VALIDRECTS 0x0400

/* mouse key flags */
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define MK_XBUTTON1 0x0020
#define MK_XBUTTON2 0x0040

/* ---- records ---- */
typedef struct tagWNDCLASSEXW {
  /* The caller stores sizeof(WNDCLASSEXW), 80, before the call. The size tells the callee which
     version of the record it has been given. */
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  /* Extra bytes kept once per class and shared by its windows. Compare cbWndExtra, whose bytes
     exist separately in every window. */
  int cbClsExtra;
  /* Extra bytes kept for each window, reached through the non-negative indexes of
     GetWindowLongPtrW. An 8-byte value at index i needs i + 8 bytes here, so a value at DWLP_USER
     (16) needs at least 24. */
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  /* Either a brush or a system colour number plus one, cast to HBRUSH: COLOR_WINDOW (5) is passed
     as 6. The added one keeps COLOR_SCROLLBAR (0) apart from null, which means that the window
     erases its own background. */
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  /* Either a string or a class atom in the low 16 bits, made with MAKEINTATOM. Test it with
     IS_INTRESOURCE before reading it as text, since an atom is not an address. */
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *LPWNDCLASSEXW;
/* The sum: two UINTs (8), the procedure (8), two ints (8) and seven 8-byte handles or pointers
   (56) make 80. A handle or LONG type of another width would break it. */
QDWIN_USER_ASSERT(sizeof(WNDCLASSEXW) == 80, "WNDCLASSEXW is 80 bytes");

typedef struct tagWNDCLASSW {
  /* This record has no cbSize, so style sits at offset 0 and not 4. The next field needs 8-byte
     alignment, so lpfnWndProc and what follows it up to lpszClassName have the same offsets as in
     WNDCLASSEXW. The two records are still not interchangeable, because style differs and hIconSm
     is absent here. */
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *LPWNDCLASSW;
QDWIN_USER_ASSERT(sizeof(WNDCLASSW) == 72, "WNDCLASSW is 72 bytes");

/* WM_NCCREATE and WM_CREATE carry a pointer to this record in lParam. It describes the window as
   requested and belongs to the creation call, so a handler copies what it wants to keep. */
typedef struct tagCREATESTRUCTW {
  /* The last argument of CreateWindowExW, handed through untouched. The usual pattern passes an
     object pointer here and stores it under GWLP_USERDATA in WM_NCCREATE. Messages that arrive
     before that find 0 there, so the procedure must cope with a null object. */
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  /* For a WS_CHILD window this is the control id cast to HMENU, not a menu. GetDlgCtrlID and
     GetDlgItem work with that number. */
  HMENU hMenu;
  HWND hwndParent;
  /* Size and position stand in the reverse order of the CreateWindowExW arguments: cy, cx, y, x.
     Fill or read them by name, since a positional initialiser in argument order would swap them. */
  int cy;
  int cx;
  int y;
  int x;
  /* Signed, while the WS_ values are bit masks: with WS_POPUP (0x80000000) set the number is
     negative. Test bits with & and do not compare the value with zero. */
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;
QDWIN_USER_ASSERT(sizeof(CREATESTRUCTW) == 80, "CREATESTRUCTW is 80 bytes");

/* One queued message as GetMessageW and PeekMessageW deliver it. TranslateMessage and
   DispatchMessageW take it as const, so a loop that wants to alter or drop a message does so
   between fetching and dispatching. */
typedef struct tagMSG {
  /* Null for a message posted with PostThreadMessageW. Dispatching such a message reaches no
     window procedure, so the loop that fetched it has to handle it. */
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  /* A millisecond count in 32 bits, which wraps after about 49.7 days. Subtract two times as DWORD
     to get an interval: 5 - 0xFFFFFFFB gives 10 across the wrap. */
  DWORD time;
  /* The cursor position in screen coordinates when the message was posted. It may differ from what
     GetCursorPos answers by the time the message is handled. */
  POINT pt;
  DWORD lPrivate;
} MSG, *LPMSG, *PMSG;
QDWIN_USER_ASSERT(sizeof(MSG) == 48, "MSG is 48 bytes");

/* The common head of the records sent with WM_NOTIFY. A control puts it first in its own larger
   record, so the receiver reads hwndFrom and code through this type and then casts lParam to the
   type that the code implies. */
typedef struct tagNMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  /* Common controls use negative codes stored in this unsigned field, so -12 appears as
     0xFFFFFFF4. Compare as UINT, or a signed comparison in a wider type will miss it. */
  UINT code;
} NMHDR, *LPNMHDR;
QDWIN_USER_ASSERT(sizeof(NMHDR) == 24, "NMHDR is 24 bytes");

/* WM_WINDOWPOSCHANGING passes this record before the change and the handler may edit it;
   WM_WINDOWPOSCHANGED passes it as a report. A field counts when flags does not switch it off:
   with SWP_NOMOVE set, x and y carry no request. */
typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;
QDWIN_USER_ASSERT(sizeof(WINDOWPOS) == 40, "WINDOWPOS is 40 bytes");

typedef struct tagNCCALCSIZE_PARAMS {
  /* With wParam TRUE, WM_NCCALCSIZE enters with the proposed window rectangle in [0], the old
     window rectangle in [1] and the old client rectangle in [2]. The handler leaves the new client
     rectangle in [0]. With wParam FALSE lParam points to a single RECT, so code that touches just
     [0] works in both cases, while [1], [2] and lppos must not be read. */
  RECT rgrc[3];
  PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;
QDWIN_USER_ASSERT(sizeof(NCCALCSIZE_PARAMS) == 56, "NCCALCSIZE_PARAMS is 56 bytes");

/* WM_GETMINMAXINFO passes this record already filled with the defaults. A handler changes the
   members it cares about and leaves the rest. The message can arrive before WM_NCCREATE, so
   per-window data may not be there yet. */
typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *LPMINMAXINFO;
QDWIN_USER_ASSERT(sizeof(MINMAXINFO) == 40, "MINMAXINFO is 40 bytes");

/* WM_STYLECHANGING and WM_STYLECHANGED pass this in lParam, with GWL_STYLE or GWL_EXSTYLE in
   wParam to tell which style it is about. Editing styleNew has an effect in the first message; the
   second reports what was already stored. */
typedef struct tagSTYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

/* BeginPaint fills this record and EndPaint needs the same one back, so it usually lives on the
   stack of the WM_PAINT handler. */
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  /* Nonzero when the background still has to be erased, as when WM_ERASEBKGND answered 0. The
     painter then has to fill the background itself. */
  BOOL fErase;
  /* The bounds of the area to repaint, in client coordinates. Several small invalid areas are
     merged into one rectangle here, so it can include pixels that were still valid. */
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;
/* The fields end at byte 68: hdc 8, fErase 4, rcPaint 16, two BOOLs 8 and 32 reserved bytes. The
   8-byte alignment of hdc rounds that up to 72. */
QDWIN_USER_ASSERT(sizeof(PAINTSTRUCT) == 72, "PAINTSTRUCT is 72 bytes");

typedef struct tagSCROLLINFO {
  UINT cbSize;
  /* SIF_ flags that choose the fields to read or write. Fields left out are ignored by
     SetScrollInfo and left untouched by GetScrollInfo, so initialise the record before a partial
     query. */
  UINT fMask;
  int nMin;
  int nMax;
  /* The page size, which shortens the reachable range: the highest position is nMax - max(nPage -
     1, 0). With a range of 0 to 99 and a page of 10 the last position is 90, where the page shows
     90 to 99. */
  UINT nPage;
  int nPos;
  /* The 32-bit thumb position during a drag. Scroll messages carry 16 bits of it in the high word
     of wParam, so position 70000 arrives there as 4464. Long documents ask GetScrollInfo with
     SIF_TRACKPOS instead. */
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;
QDWIN_USER_ASSERT(sizeof(SCROLLINFO) == 28, "SCROLLINFO is 28 bytes");

typedef struct tagTRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;
QDWIN_USER_ASSERT(sizeof(TRACKMOUSEEVENT) == 24, "TRACKMOUSEEVENT is 24 bytes");

typedef struct tagMONITORINFO {
  /* The caller sets the size before GetMonitorInfoW: 40 for this record or 104 for MONITORINFOEXW.
     The value tells the callee whether it may write a device name after dwFlags. */
  DWORD cbSize;
  RECT rcMonitor;
  /* The monitor less the task bar and similar docked bars. Place popups and maximised windows by
     this rectangle and full-screen ones by rcMonitor. */
  RECT rcWork;
  DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;
QDWIN_USER_ASSERT(sizeof(MONITORINFO) == 40, "MONITORINFO is 40 bytes");
#define CCHDEVICENAME 32
/* Repeats the fields of MONITORINFO in the same order and adds 32 WCHARs, hence 40 + 64 = 104
   bytes. GetMonitorInfoW takes an LPMONITORINFO, so in C and C++ alike a pointer to this record
   has to be cast. */
typedef struct tagMONITORINFOEXW {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
  WCHAR szDevice[CCHDEVICENAME];
} MONITORINFOEXW, *LPMONITORINFOEXW;
QDWIN_USER_ASSERT(sizeof(MONITORINFOEXW) == 104, "MONITORINFOEXW is 104 bytes");

/* A CBT hook gets this in lParam with HCBT_CREATEWND, before the window receives its first
   message. The hook may change the position and size in lpcs as well as hwndInsertAfter, and a
   nonzero answer prevents the creation. */
typedef struct tagCBT_CREATEWNDW {
  CREATESTRUCTW* lpcs;
  HWND hwndInsertAfter;
} CBT_CREATEWNDW, *LPCBT_CREATEWNDW;
typedef struct tagCBTACTIVATESTRUCT {
  BOOL fMouse;
  HWND hWndActive;
} CBTACTIVATESTRUCT, *LPCBTACTIVATESTRUCT;

/* The callback answers TRUE to go on and FALSE to stop the enumeration. State travels through
   lparam, normally as a pointer to a local of the caller, which stays alive because the
   enumeration ends before the call returns. */
typedef BOOL (CALLBACK* WNDENUMPROC)(HWND hwnd, LPARAM lparam);

/* ---- window classes ---- */
QDWIN_API ATOM RegisterClassExW(const WNDCLASSEXW* window_class);
/* Answers the class atom, or 0 on failure. Registering a name twice for one module fails with
   ERROR_CLASS_ALREADY_EXISTS, so code that may run more than once treats that error as success or
   checks with GetClassInfoW first. */
QDWIN_API ATOM RegisterClassW(const WNDCLASSW* window_class);
/* Fails with ERROR_CLASS_HAS_WINDOWS while a window of the class exists. A module destroys its
   windows and unregisters its classes before its code goes away, or lpfnWndProc would point to
   nothing. */
QDWIN_API BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance);
QDWIN_API BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR class_name, LPWNDCLASSEXW window_class);
QDWIN_API BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR class_name, LPWNDCLASSW window_class);
/* The capacity counts WCHARs, terminator included, and not bytes. A longer name is cut to fit, and
   the answer is the number of characters copied without the terminator. */
QDWIN_API int GetClassNameW(HWND hwnd, LPWSTR buffer, int capacity);
QDWIN_API ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);

/* ---- windows ---- */
QDWIN_API HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style,
                               int x, int y, int width, int height, HWND parent, HMENU menu,
                               HINSTANCE instance, LPVOID create_params);
/* Expands to CreateWindowExW with an extended style of 0. Being a macro it has no address and
   cannot be qualified with ::, but its arguments are evaluated once each. */
#define CreateWindowW(c, n, s, x, y, w, h, p, m, i, l) CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, l)
/* Must be called on the thread that created the window. WM_DESTROY reaches the window before its
   children, and WM_NCDESTROY comes last to each window, so that is the place to free per-window
   data. Handles of children are dead after the call too. */
QDWIN_API BOOL DestroyWindow(HWND hwnd);
QDWIN_API BOOL IsWindow(HWND hwnd);
/* True for descendants at any depth, and false when both handles are the same window. Focus tests
   therefore usually read "focus == hwnd || IsChild(hwnd, focus)". */
QDWIN_API BOOL IsChild(HWND parent, HWND hwnd);
/* The next (or previous) visible, enabled WS_TABSTOP control of a dialog after the control,
 * wrapping, the controls of DS_CONTROL pages (WS_EX_CONTROLPARENT) included; the first (last)
 * one for a null control. */
QDWIN_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
/* Tab, Shift+Tab, the arrows inside a group, Enter (the default button), Escape and mnemonics
 * (Alt+letter, or a letter the focused control does not want) for a dialog; every other
 * message for the dialog or its children is translated and dispatched. FALSE for a message
 * of another window. */
QDWIN_API BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
/* Answers the parent of a child window but the owner of an owned popup, and null for an unowned
   top-level window. GetAncestor with GA_PARENT follows the true parent chain and leaves owners
   out. */
QDWIN_API HWND GetParent(HWND hwnd);
/* Answers the previous parent, or null on failure. It does not switch WS_CHILD and WS_POPUP, so a
   window that changes between child and top level needs its style set separately. */
QDWIN_API HWND SetParent(HWND hwnd, HWND new_parent);
/* GW_CHILD gives the topmost child and GW_HWNDNEXT goes down the z-order. A walk that destroys or
   reorders windows must fetch the next handle first, or it can lose its place or loop;
   EnumChildWindows suits that case better. */
QDWIN_API HWND GetWindow(HWND hwnd, UINT relation);
QDWIN_API HWND GetTopWindow(HWND hwnd);
QDWIN_API HWND GetAncestor(HWND hwnd, UINT flags);
QDWIN_API HWND GetDesktopWindow(void);
QDWIN_API int GetDlgCtrlID(HWND hwnd);
/* Looks among the direct children, so a control inside a nested page is found through the page and
   not through the outer dialog. */
QDWIN_API HWND GetDlgItem(HWND dialog, int id);
QDWIN_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lparam);
QDWIN_API BOOL EnumWindows(WNDENUMPROC callback, LPARAM lparam);
/* Searches the direct children of the parent, starting after child_after, or at the first for
   null. A null class or window name matches whatever is there. Feeding each answer back as
   child_after walks through the matches. */
QDWIN_API HWND FindWindowExW(HWND parent, HWND child_after, LPCWSTR class_name, LPCWSTR window_name);
QDWIN_API HWND FindWindowW(LPCWSTR class_name, LPCWSTR window_name);
/* Needs WS_VISIBLE on the window and on its ancestors. A window wholly covered by others still
   counts as visible, while a shown child of a hidden parent does not. */
QDWIN_API BOOL IsWindowVisible(HWND hwnd);
/* The answer tells whether the window was visible before, not whether the call worked: showing a
   hidden window answers FALSE. */
QDWIN_API BOOL ShowWindow(HWND hwnd, int command);
QDWIN_API BOOL IsWindowEnabled(HWND hwnd);
/* Answers nonzero when the window was disabled before the call. Code that disables an owner for a
   modal window can keep this answer and enable the owner again just when it was enabled at the
   start. Enable the owner before destroying the modal window, or activation may go elsewhere. */
QDWIN_API BOOL EnableWindow(HWND hwnd, BOOL enable);
QDWIN_API BOOL IsIconic(HWND hwnd);
QDWIN_API BOOL IsZoomed(HWND hwnd);
QDWIN_API BOOL IsWindowUnicode(HWND hwnd);
QDWIN_API DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id);
QDWIN_API BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
/* The capacity includes the terminator, so a buffer for the whole text takes GetWindowTextLengthW
   plus one. That length may exceed the real one, so use the count answered here. */
QDWIN_API int GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity);
QDWIN_API int GetWindowTextLengthW(HWND hwnd);
QDWIN_API LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
/* Answers the previous value, and 0 on failure. Since 0 can also be a true previous value, clear
   the last error before the call and inspect it after. Replacing GWLP_WNDPROC yields the old
   procedure, which the new one must reach through CallWindowProcW. */
QDWIN_API LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
QDWIN_API LONG GetWindowLongW(HWND hwnd, int index);
/* Stores 32 bits. Styles and ids fit, but a pointer or procedure would lose its upper half, so
   those go through SetWindowLongPtrW. */
QDWIN_API LONG SetWindowLongW(HWND hwnd, int index, LONG value);

/* ---- geometry ---- */
QDWIN_API BOOL GetWindowRect(HWND hwnd, LPRECT rect);
/* Left and top are 0, so right and bottom are the width and height. To place the result on screen,
   map its corners with ClientToScreen or MapWindowPoints. */
QDWIN_API BOOL GetClientRect(HWND hwnd, LPRECT rect);
QDWIN_API BOOL ClientToScreen(HWND hwnd, LPPOINT point);
QDWIN_API BOOL ScreenToClient(HWND hwnd, LPPOINT point);
/* The answer packs the horizontal offset in the low word and the vertical in the high word. */
QDWIN_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
QDWIN_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
/* Child positions are in the parent's client coordinates, top-level ones in screen coordinates.
   The flags name what to leave alone, so omitting one makes its arguments count. After a change of
   frame style pass SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED (0x0027), which keeps
   the place but recomputes the client area. */
QDWIN_API BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);

/* Child windows following their parent's view, one after the other: each move is what
 * SetWindowPos(window, NULL, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
 * SWP_NOCOPYBITS, with SWP_NOREDRAW for a window not visible) does, and a window already at
 * its place (in the parent's client coordinates as they stand when the call begins) gets no
 * message. A window no longer alive, or not at its place and not a child of the parent, is
 * left alone. `moving`, when given, holds the window being moved while its messages go out,
 * else NULL. */
#define QDCM_IN_PLACE 0
#define QDCM_MOVED 1
#define QDCM_LEFT 2
typedef struct QDCHILDMOVE {
  /* May have died by the time its turn comes, since the messages of earlier moves run window
     procedures. Such an entry is passed over and does not end the batch. */
  HWND window;
  /* The new top-left corner in the parent's client coordinates. Size and z-order stay as they are. */
  POINT to;
  UINT result; /* out: a QDCM_ value */
} QDCHILDMOVE;
/* The moves run in array order and send messages, so window procedures can run between two
   entries. The array and the place behind `moving` must stay valid until the call returns. A
   handler can compare its window with *moving to tell a move of this batch from another one. */
QDWIN_API void QdMoveChildWindows(HWND parent, QDCHILDMOVE* moves, UINT count, HWND* moving);
/* Takes a wanted client rectangle and grows it outward to the window rectangle, so left and top
   can become negative. Use right - left and bottom - top as the window size. Scroll bars from
   WS_HSCROLL and WS_VSCROLL are not added; the caller adds SM_CXVSCROLL or SM_CYHSCROLL. */
QDWIN_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style);
QDWIN_API BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
QDWIN_API HWND WindowFromPoint(POINT point);
/* The point is in the parent's client coordinates, unlike the screen point of WindowFromPoint.
   Hidden and disabled children count, the parent itself is the answer where no child lies, and
   null means outside the parent. */
QDWIN_API HWND ChildWindowFromPoint(HWND parent, POINT point);
QDWIN_API HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);

/* ---- rectangles ---- */
QDWIN_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
QDWIN_API BOOL SetRectEmpty(LPRECT rect);
QDWIN_API BOOL CopyRect(LPRECT dest, const RECT* source);
/* Moves both opposite sides, so the width changes by twice dx: left 10 and right 20 with dx 2
   become 8 and 22. Negative amounts shrink and can turn a small rectangle inside out. */
QDWIN_API BOOL InflateRect(LPRECT rect, int dx, int dy);
QDWIN_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
QDWIN_API BOOL IsRectEmpty(const RECT* rect);
/* Compares the four coordinates, so two empty rectangles at different places are not equal. */
QDWIN_API BOOL EqualRect(const RECT* a, const RECT* b);
/* Left and top belong to the rectangle, right and bottom do not: {0, 0, 10, 10} holds (0, 0) and
   (9, 9) but not (10, 9). Adjacent rectangles thus share no point. A rectangle with right below
   left holds nothing. */
QDWIN_API BOOL PtInRect(const RECT* rect, POINT point);
/* Answers FALSE and empties dest when nothing is shared. Rectangles that merely touch share
   nothing: {0, 0, 10, 10} and {10, 0, 20, 10} give an empty result. */
QDWIN_API BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
/* Gives the smallest rectangle around both, which can cover area in neither: {0, 0, 10, 10} and
   {20, 20, 30, 30} give {0, 0, 30, 30}. An empty source is ignored and does not pull the result
   towards its corner. */
QDWIN_API BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b);
/* Cuts b away just where the rest is still a rectangle. From {0, 0, 100, 100}, b {50, 0, 100, 100}
   leaves {0, 0, 50, 100}, while b {50, 50, 150, 150} covers a corner and leaves a unchanged. */
QDWIN_API BOOL SubtractRect(LPRECT dest, const RECT* a, const RECT* b);

/* ---- messages ---- */
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define SMTO_NORMAL 0x0000
/* The call returns after the window procedure has finished, so pointers to locals may be passed.
   The procedure can run on the sender's thread and can re-enter code that is already active, so
   callers bring their state into order before sending and check afterwards that their window still
   exists. */
QDWIN_API LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
QDWIN_API BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
/* TRUE means that the message was queued, not that it was handled. What the parameters point to
   must outlive the call, so heap data passes to the receiver, and the sender frees it when posting
   fails. */
QDWIN_API BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
QDWIN_API BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
/* Makes the loop of the calling thread see WM_QUIT once its posted messages are used up, with the
   exit code in wParam. Usually called from WM_DESTROY of the main window. */
QDWIN_API void PostQuitMessage(int exit_code);
/* Three kinds of answer despite BOOL: 0 for WM_QUIT, -1 for an error such as a bad window handle,
   otherwise nonzero. A loop therefore tests "> 0", since -1 counts as true. first and last both 0
   mean no filter. */
QDWIN_API BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last);
/* Does not wait, and FALSE means that nothing matched. WM_QUIT comes back as an ordinary message
   with TRUE, so a nested loop must look for it and call PostQuitMessage again for the outer loop.
   PM_REMOVE does not clear WM_PAINT, which comes back until the window is validated. */
QDWIN_API BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
/* Posts the WM_CHAR that belongs to a key message and leaves msg as it was. Call it before
   dispatching, and skip it for keys already used as commands, or their characters would still
   arrive. */
QDWIN_API BOOL TranslateMessage(const MSG* msg);
QDWIN_API LRESULT DispatchMessageW(const MSG* msg);
QDWIN_API BOOL InSendMessage(void);
QDWIN_API LONG GetMessageTime(void);
/* Packs screen x and y into 16 bits each. Unpack with GET_X_LPARAM and GET_Y_LPARAM, which keep
   the sign: x = -5 is stored as 0xFFFB, which LOWORD alone would read as 65531. */
QDWIN_API DWORD GetMessagePos(void);
/* Passes a message on to the procedure that a subclass replaced. The pointer comes from
   SetWindowLongPtrW with GWLP_WNDPROC and should be used through this call rather than directly. */
QDWIN_API LRESULT CallWindowProcW(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
/* Takes the messages a procedure does not handle, with their parameters unchanged. For WM_PAINT it
   validates the window and for WM_CLOSE it destroys it, so a procedure that swallows WM_PAINT
   without BeginPaint is asked to paint again and again. */
QDWIN_API LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
/* The same name gives the same number, from 0xC000 upward and thus clear of the WM_USER and WM_APP
   ranges. The number is known at run time, so it is compared with if and cannot be a case label. */
QDWIN_API UINT RegisterWindowMessageW(LPCWSTR name);

/* ---- timers ---- */
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF
/* With a window, an id already in use has its timer replaced. With a null window a new id is made
   and answered, and KillTimer needs that one. A procedure is called by DispatchMessageW in place
   of the window procedure, so timers need a running message loop. */
QDWIN_API UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC procedure);
/* A WM_TIMER already in the queue is not taken back. A handler should check that the timer is
   still wanted. */
QDWIN_API BOOL KillTimer(HWND hwnd, UINT_PTR id);

/* ---- focus, activation, capture ---- */
QDWIN_API HWND SetFocus(HWND hwnd);
QDWIN_API HWND GetFocus(void);
QDWIN_API HWND GetActiveWindow(void);
QDWIN_API HWND SetActiveWindow(HWND hwnd);
QDWIN_API HWND GetForegroundWindow(void);
QDWIN_API BOOL SetForegroundWindow(HWND hwnd);
/* Answers the previous capture window, which is told by WM_CAPTURECHANGED. Capture can also be
   lost without ReleaseCapture, so drag code ends its drag in WM_CAPTURECHANGED and not just on the
   button release. */
QDWIN_API HWND SetCapture(HWND hwnd);
QDWIN_API BOOL ReleaseCapture(void);
QDWIN_API HWND GetCapture(void);

/* ---- keyboard ---- */
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_XBUTTON1 0x05
#define VK_XBUTTON2 0x06
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_KANA 0x15
#define VK_KANJI 0x19
#define VK_ESCAPE 0x1B
#define VK_CONVERT 0x1C
#define VK_NONCONVERT 0x1D
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
/* Digits and letters have no names: their key codes are the ASCII values '0' to '9' (0x30 to 0x39)
   and 'A' to 'Z' (0x41 to 0x5A). Lower-case letters are not key codes; 'a' is 0x61, which is
   VK_NUMPAD1. */
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
/* Key messages carry the side-neutral VK_SHIFT, VK_CONTROL or VK_MENU in wParam. The six codes
   from here on serve GetKeyState and the key state array, where the side matters. */
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2
#define VK_PROCESSKEY 0xE5
#define VK_PACKET 0xE7
/* These flags fit the high word of a key message's lParam, so test HIWORD(lParam). KF_EXTENDED
   there is bit 24 of lParam, and KF_UP is bit 31. */
#define KF_EXTENDED 0x0100
#define KF_ALTDOWN 0x2000
#define KF_REPEAT 0x4000
#define KF_UP 0x8000
#define HKL_PREV 0
#define HKL_NEXT 1
#define KLF_ACTIVATE 0x00000001
#define KLF_SETFORPROCESS 0x00000100
/* The top bit means down, which makes the SHORT negative, and the low bit is the toggle state of
   keys such as Caps Lock. Test "< 0" for down, since a nonzero test also catches the toggle. The
   state matches the messages taken so far, where GetAsyncKeyState looks at the present. */
QDWIN_API SHORT GetKeyState(int virtual_key);
QDWIN_API SHORT GetAsyncKeyState(int virtual_key);
/* Writes 256 bytes, one per key code, with no length argument, so a shorter buffer would be
   overrun. 0x80 marks a key that is down and 0x01 one that is toggled. */
QDWIN_API BOOL GetKeyboardState(LPBYTE state);
QDWIN_API BOOL SetKeyboardState(LPBYTE state);
/* The low word is the language id. For the layout 0x04090409 it is 0x0409, which PRIMARYLANGID
   splits into 0x09 and SUBLANGID into 1. */
QDWIN_API HKL GetKeyboardLayout(DWORD thread_id);
/* A capacity of 0 answers the number of layouts without writing. Call once for the count and again
   with an array of that size. */
QDWIN_API int GetKeyboardLayoutList(int capacity, HKL* list);
QDWIN_API HKL ActivateKeyboardLayout(HKL layout, UINT flags);
/* The layout named by eight hexadecimal digits ("00000407"), installed on first use. */
QDWIN_API HKL LoadKeyboardLayoutW(LPCWSTR name, UINT flags);
/* The characters the key makes under the given 256-byte key state (the US layout); answers
 * their count, 0 for none. */
QDWIN_API int ToUnicode(UINT virtual_key, UINT scan_code, const BYTE* key_state, LPWSTR buffer, int capacity,
                        UINT flags);

/* ---- invalidation and painting ---- */
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800
/* The scroll flags share the SW_ prefix with the ShowWindow commands but are a separate set:
   SW_INVALIDATE equals SW_SHOWMINIMIZED (2) and SW_ERASE equals SW_SHOWNOACTIVATE (4). The
   compiler cannot catch a mix-up. */
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
#define SW_SMOOTHSCROLL 0x0010
/* Adds to the area waiting for paint and returns without painting; WM_PAINT follows when the queue
   has nothing more urgent. A null rectangle means the whole client area. Once asked for, erasing
   stays pending until BeginPaint, even if later calls pass FALSE. */
QDWIN_API BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
QDWIN_API BOOL ValidateRect(HWND hwnd, const RECT* rect);
/* Ask before BeginPaint, which empties the update area. Afterwards rcPaint is the place to look. */
QDWIN_API BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
/* The update area (client coordinates) into the region: NULLREGION, SIMPLEREGION or ERROR. */
QDWIN_API int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
/* Sends WM_PAINT straight to the window procedure when an update area exists and does nothing
   otherwise. Painting then happens inside the caller, so its data must already be consistent. */
QDWIN_API BOOL UpdateWindow(HWND hwnd);
/* The region is not read yet: a call with one redraws the rectangle, or the whole window. */
QDWIN_API BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
/* Empties the update area, which is what stops further WM_PAINT messages, and may send
   WM_ERASEBKGND first. Drawing is clipped to the area that was invalid. Outside WM_PAINT use a
   window DC instead. */
QDWIN_API HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
/* Goes with every BeginPaint, early returns included, and gets the same record. The DC in it must
   not be used after this call. */
QDWIN_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
/* Moves pixels already drawn by dx and dy, positive meaning right and down; dy = -16 uncovers a
   16-pixel strip at the bottom. Without SW_INVALIDATE that strip is just reported through
   update_region and update_rect, and the caller must redraw it. Child windows stay put unless
   SW_SCROLLCHILDREN is given. */
QDWIN_API int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip,
                             HRGN update_region, LPRECT update_rect, UINT flags);
QDWIN_API BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

/* ---- scroll bars ---- */
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
/* SB_THUMBTRACK repeats while the thumb is dragged and SB_THUMBPOSITION comes when it is let go.
   These two carry a position in the high word of wParam; the other codes do not. */
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
/* Counts when setting: a bar that is not needed is shown disabled rather than removed. Removing it
   changes the client width, which can send a layout back and forth. SIF_ALL does not include this
   flag. */
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_DOWN 0x0002
#define ESB_DISABLE_LTUP ESB_DISABLE_LEFT
#define ESB_DISABLE_RTDN ESB_DISABLE_RIGHT
/* Answers the position after clamping, which may differ from nPos: asking for 95 in a range of 0
   to 99 with a page of 10 gives 90. Scroll the content by the answer, or it drifts away from the
   thumb. */
QDWIN_API int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
QDWIN_API BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
/* Answers the previous position, unlike SetScrollInfo, which answers the new one. */
QDWIN_API int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw);
QDWIN_API int GetScrollPos(HWND hwnd, int bar);
QDWIN_API BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw);
QDWIN_API BOOL GetScrollRange(HWND hwnd, int bar, LPINT minimum, LPINT maximum);
QDWIN_API BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
QDWIN_API BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

/* ---- caret ---- */
QDWIN_API BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
QDWIN_API BOOL DestroyCaret(void);
/* Hiding is counted and a new caret starts hidden. Two calls of HideCaret need two of ShowCaret,
   so pair them strictly around drawing outside WM_PAINT. */
QDWIN_API BOOL ShowCaret(HWND hwnd);
QDWIN_API BOOL HideCaret(HWND hwnd);
/* The position is in client coordinates of the caret's window. It does not follow scrolled text by
   itself. */
QDWIN_API BOOL SetCaretPos(int x, int y);
QDWIN_API BOOL GetCaretPos(LPPOINT point);
QDWIN_API UINT GetCaretBlinkTime(void);
QDWIN_API BOOL SetCaretBlinkTime(UINT milliseconds);

/* ---- clipboard (in-process; data are HGLOBALs owned by the clipboard once set) ---- */
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
/* UTF-16 text ended by a null character, with lines separated by CR LF. The memory block can be
   larger than the text, so the terminator gives the length, not the block size. */
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF
/* The same name gives the same number, which is how separate programs or modules agree on a
   private format. 0 means failure. */
QDWIN_API UINT RegisterClipboardFormatW(LPCWSTR name);
QDWIN_API int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int capacity);
/* Fails while another window holds the clipboard, so callers must be ready for FALSE. Each success
   needs a CloseClipboard. To write, the order is open, empty, set the formats, close. */
QDWIN_API BOOL OpenClipboard(HWND owner);
QDWIN_API BOOL CloseClipboard(void);
/* Frees the old data and makes the window that opened the clipboard its owner. It must come before
   SetClipboardData, as the new data belongs to that owner. */
QDWIN_API BOOL EmptyClipboard(void);
/* On success the handle belongs to the clipboard and the caller must neither free nor change it;
   on failure the caller still owns it. Null data promises the format for later, and the owner then
   supplies it on WM_RENDERFORMAT. */
QDWIN_API HANDLE SetClipboardData(UINT format, HANDLE data);
/* The handle remains the clipboard's. Copy the contents before CloseClipboard and do not free it. */
QDWIN_API HANDLE GetClipboardData(UINT format);
QDWIN_API BOOL IsClipboardFormatAvailable(UINT format);
/* Start with 0 and pass each answer back in until 0 comes. The formats appear in the order they
   were set, which is meant to run from richest to plainest. */
QDWIN_API UINT EnumClipboardFormats(UINT format);
QDWIN_API int CountClipboardFormats(void);
QDWIN_API HWND GetClipboardOwner(void);
QDWIN_API HWND GetOpenClipboardWindow(void);
QDWIN_API DWORD GetClipboardSequenceNumber(void);

/* ---- system metrics, colours, parameters ---- */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYKANJIWINDOW 18
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_MENUDROPALIGNMENT 40
#define SM_DBCSENABLED 42
#define SM_CMOUSEBUTTONS 43
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_NETWORK 63
#define SM_CLEANBOOT 67
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_SHOWSOUNDS 70
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_MIDEASTENABLED 74
#define SM_MOUSEWHEELPRESENT 75
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_SAMEDISPLAYFORMAT 81
#define SM_IMMENABLED 82
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84
#define SM_REMOTESESSION 0x1000
/* Added to SM_CXSIZEFRAME to get the full width of a sizing border. */
#define SM_CXPADDEDBORDER 92
/* Answers 0 for an unknown metric, and 0 is also a true value for several of them, so it cannot
   serve as an error test. */
QDWIN_API int GetSystemMetrics(int index);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
/* Several names share one number here, such as COLOR_BTNFACE and COLOR_3DFACE. A switch that lists
   both names as cases does not compile. */
#define COLOR_3DFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
/* The answer has the COLORREF layout with red in the lowest byte: 0x00FF0000 is blue. 0 is black
   and gives no hint of an invalid index. */
QDWIN_API DWORD GetSysColor(int index);
/* Null until GDI brushes take the system colours. */
QDWIN_API HBRUSH GetSysColorBrush(int index);

#define SPI_GETBORDER 0x0005
#define SPI_GETKEYBOARDSPEED 0x000A
#define SPI_GETKEYBOARDDELAY 0x0016
#define SPI_GETWORKAREA 0x0030
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_GETICONTITLELOGFONT 0x001F
#define SPI_GETDRAGFULLWINDOWS 0x0026
#define SPI_GETHIGHCONTRAST 0x0042
#define SPI_GETKEYBOARDCUES 0x100A
#define SPI_GETMENUUNDERLINES SPI_GETKEYBOARDCUES
#define SPI_GETFONTSMOOTHING 0x004A
/* Reports the lines to scroll per wheel notch. 0 means no scrolling, and 0xFFFFFFFF means a whole
   page, so check for it before multiplying. */
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_GETWHEELSCROLLCHARS 0x006C
#define SPI_GETCARETWIDTH 0x2006
#define SPI_GETMOUSEHOVERWIDTH 0x0062
#define SPI_GETMOUSEHOVERHEIGHT 0x0064
#define SPI_GETMOUSEHOVERTIME 0x0066
#define SPI_GETSCREENREADER 0x0046
#define SPI_GETCLIENTAREAANIMATION 0x1042
/* SPI_GETNONCLIENTMETRICS writes the 504-byte NONCLIENTMETRICSW of gdi_text's LOGFONTW
 * (cbSize first; a size of 500, without iPaddedBorderWidth, is accepted as well). */
QDWIN_API BOOL SystemParametersInfoW(UINT action, UINT uparam, PVOID pvparam, UINT winini);
QDWIN_API UINT GetDoubleClickTime(void);

/* ---- message boxes and beeps (headless: recorded; see test_user.h) ---- */
#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
#define MB_CANCELTRYCONTINUE 0x00000006
/* The box type is a number in the low four bits, not a set of flags. Mask before comparing:
   MB_YESNO | MB_ICONWARNING is 0x34, and 0x34 & MB_TYPEMASK is 4. */
#define MB_TYPEMASK 0x0000000F
#define MB_ICONHAND 0x00000010
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020
/* 0x30 contains the bits of MB_ICONHAND (0x10) and MB_ICONQUESTION (0x20), so a plain & with
   either also matches a warning. Compare type & MB_ICONMASK with the whole value. */
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0
#define MB_DEFBUTTON1 0x00000000
/* (type & MB_DEFMASK) >> 8 gives the 0-based default button: MB_DEFBUTTON2 gives 1, which in an
   MB_YESNO box is the No button. */
#define MB_DEFBUTTON2 0x00000100
#define MB_DEFBUTTON3 0x00000200
#define MB_DEFBUTTON4 0x00000300
#define MB_DEFMASK 0x00000F00
#define MB_APPLMODAL 0x00000000
#define MB_SYSTEMMODAL 0x00001000
#define MB_TASKMODAL 0x00002000
#define MB_HELP 0x00004000
#define MB_SETFOREGROUND 0x00010000
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000
#define MB_TOPMOST 0x00040000
#define MB_RIGHT 0x00080000
#define MB_RTLREADING 0x00100000
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11
/* Answers the id of the button chosen, or 0 on failure. Cancelling answers IDCANCEL where the box
   has a Cancel button. In a real box messages are dispatched while it is open, so the caller can
   be re-entered. */
QDWIN_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
QDWIN_API BOOL MessageBeep(UINT type);

/* ---- cursors and icons (system ids: shared tagged handles) ---- */
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZE MAKEINTRESOURCEW(32640)
#define IDC_ICON MAKEINTRESOURCEW(32641)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)
/* The IDC_ and IDI_ numbers overlap: 32512 is both IDC_ARROW and IDI_APPLICATION. LoadCursorW or
   LoadIconW decides what the number means, so the wrong pairing still compiles. */
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_SHIELD MAKEINTRESOURCEW(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK
/* System cursors are loaded with a null instance. They are shared, so they are not to be passed to
   DestroyCursor. */
QDWIN_API HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
QDWIN_API HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
QDWIN_API BOOL DestroyCursor(HCURSOR cursor);
QDWIN_API BOOL DestroyIcon(HICON icon);
/* Answers the previous cursor. The next mouse move sends WM_SETCURSOR, whose default handling sets
   the class cursor again, so a lasting change is made in the WM_SETCURSOR handler, which then
   answers TRUE. */
QDWIN_API HCURSOR SetCursor(HCURSOR cursor);
QDWIN_API HCURSOR GetCursor(void);
/* Works as a counter and answers its new value; the cursor shows while it is 0 or more. Unbalanced
   calls leave the cursor hidden or make a later hide ineffective. */
QDWIN_API int ShowCursor(BOOL show);
QDWIN_API BOOL GetCursorPos(LPPOINT point);
QDWIN_API BOOL SetCursorPos(int x, int y);

/* ---- monitors ---- */
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001
/* With MONITOR_DEFAULTTONULL a window off every monitor gives null, which must be checked before
   GetMonitorInfoW. The other two flags give a monitor instead. */
QDWIN_API HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
QDWIN_API HMONITOR MonitorFromPoint(POINT point, DWORD flags);
QDWIN_API HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
QDWIN_API BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);

/* ---- hooks (in-process; thread 0 hooks every thread) ---- */
#define WH_MSGFILTER (-1)
#define WH_JOURNALRECORD 0
#define WH_JOURNALPLAYBACK 1
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_SYSMSGFILTER 6
#define WH_MOUSE 7
#define WH_DEBUG 9
#define WH_SHELL 10
#define WH_FOREGROUNDIDLE 11
#define WH_CALLWNDPROCRET 12
#define WH_KEYBOARD_LL 13
#define WH_MOUSE_LL 14
#define HC_ACTION 0
#define HC_GETNEXT 1
#define HC_SKIP 2
/* A keyboard or mouse hook gets this code when a message was merely peeked at with PM_NOREMOVE.
   The same message comes again with HC_ACTION, so acting on both handles it twice. */
#define HC_NOREMOVE 3
#define HCBT_MOVESIZE 0
#define HCBT_MINMAX 1
#define HCBT_QS 2
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
#define HCBT_ACTIVATE 5
#define HCBT_CLICKSKIPPED 6
#define HCBT_KEYSKIPPED 7
#define HCBT_SYSCOMMAND 8
#define HCBT_SETFOCUS 9
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_SCROLLBAR 5
#define MSGF_NEXTWINDOW 6
#define MSGF_USER 4096
/* Answers a handle for UnhookWindowsHookEx, or null on failure. The hook installed last is called
   first, and the older ones run just when it calls CallNextHookEx. The procedure's code must stay
   loaded until the hook is removed. */
QDWIN_API HHOOK SetWindowsHookExW(int kind, HOOKPROC procedure, HINSTANCE module, DWORD thread_id);
QDWIN_API BOOL UnhookWindowsHookEx(HHOOK hook);
/* A procedure given a negative code should do nothing but answer with this call. Leaving it out
   hides the event from hooks installed earlier. */
QDWIN_API LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);
/* Runs the WH_MSGFILTER hooks of the thread: TRUE when one of them handled the message. */
QDWIN_API BOOL CallMsgFilterW(LPMSG msg, int code);

/* ---- popup menus ---- */
#define MF_STRING 0x0000
/* MF_ENABLED, MF_UNCHECKED, MF_STRING and MF_BYCOMMAND are 0, so & cannot detect them. They hold
   when the opposite bit, such as MF_GRAYED or MF_BYPOSITION, is clear. */
#define MF_ENABLED 0x0000
#define MF_UNCHECKED 0x0000
#define MF_BYCOMMAND 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MFT_STRING 0x0000
#define MFT_RADIOCHECK 0x0200
#define MFT_SEPARATOR 0x0800
#define MFT_RIGHTORDER 0x2000
#define MFS_ENABLED 0x0000
#define MFS_UNCHECKED 0x0000
/* Equals MF_GRAYED | MF_DISABLED, and MFS_DISABLED is the same value. An item state thus does not
   tell gray from disabled, and "state & MFS_GRAYED" is the test for an item that cannot be picked. */
#define MFS_GRAYED 0x0003
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED 0x0008
#define MFS_HILITE 0x0080
#define MFS_DEFAULT 0x1000
#define MIIM_STATE 0x0001
#define MIIM_ID 0x0002
#define MIIM_SUBMENU 0x0004
#define MIIM_CHECKMARKS 0x0008
/* The older way to ask for type and text together. MIIM_FTYPE, MIIM_STRING and MIIM_BITMAP split
   it into parts and are not combined with it. */
#define MIIM_TYPE 0x0010
#define MIIM_DATA 0x0020
#define MIIM_STRING 0x0040
#define MIIM_BITMAP 0x0080
#define MIIM_FTYPE 0x0100
#define TPM_LEFTBUTTON 0x0000
#define TPM_LEFTALIGN 0x0000
#define TPM_TOPALIGN 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_NONOTIFY 0x0080
/* Makes the BOOL answer of TrackPopupMenu a command id. Items then need ids other than 0, since 0
   stands for a dismissed menu. */
#define TPM_RETURNCMD 0x0100
#define TPM_LAYOUTRTL 0x8000
#define WM_UNINITMENUPOPUP 0x0125
/* Used in both directions: InsertMenuItemW reads the fields that fMask selects and
   GetMenuItemInfoW fills them. Fields outside the mask are ignored or left as they were, so cbSize
   and fMask must be set before either call. */
typedef struct tagMENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  /* When text is fetched this is the caller's buffer. With null here GetMenuItemInfoW reports just
     the length in cch, which allows a first call to size the buffer. */
  LPWSTR dwTypeData;
  /* In a query it holds the buffer size in WCHARs on entry and the text length without the
     terminator on return. After a sizing call add one, and set it again before reusing the record
     for another item. */
  UINT cch;
  HBITMAP hbmpItem;
} MENUITEMINFOW, *LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;
QDWIN_API HMENU CreatePopupMenu(void);
QDWIN_API HMENU CreateMenu(void);
/* Destroys the menu and, as Windows does, every submenu it holds. */
QDWIN_API BOOL DestroyMenu(HMENU menu);
QDWIN_API BOOL IsMenu(HMENU menu);
/* MF_POPUP: `item` is the submenu, which the menu then owns. */
QDWIN_API BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
/* The new item goes before the one named by `item`, which is a position when by_position is TRUE
   and a command id otherwise. Position (UINT)-1 appends. */
QDWIN_API BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOW info);
QDWIN_API BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFOW info);
/* The menu does not take over the bitmaps. The caller keeps them alive as long as the menu uses
   them and deletes them afterwards. */
QDWIN_API BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked);
/* Answers -1 for an invalid menu. A loop that deletes items runs from the last position down,
   since positions close up. */
QDWIN_API int GetMenuItemCount(HMENU menu);
/* -1 for a submenu item or a position out of range. */
QDWIN_API UINT GetMenuItemID(HMENU menu, int position);
/* Null when the item opens no submenu. The submenu still belongs to its parent menu, so the caller
   does not destroy it. */
QDWIN_API HMENU GetSubMenu(HMENU menu, int position);
/* The previous MF_GRAYED / MF_DISABLED state, or -1 (as UINT) when there is no such item. */
QDWIN_API UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
QDWIN_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
/* Checks one item and clears the others from first to last, which makes them a radio group. The
   three numbers are all ids or all positions, depending on flags. */
QDWIN_API BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
/* Shows the popup menu at the screen point and runs its modal loop: arrows move over the
 * items (separators and grayed items skipped), Right and Left open and close submenus,
 * Enter picks, Escape closes one level; a click picks an item or, outside every open menu,
 * dismisses. TPM_RETURNCMD answers the picked id (0 when dismissed); otherwise the pick is
 * posted to the owner as WM_COMMAND (unless TPM_NONOTIFY) and the answer is TRUE. */
QDWIN_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
/* Screen rectangle of an item of a menu open in TrackPopupMenu; FALSE when not shown. */
QDWIN_API BOOL GetMenuItemRect(HWND window, HMENU menu, UINT position, LPRECT rect);
/* Closes the menu the thread is tracking, as a dismissal. */
QDWIN_API BOOL EndMenu(void);

/* ---- string resources ----
 * Null instance: the executable. Capacity 0: *buffer receives a read-only pointer to the
 * string (not terminated where the table has no terminator) and the answer is its length. */
QDWIN_API int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity);

/* Closes the extern "C" block inside the include guard, so a second inclusion skips both its
   opening and its end. */
QDWIN_END_DECLS

#endif
