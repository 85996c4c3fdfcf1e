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

/* DATE: days since 1899-12-30, the time of day as the fraction. */
typedef double DATE;
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
/* Reads a date the locale writes (its short and long date pictures, or yyyy-MM-dd). */
QDWIN_API HRESULT VarDateFromStr(LPCOLESTR text, LCID locale, ULONG flags, DATE* date);
QDWIN_API INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* system_time);
QDWIN_API INT SystemTimeToVariantTime(const SYSTEMTIME* system_time, DATE* date);

QDWIN_END_DECLS

#endif
