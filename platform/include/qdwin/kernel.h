/* Kernel services: global memory, atoms, profile strings, locale and code pages, the
 * critical section, modules, MulDiv, the tick clock and character classes. */
#ifndef QDWIN_KERNEL_H
#define QDWIN_KERNEL_H

#include "qdwin/types.h"

QDWIN_BEGIN_DECLS

/* ---- errors of the calling thread ---- */
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_HANDLE 6
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_NOT_LOCKED 158
#define ERROR_INVALID_FLAGS 1004
#define ERROR_NO_UNICODE_TRANSLATION 1113
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_DLL_INIT_FAILED 1114
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_CLASS_DOES_NOT_EXIST 1411
#define ERROR_CLASS_HAS_WINDOWS 1412
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
QDWIN_API DWORD GetLastError(void);
QDWIN_API void SetLastError(DWORD error);

/* ---- global memory ----
 * A movable block is reached only between GlobalLock and GlobalUnlock. In debug and
 * sanitizer builds (or after QdTestSetMovingMemory) an unlocked movable block moves to a
 * new address on every first lock, so a pointer kept past GlobalUnlock is caught. A fixed
 * block is its own pointer. */
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_DISCARDED 0x4000
#define GMEM_INVALID_HANDLE 0x8000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
QDWIN_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
QDWIN_API HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
QDWIN_API HGLOBAL GlobalFree(HGLOBAL mem); /* null on success, the handle on failure */
QDWIN_API LPVOID GlobalLock(HGLOBAL mem);
QDWIN_API BOOL GlobalUnlock(HGLOBAL mem); /* TRUE while still locked */
QDWIN_API SIZE_T GlobalSize(HGLOBAL mem);
QDWIN_API UINT GlobalFlags(HGLOBAL mem);
QDWIN_API HGLOBAL GlobalHandle(LPCVOID pointer);

/* ---- atoms (reference counted, case-insensitive names; 0xC000 and above are strings) ---- */
QDWIN_API ATOM GlobalAddAtomW(LPCWSTR name);
QDWIN_API ATOM GlobalFindAtomW(LPCWSTR name);
QDWIN_API ATOM GlobalDeleteAtom(ATOM atom); /* 0 on success */
QDWIN_API UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int capacity);
QDWIN_API ATOM AddAtomW(LPCWSTR name);
QDWIN_API ATOM FindAtomW(LPCWSTR name);
QDWIN_API ATOM DeleteAtom(ATOM atom);
QDWIN_API UINT GetAtomNameW(ATOM atom, LPWSTR buffer, int capacity);

/* ---- profile strings: an in-memory store, first filled from the INI file named by the
 * environment variable QDWIN_PROFILE (sections and keys are case-insensitive) ---- */
QDWIN_API UINT GetProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value);
QDWIN_API DWORD GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value,
                                  LPWSTR buffer, DWORD capacity);
QDWIN_API BOOL WriteProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value);

