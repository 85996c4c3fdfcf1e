// RegisterClipboardFormatW and the clipboard calls.
//
// One mutex guards the table; it is never held while a window procedure runs (rendering
// and WM_DESTROYCLIPBOARD are sent after it is released). What stays true: each format
// appears at most once; `open_thread` is 0 exactly when the clipboard is closed.
#include "user/clipboard.h"

#include <mutex>
#include <vector>

#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/test_user.h"
#include "user/message_send.h"

namespace qdwin::user {
namespace {

// One format on the clipboard. SetClipboardData adds it with a handle, or with null as a promise;
// GetClipboardData turns a promise into a handle by asking the owner, and EmptyEntries frees what
// is there. Vector order is the order in which EnumClipboardFormats reports the formats.
struct Entry {
  UINT format;
  HANDLE data;  // null: promised by the owner (delayed rendering)
};

struct Clipboard {
  std::mutex mutex;
  std::vector<Entry> entries;
  DWORD open_thread = 0;
  HWND open_window = nullptr;
  HWND owner = nullptr;
  UINT rendering = 0;  // the format being rendered for a reader, 0 otherwise
  DWORD sequence = 1;
};

// The board is created on first use and never destroyed, so a call made while the process is
// shutting down still finds a usable mutex.
Clipboard& Board() {
  static auto* board = new Clipboard();
  return *board;
}

// What kind of handle a format holds: GDI objects and metafiles are not global memory.
bool HoldsGdiObject(UINT format) {
  return format == CF_BITMAP || format == CF_PALETTE || format == 0x0082 /* CF_DSPBITMAP */ ||
         (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST);
}
bool HoldsEnhMetafile(UINT format) { return format == CF_ENHMETAFILE || format == 0x008E /* CF_DSPENHMETAFILE */; }

Entry* Find(Clipboard& board, UINT format) {
  for (Entry& e : board.entries) {
    if (e.format == format) return &e;
  }
  return nullptr;
}

// Each kind of handle has its own release call, chosen by format alone, so the data must really be
// of the kind its format implies. A promise has nothing to free.
void FreeData(UINT format, HANDLE data) {
  if (!data) return;
  if (HoldsGdiObject(format)) DeleteObject(data);
  else if (HoldsEnhMetafile(format)) DeleteEnhMetaFile(static_cast<HENHMETAFILE>(data));
  else GlobalFree(data);
}

bool OpenedByCaller(const Clipboard& board) { return board.open_thread == GetCurrentThreadId(); }

// The caller holds the mutex. Owner and sequence number are left for the caller to update.
void EmptyEntries(Clipboard& board) {
  for (Entry& e : board.entries) FreeData(e.format, e.data);
  board.entries.clear();
}

}  // namespace

void ClipboardOwnerDestroyed(Window* window) {
  Clipboard& board = Board();
  bool has_promises = false;
  {
    std::lock_guard<std::mutex> lock(board.mutex);
    if (board.owner != window->Handle()) return;
    for (const Entry& e : board.entries) has_promises = has_promises || !e.data;
  }
  // Sent with the mutex released: the window procedure answers by calling OpenClipboard and
  // SetClipboardData, which lock the same non-recursive mutex.
  if (has_promises) SendTo(window, WM_RENDERALLFORMATS, 0, 0);
  std::lock_guard<std::mutex> lock(board.mutex);
  // Promises still unfilled can never be kept once the window is gone. Formats with data stay and
  // outlive their owner.
  std::erase_if(board.entries, [](const Entry& e) { return !e.data; });
  // Checked again because ownership may have changed while the message was being handled.
  if (board.owner == window->Handle()) board.owner = nullptr;
}

}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API UINT RegisterClipboardFormatW(LPCWSTR name) {
  // The IS_INTRESOURCE test comes before name[0] is read, since such a value is a small number and
  // not a pointer to text.
  if (!name || IS_INTRESOURCE(name) || !name[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return GlobalAddAtomW(name);  // string atoms start at 0xC000 and ignore case
}

QDWIN_API int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int capacity) {
  // Only registered formats have names here; a predefined one such as CF_TEXT fails as an invalid
  // parameter.
  if (format < 0xC000 || format > 0xFFFF || !buffer || capacity <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return static_cast<int>(GlobalGetAtomNameW(static_cast<ATOM>(format), buffer, capacity));
}

QDWIN_API BOOL OpenClipboard(HWND owner) {
  if (owner && !LiveWindowOrError(owner)) return FALSE;
  Clipboard& board = Board();
  std::lock_guard<std::mutex> lock(board.mutex);
  // The thread that has the clipboard open may open it again with the same window. Opens are not
  // counted, so one CloseClipboard ends them all.
  if (board.open_thread && !(OpenedByCaller(board) && board.open_window == owner)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  board.open_thread = GetCurrentThreadId();
  board.open_window = owner;
  return TRUE;
}

QDWIN_API BOOL CloseClipboard(void) {
  Clipboard& board = Board();
  std::lock_guard<std::mutex> lock(board.mutex);
  if (!OpenedByCaller(board)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  // Only the open state ends; the entries and their owner remain for the next reader.
  board.open_thread = 0;
  board.open_window = nullptr;
  return TRUE;
}

QDWIN_API BOOL EmptyClipboard(void) {
  Clipboard& board = Board();
  HWND previous;
  {
    std::lock_guard<std::mutex> lock(board.mutex);
    if (!OpenedByCaller(board)) {
      SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
      return FALSE;
    }
    previous = board.owner;
    EmptyEntries(board);
    // The window that opened the clipboard becomes the owner. If it was opened with a null window
    // there is no owner, and SetClipboardData then refuses promises.
    board.owner = board.open_window;
    ++board.sequence;
  }
  // Sent after the lock is released, so the old owner may call clipboard functions from its
  // handler.
  if (Window* old_owner = LiveWindow(previous)) SendTo(old_owner, WM_DESTROYCLIPBOARD, 0, 0);
  return TRUE;
}

QDWIN_API HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& board = Board();
  std::lock_guard<std::mutex> lock(board.mutex);
  // The owner answering WM_RENDERFORMAT sets the data without opening the clipboard.
  bool rendering = board.rendering != 0 && board.rendering == format;
  if (!OpenedByCaller(board) && !rendering) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  // A promise needs an owner who can be asked for the data later.
  if (!format || (!data && !board.owner)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (Entry* existing = Find(board, format)) {
    // Setting the handle that is already stored must not free it. A replaced format keeps its
    // place in the order.
    if (existing->data != data) FreeData(format, existing->data);
    existing->data = data;
  } else {
    board.entries.push_back(Entry{format, data});
  }
  ++board.sequence;
  return data;
}

QDWIN_API HANDLE GetClipboardData(UINT format) {
  Clipboard& board = Board();
  HWND owner;
  {
    std::lock_guard<std::mutex> lock(board.mutex);
    if (!OpenedByCaller(board)) {
      SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
      return nullptr;
    }
    Entry* entry = Find(board, format);
    if (!entry) return nullptr;
    if (entry->data) return entry->data;
    owner = board.owner;
    // Tells SetClipboardData to accept this format from the owner, who answers WM_RENDERFORMAT
    // without opening the clipboard.
    board.rendering = format;
  }
  if (Window* window = LiveWindow(owner)) SendTo(window, WM_RENDERFORMAT, format, 0);
  std::lock_guard<std::mutex> lock(board.mutex);
  board.rendering = 0;
  // Looked up again, since the handler may have added entries and moved the vector's storage. Null
  // comes back if the owner did not render. The handle still belongs to the clipboard, so the
  // reader must not free it.
  Entry* entry = Find(board, format);
  return entry ? entry->data : nullptr;
}

QDWIN_API BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& board = Board();
  std::lock_guard<std::mutex> lock(board.mutex);
  return Find(board, format) != nullptr;
}

QDWIN_API UINT EnumClipboardFormats(UINT format) {
  Clipboard& board = Board();
  std::lock_guard<std::mutex> lock(board.mutex);
  if (!OpenedByCaller(board)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return 0;
  }
  // Clears the last error so that a return of 0 at the end of the list can be told from a failure.
  SetLastError(ERROR_SUCCESS);
  // With formats 13 and 1 set in that order, 0 gives 13, 13 gives 1, and 1 gives 0. A format that
  // is not present also gives 0.
  bool take_next = format == 0;
  for (const Entry& e : board.entries) {
    if (take_next) return e.format;
    if (e.format == format) take_next = true;
  }
  return 0;
}

// Promised formats count too, and the clipboard need not be open.
QDWIN_API int CountClipboardFormats(void) {
  Clipboard& board = Board();
  std::lock_guard<std::mutex> lock(board.mutex);
  return static_cast<int>(board.entries.size());
}

QDWIN_API HWND GetClipboardOwner(void) {
  Clipboard& board = Board();
  std::lock_guard<std::mutex> lock(board.mutex);
  return board.owner;
}

QDWIN_API HWND GetOpenClipboardWindow(void) {
  Clipboard& board = Board();
  std::lock_guard<std::mutex> lock(board.mutex);
  return board.open_window;
}

QDWIN_API DWORD GetClipboardSequenceNumber(void) {
  Clipboard& board = Board();
  std::lock_guard<std::mutex> lock(board.mutex);
  return board.sequence;
}

// Frees the data without sending any message to the owner. The sequence number is kept, so it
// never steps back.
QDWIN_API void QdTestResetClipboard(void) {
  Clipboard& board = Board();
  std::lock_guard<std::mutex> lock(board.mutex);
  EmptyEntries(board);
  board.open_thread = 0;
  board.open_window = nullptr;
  board.owner = nullptr;
  board.rendering = 0;
}
