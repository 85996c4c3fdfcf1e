/* BSTR: a length-prefixed UTF-16 string. The 4 bytes before the characters hold the length
 * in bytes; a null character follows them. A null BSTR is the empty string. */
#ifndef QDWIN_OLEAUTO_H
#define QDWIN_OLEAUTO_H

#include "qdwin/types.h"

QDWIN_BEGIN_DECLS

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;

QDWIN_API BSTR SysAllocString(const OLECHAR* text);
QDWIN_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
QDWIN_API BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
QDWIN_API INT SysReAllocString(BSTR* string, const OLECHAR* text);
QDWIN_API INT SysReAllocStringLen(BSTR* string, const OLECHAR* text, UINT length);
QDWIN_API void SysFreeString(BSTR string);
QDWIN_API UINT SysStringLen(BSTR string);
QDWIN_API UINT SysStringByteLen(BSTR string);

/* VARIANT: a tagged value of 24 bytes. VariantClear frees a BSTR and releases an
 * interface it holds, leaving VT_EMPTY. */
typedef unsigned short VARTYPE;
#define VT_EMPTY 0
#define VT_NULL 1
#define VT_I4 3
#define VT_BSTR 8
#define VT_DISPATCH 9
#define VT_BOOL 11
#define VT_UNKNOWN 13
#ifdef __cplusplus
struct IUnknown;
#else
typedef struct IUnknown IUnknown;
#endif
typedef struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    SHORT boolVal;
    double dblVal;
    BSTR bstrVal;
    IUnknown* punkVal;
  };
  void* reserved_record;
} VARIANT;
typedef VARIANT VARIANTARG;

QDWIN_API void VariantInit(VARIANT* value);
QDWIN_API HRESULT VariantClear(VARIANT* value);

/* DATE: days since 1899-12-30, the time of day as the fraction. */
typedef double DATE;
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
/* Reads a date the locale writes (its short and long date pictures, or yyyy-MM-dd). */
QDWIN_API HRESULT VarDateFromStr(LPCOLESTR text, LCID locale, ULONG flags, DATE* date);
QDWIN_API INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* system_time);
QDWIN_API INT SystemTimeToVariantTime(const SYSTEMTIME* system_time, DATE* date);

QDWIN_END_DECLS

#endif
