/* The common file dialogs of the older shape: GetOpenFileNameW and GetSaveFileNameW over an
 * OPENFILENAMEW. They run on the same headless machine as the common item dialogs
 * (qdwin/shell.h), so the same test queue answers them. */
#ifndef QDWIN_COMMDLG_H
#define QDWIN_COMMDLG_H

#include "qdwin/types.h"

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  /* pairs of name and pattern, each zero-terminated, a second zero last */
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  /* 1-based, in and out */
  LPWSTR lpstrFile;    /* in: the initial name; out: the chosen path */
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEW;

#ifdef __cplusplus
static_assert(sizeof(OPENFILENAMEW) == 152 && offsetof(OPENFILENAMEW, nFilterIndex) == 44 &&
                  offsetof(OPENFILENAMEW, Flags) == 96 && offsetof(OPENFILENAMEW, lpstrDefExt) == 104,
              "OPENFILENAMEW layout");
#endif

#define OFN_READONLY 0x1u
#define OFN_OVERWRITEPROMPT 0x2u
#define OFN_HIDEREADONLY 0x4u
#define OFN_NOCHANGEDIR 0x8u
#define OFN_PATHMUSTEXIST 0x800u
#define OFN_FILEMUSTEXIST 0x1000u
#define OFN_EXPLORER 0x80000u

#define CDERR_STRUCTSIZE 0x0001u
#define CDERR_INITIALIZATION 0x0002u
#define FNERR_BUFFERTOOSMALL 0x3003u

QDWIN_BEGIN_DECLS

/* TRUE with the chosen path in lpstrFile; FALSE when cancelled (CommDlgExtendedError 0) or
 * failed (its code). */
QDWIN_API BOOL GetOpenFileNameW(OPENFILENAMEW* request);
QDWIN_API BOOL GetSaveFileNameW(OPENFILENAMEW* request);
/* The calling thread's last common dialog error; 0 after a success or a cancel. */
QDWIN_API DWORD CommDlgExtendedError(void);

QDWIN_END_DECLS

#endif