/* ---- locale and code pages ---- */
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_NOUSEROVERRIDE 0x80000000
#define LOCALE_RETURN_NUMBER 0x20000000
#define LOCALE_ILANGUAGE 0x0001
#define LOCALE_SLANGUAGE 0x0002
#define LOCALE_SENGLANGUAGE 0x1001
#define LOCALE_SABBREVLANGNAME 0x0003
#define LOCALE_ICOUNTRY 0x0005
#define LOCALE_SCOUNTRY 0x0006
#define LOCALE_SENGCOUNTRY 0x1002
#define LOCALE_IDEFAULTLANGUAGE 0x0009
#define LOCALE_IDEFAULTCOUNTRY 0x000A
#define LOCALE_IDEFAULTCODEPAGE 0x000B
#define LOCALE_IDEFAULTANSICODEPAGE 0x1004
#define LOCALE_SLIST 0x000C
#define LOCALE_IMEASURE 0x000D
#define LOCALE_SDECIMAL 0x000E
#define LOCALE_STHOUSAND 0x000F
#define LOCALE_SGROUPING 0x0010
#define LOCALE_IDIGITS 0x0011
#define LOCALE_ILZERO 0x0012
#define LOCALE_SNATIVEDIGITS 0x0013
#define LOCALE_SCURRENCY 0x0014
#define LOCALE_SDATE 0x001D
#define LOCALE_STIME 0x001E
#define LOCALE_SSHORTDATE 0x001F
#define LOCALE_SLONGDATE 0x0020
#define LOCALE_SISO639LANGNAME 0x0059
#define LOCALE_SISO3166CTRYNAME 0x005A
#define LOCALE_SNAME 0x005C
#define LANG_NEUTRAL 0x00
#define LANG_GERMAN 0x07
#define LANG_ENGLISH 0x09
#define SUBLANG_DEFAULT 0x01
#define SORT_DEFAULT 0x0
#define MAKELCID(lang, sort) ((DWORD)((((DWORD)((WORD)(sort))) << 16) | ((DWORD)((WORD)(lang)))))
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080
#define MAX_DEFAULTCHAR 2
#define MAX_LEADBYTES 12
typedef struct _cpinfo {
  UINT MaxCharSize;
  BYTE DefaultChar[MAX_DEFAULTCHAR];
  BYTE LeadByte[MAX_LEADBYTES];
} CPINFO, *LPCPINFO;
typedef BOOL (*LOCALE_ENUMPROCW)(LPWSTR locale_id_text);
#define LCID_INSTALLED 0x1
#define LCID_SUPPORTED 0x2
QDWIN_API LCID GetThreadLocale(void);
QDWIN_API BOOL SetThreadLocale(LCID locale);
QDWIN_API LCID GetUserDefaultLCID(void);
QDWIN_API LCID GetSystemDefaultLCID(void);
QDWIN_API LANGID GetUserDefaultLangID(void);
QDWIN_API LANGID GetUserDefaultUILanguage(void);
QDWIN_API int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR buffer, int capacity);
QDWIN_API BOOL IsValidLocale(LCID locale, DWORD flags);
QDWIN_API BOOL EnumSystemLocalesW(LOCALE_ENUMPROCW callback, DWORD flags);

/* Dates without time zones: FILETIME and SYSTEMTIME are the same UTC moment. */
QDWIN_API BOOL FileTimeToSystemTime(const FILETIME* file_time, SYSTEMTIME* system_time);
QDWIN_API BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, FILETIME* file_time);

/* Date pictures: d dd (day), ddd dddd (weekday names), M MM MMM MMMM (month), y yy yyyy (year),
 * g gg (era), 'quoted text'; every other character stands for itself. A null picture takes
 * the locale's short date, or its long date with DATE_LONGDATE. The answer counts the
 * characters with the terminator (the size needed when capacity is 0), 0 on failure. */
#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002
typedef BOOL(CALLBACK* DATEFMT_ENUMPROCW)(LPWSTR picture);
QDWIN_API int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer,
                             int capacity);
/* Calls back once per picture of the locale's short or long dates, until it answers FALSE. */
QDWIN_API BOOL EnumDateFormatsW(DATEFMT_ENUMPROCW callback, LCID locale, DWORD flags);
QDWIN_API UINT GetACP(void);
QDWIN_API UINT GetOEMCP(void);
QDWIN_API BOOL GetCPInfo(UINT code_page, LPCPINFO info);
QDWIN_API BOOL IsValidCodePage(UINT code_page);
QDWIN_API int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length,
                                  LPWSTR buffer, int capacity);
QDWIN_API int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR text, int length,
                                  LPSTR buffer, int capacity, LPCSTR default_char,
                                  LPBOOL used_default_char);

/* ---- character classes and case mapping (Unicode, from ICU) ---- */
QDWIN_API BOOL IsCharAlphaW(WCHAR ch);
QDWIN_API BOOL IsCharAlphaNumericW(WCHAR ch);
QDWIN_API BOOL IsCharUpperW(WCHAR ch);
QDWIN_API BOOL IsCharLowerW(WCHAR ch);
QDWIN_API DWORD CharUpperBuffW(LPWSTR text, DWORD length);
QDWIN_API DWORD CharLowerBuffW(LPWSTR text, DWORD length);
QDWIN_API LPWSTR CharUpperW(LPWSTR text);
QDWIN_API LPWSTR CharLowerW(LPWSTR text);

/* ---- character types (Unicode, from ICU) ---- */
#define CT_CTYPE1 0x0001
#define CT_CTYPE2 0x0002
#define CT_CTYPE3 0x0004
#define C3_NONSPACING 0x0001
#define C3_DIACRITIC 0x0002
#define C3_VOWELMARK 0x0004
#define C3_SYMBOL 0x0008
#define C3_KATAKANA 0x0010
#define C3_HIRAGANA 0x0020
#define C3_HALFWIDTH 0x0040
#define C3_FULLWIDTH 0x0080
#define C3_IDEOGRAPH 0x0100
#define C3_KASHIDA 0x0200
#define C3_ALPHA 0x8000
/* One type word per UTF-16 code unit (length -1: up to the terminating 0, which is not typed).
 * Only CT_CTYPE3 is answered; other kinds fail with ERROR_INVALID_FLAGS. */
