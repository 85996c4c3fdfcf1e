/* The kernel part of the qdwin test interface: switches that make memory, the profile, the
 * locale, the code page and the clock deterministic or hostile for a test. Each setting is
 * process-wide and stays until the test changes it back. */
#ifndef QDWIN_TEST_KERNEL_H
#define QDWIN_TEST_KERNEL_H

#include "qdwin/types.h"

QDWIN_BEGIN_DECLS

/* ---- global memory ---- */
/* TRUE: an unlocked movable block moves to a new address on every lock from lock count 0
 * (the default in debug and sanitizer builds). */
QDWIN_API void QdTestSetMovingMemory(BOOL moving);
/* The nth following GlobalAlloc or GlobalReAlloc fails (nth 1 = the next one); persistent
 * makes every later one fail as well. (0, FALSE) stops injecting. */
QDWIN_API void QdTestFailAllocations(UINT nth, BOOL persistent);
/* Live global memory blocks, fixed and movable. */
QDWIN_API UINT QdTestCountGlobalBlocks(void);
/* Walks every block and checks the heap's invariants; FALSE when one is broken. */
QDWIN_API BOOL QdTestCheckGlobalHeap(void);

/* ---- files ---- */
/* The nth following WriteFile (nth 1 = the next one) fails with ERROR_WRITE_FAULT, or with
 * short_write writes only half the bytes (at least one fewer) and answers TRUE. (0, FALSE)
 * stops injecting. */
QDWIN_API void QdTestFailFileWrites(UINT nth, BOOL short_write);
/* Open file handles. */
QDWIN_API UINT QdTestCountOpenFiles(void);

/* ---- profile strings ---- */
/* Empties the store; the next use reads the QDWIN_PROFILE file again (if the variable is set). */
QDWIN_API void QdTestResetProfile(void);
/* Adds the sections and keys of INI text ("[Section]\nkey=value\n...") to the store. */
QDWIN_API void QdTestLoadProfileText(LPCWSTR ini_text);

/* ---- locale and code pages ---- */
/* The user default locale, and so the thread locale of the caller and of every thread that
 * has not called SetThreadLocale; 0 goes back to the locale of the environment. */
QDWIN_API void QdTestSetThreadLocale(LCID locale);
/* While fail is TRUE, GetLocaleInfoW of that LOCALE_* type answers 0. */
QDWIN_API void QdTestFailLocaleQuery(DWORD type, BOOL fail);
/* The ANSI code page (CP_ACP, GetACP); 0 goes back to 1252. */
QDWIN_API void QdTestSetAnsiCodePage(UINT code_page);

/* ---- clock ---- */
/* TRUE: GetTickCount stands still except for QdTestAdvanceClock and Sleep. It goes on from
 * the value it had, and stays monotonic when switched off again. QdTestAdvanceClock on the
 * real clock makes it jump ahead. */
QDWIN_API void QdTestUseManualClock(BOOL manual);
QDWIN_API void QdTestAdvanceClock(DWORD milliseconds);

QDWIN_END_DECLS

#endif
