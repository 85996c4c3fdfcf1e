/* Win32 base types with the sizes of 64-bit Windows, for C and C++.
 *
 * WCHAR is UTF-16 (char16_t), never wchar_t. LONG, DWORD, BOOL and UINT are 32 bits;
 * WPARAM, LPARAM, LRESULT and every handle are 64 bits. Handles are opaque tagged values
 * made by qdwin: they never equal a heap address nor a small number, so any value can be
 * tested with IsWindow and friends. The one exception is a fixed global memory block,
 * which is its own pointer. */
#ifndef QDWIN_TYPES_H
#define QDWIN_TYPES_H

#include <stddef.h>
#include <stdint.h>
#ifdef __cplusplus
#include <cstdint>
#else
#include <uchar.h>
#endif

#ifdef __cplusplus
#define QDWIN_EXTERN_C extern "C"
#define QDWIN_BEGIN_DECLS extern "C" {
#define QDWIN_END_DECLS }
#else
#define QDWIN_EXTERN_C
#define QDWIN_BEGIN_DECLS
#define QDWIN_END_DECLS
#endif

/* Every exported function of qdwin and of the modules has C linkage and default visibility. */
#define QD_EXPORT QDWIN_EXTERN_C __attribute__((visibility("default")))
#define QDWIN_API QD_EXPORT
#define WINAPI
#define CALLBACK
#define APIENTRY

typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char CHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t LONG_PTR;
typedef uint64_t ULONG_PTR;
typedef int64_t INT_PTR;
typedef uint64_t UINT_PTR;
typedef uint64_t DWORD_PTR;
typedef uint64_t SIZE_T;
typedef int64_t SSIZE_T;
typedef float FLOAT;
typedef BYTE BOOLEAN;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef DWORD LCID;
typedef WORD LANGID;
typedef LONG HRESULT;
/* 100-nanosecond intervals since 1601-01-01 UTC. */
typedef struct _FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; } FILETIME;
typedef struct {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek; /* 0 Sunday */
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME;

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef INT* LPINT;
typedef WORD* LPWORD;

typedef void* HANDLE;
#define QDWIN_DECLARE_HANDLE(name) struct name##__; typedef struct name##__* name
QDWIN_DECLARE_HANDLE(HWND);
QDWIN_DECLARE_HANDLE(HINSTANCE);
QDWIN_DECLARE_HANDLE(HDC);
QDWIN_DECLARE_HANDLE(HFONT);
QDWIN_DECLARE_HANDLE(HPEN);
QDWIN_DECLARE_HANDLE(HBRUSH);
QDWIN_DECLARE_HANDLE(HBITMAP);
QDWIN_DECLARE_HANDLE(HRGN);
QDWIN_DECLARE_HANDLE(HPALETTE);
QDWIN_DECLARE_HANDLE(HICON);
QDWIN_DECLARE_HANDLE(HMENU);
QDWIN_DECLARE_HANDLE(HENHMETAFILE);
QDWIN_DECLARE_HANDLE(HKL);
QDWIN_DECLARE_HANDLE(HHOOK);
QDWIN_DECLARE_HANDLE(HMONITOR);
QDWIN_DECLARE_HANDLE(HIMC);
QDWIN_DECLARE_HANDLE(HRSRC);
QDWIN_DECLARE_HANDLE(HTHEME);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HGDIOBJ;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef LRESULT (*HOOKPROC)(int, WPARAM, LPARAM);
/* The generic function pointer of GetProcAddress. Windows declares it returning INT_PTR; here
 * it is void (*)(void), the one function type that casts to any other without a warning. */
typedef void (*FARPROC)(void);

#define TRUE 1
#define FALSE 0

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xFFFF))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xFF))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xFF))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | (((WORD)((BYTE)(b))) << 8)))
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | (((DWORD)((WORD)(b))) << 16)))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
#define GET_X_LPARAM(lp) ((int)(SHORT)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(SHORT)HIWORD(lp))
#define MAKEINTATOM(i) ((LPCWSTR)(ULONG_PTR)((WORD)(i)))
#define MAKEINTRESOURCEW(i) ((LPWSTR)(ULONG_PTR)((WORD)(i)))
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) (LOBYTE(c))
#define GetGValue(c) (LOBYTE(((WORD)(c)) >> 8))
#define GetBValue(c) (LOBYTE((c) >> 16))
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(l) ((WORD)(l) & 0x3FF)
#define SUBLANGID(l) ((WORD)(l) >> 10)

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

/* Natural alignment, as on Windows; inside a record declared packed they pack too. */
typedef struct tagPOINT { LONG x; LONG y; } POINT, *LPPOINT;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE, *LPSIZE;
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT, *LPRECT;
typedef const RECT* LPCRECT;
typedef struct tagPOINTS { SHORT x; SHORT y; } POINTS;

#ifdef __cplusplus
static_assert(sizeof(POINT) == 8 && sizeof(RECT) == 16 && sizeof(SIZE) == 8, "Win32 geometry sizes");
static_assert(sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8 && sizeof(HWND) == 8, "64-bit message parameters");
static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(BOOL) == 4, "32-bit LONG, DWORD, BOOL");
#else
_Static_assert(sizeof(RECT) == 16, "Win32 geometry sizes");
#endif

#endif