QDWIN_API BOOL GetStringTypeW(DWORD info_type, LPCWSTR text, int length, LPWORD types);
QDWIN_API int lstrlenW(LPCWSTR text);
QDWIN_API int lstrcmpW(LPCWSTR a, LPCWSTR b);
QDWIN_API int lstrcmpiW(LPCWSTR a, LPCWSTR b);
QDWIN_API LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int capacity);

/* ---- critical section (recursive on the owning thread) ---- */
typedef struct _RTL_CRITICAL_SECTION {
  void* DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
} CRITICAL_SECTION, *LPCRITICAL_SECTION;
QDWIN_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
QDWIN_API void EnterCriticalSection(LPCRITICAL_SECTION section);
QDWIN_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
QDWIN_API void LeaveCriticalSection(LPCRITICAL_SECTION section);
QDWIN_API void DeleteCriticalSection(LPCRITICAL_SECTION section);

/* ---- modules ----
 * LoadLibraryW maps "name.dll" to "name.so" (any other name is taken as it is), searched in
 * the calling module's folder, then in the folder of qd34, then of the executable. On the
 * first load it calls the module's exported DllMain(instance, DLL_PROCESS_ATTACH, null);
 * FALSE unloads it again and answers null. FreeLibrary counts references and calls
 * DllMain(DLL_PROCESS_DETACH) at the last one. */
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
#define MAX_PATH 260
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
typedef BOOL (*QD_DLLMAIN)(HINSTANCE instance, DWORD reason, LPVOID reserved);
QDWIN_API HMODULE LoadLibraryW(LPCWSTR file_name);
QDWIN_API HMODULE LoadLibraryExW(LPCWSTR file_name, HANDLE reserved, DWORD flags);
QDWIN_API BOOL FreeLibrary(HMODULE module);
QDWIN_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
QDWIN_API HMODULE GetModuleHandleW(LPCWSTR file_name); /* null: the executable */
QDWIN_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD capacity);
/* The module that holds a code or data address (Windows' GetModuleHandleExW with
 * GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | ..._UNCHANGED_REFCOUNT); null when the address
 * lies in no module loaded through LoadLibraryW. */
QDWIN_API HMODULE QdGetModuleFromAddress(const void* address);

/* ---- files ----
 * File handles over the host file system. WriteFile reports the bytes it wrote; a write
 * that stops short answers TRUE with fewer bytes, as on Windows, so callers compare. */
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define FILE_SHARE_READ 0x1
#define FILE_SHARE_WRITE 0x2
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_NORMAL 0x80
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)-1)
#define ERROR_ACCESS_DENIED 5
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_HANDLE_EOF 38
#define ERROR_FILE_EXISTS 80
#define ERROR_NEGATIVE_SEEK 131
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;
typedef struct _SECURITY_ATTRIBUTES SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
QDWIN_API HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE template_file);
QDWIN_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED overlapped);
QDWIN_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED overlapped);
/* Moves the position; the new low 32 bits (high ones through high), INVALID_SET_FILE_POINTER
 * with the last error set on failure. */
QDWIN_API DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG high, DWORD method);
/* Cuts or extends the file at the current position. */
QDWIN_API BOOL SetEndOfFile(HANDLE file);
QDWIN_API DWORD GetFileSize(HANDLE file, LPDWORD high);
/* Closes a file handle. */
QDWIN_API BOOL CloseHandle(HANDLE object);

/* ---- arithmetic and time ---- */
QDWIN_API int MulDiv(int number, int numerator, int denominator);
/* Milliseconds of the qdwin clock: real time by default, driven by tests through
 * QdTestAdvanceClock once QdTestUseManualClock is on. */
QDWIN_API DWORD GetTickCount(void);
QDWIN_API ULONGLONG GetTickCount64(void);
QDWIN_API void Sleep(DWORD milliseconds);
/* The current time in UTC. */
QDWIN_API void GetSystemTimeAsFileTime(FILETIME* time);
QDWIN_API DWORD GetCurrentThreadId(void);
QDWIN_API DWORD GetCurrentProcessId(void);

QDWIN_END_DECLS

#endif
