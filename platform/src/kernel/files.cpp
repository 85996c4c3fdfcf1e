// File handles: CreateFileW, ReadFile, WriteFile, SetFilePointer, SetEndOfFile, GetFileSize
// and CloseHandle over POSIX descriptors.
//
// Each handle owns one descriptor (a FileObject registered as HandleKind::File) and is
// closed exactly once. Write-failure injection is process-wide test state, guarded by its
// own mutex like the handle table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "common/handle_table.h"
#include "kernel/unicode_text.h"
#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace qdwin::kernel {
namespace {

struct FileObject {
  int fd;
};

// The pending write fault: QdTestFailFileWrites sets it and NextWriteFault uses it up, both under
// the mutex. A countdown of 0 means that no fault is pending.
struct WriteInjection {
  std::mutex mutex;
  UINT countdown = 0;
  bool short_write = false;
};

WriteInjection& Injection() {
  static WriteInjection* injection = new WriteInjection();  // never destroyed: used at exit
  return *injection;
}

// What the next write does: 0 as asked, 1 fail, 2 stop short.
int NextWriteFault() {
  WriteInjection& w = Injection();
  std::lock_guard<std::mutex> lock(w.mutex);
  // The countdown drops only while a fault is pending. With 3 set, the first two writes leave 2
  // and 1 and go through, the third reaches 0 and faults, and later writes find 0 and run as
  // asked.
  if (w.countdown == 0 || --w.countdown > 0) return 0;
  return w.short_write ? 2 : 1;
}

FileObject* Find(HANDLE file) {
  return static_cast<FileObject*>(LookupHandle(HandleKind::File, FromHandle(file)));
}

// Pass errno straight from the failed call, before another call can change it. Codes without a
// case of their own come out as ERROR_INVALID_PARAMETER.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_PARAMETER;
  }
}

int OpenFlags(DWORD access, DWORD disposition, bool* ok) {
  *ok = true;
  // O_CLOEXEC keeps the descriptor from passing to a program started with exec.
  int flags = O_CLOEXEC;
  const bool read = (access & GENERIC_READ) != 0;
  const bool write = (access & GENERIC_WRITE) != 0;
  // A request with neither generic right opens the file read-only.
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    // O_EXCL makes open fail with EEXIST when the file is already there, which ErrorFromErrno
    // reports as ERROR_FILE_EXISTS.
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return flags;
    case OPEN_ALWAYS: return flags | O_CREAT;
    case TRUNCATE_EXISTING: return flags | O_TRUNC;
    default: *ok = false; return flags;
  }
}

}  // namespace
}  // namespace qdwin::kernel

using namespace qdwin;
using namespace qdwin::kernel;

QDWIN_API HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD /*share*/, LPSECURITY_ATTRIBUTES /*security*/,
                   DWORD disposition, DWORD /*flags*/, HANDLE /*template_file*/) {
  bool ok = false;
  const int flags = OpenFlags(access, disposition, &ok);
  // Both checks come before open, so a bad disposition cannot create or truncate a file.
  if (name == nullptr || !ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string path = ToUtf8(name);
  const int fd = open(path.c_str(), flags, 0644);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto* object = new FileObject{fd};
  const uint64_t value = AddHandle(HandleKind::File, object);
  // Without a handle nobody could reach the object again, so the descriptor and the record are
  // both released here.
  if (value == 0) {
    close(fd);
    delete object;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return ToHandle<HANDLE>(value);
}

QDWIN_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED /*overlapped*/) {
  if (read != nullptr) *read = 0;
  FileObject* f = Find(file);
  if (f == nullptr || (buffer == nullptr && bytes > 0)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD done = 0;
  // A single read may return less than was asked, so the loop goes on until the request is filled,
  // the file ends or an error occurs. An interrupted call is simply repeated.
  while (done < bytes) {
    const ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(ERROR_READ_FAULT);
      // Bytes read before the error are in the buffer already, so their count is reported along
      // with the failure.
      if (read != nullptr) *read = done;
      return FALSE;
    }
    if (n == 0) break;  // end of file: a short read that succeeds
    done += static_cast<DWORD>(n);
  }
  if (read != nullptr) *read = done;
  return TRUE;
}

QDWIN_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED /*overlapped*/) {
  if (written != nullptr) *written = 0;
  FileObject* f = Find(file);
  if (f == nullptr || (buffer == nullptr && bytes > 0)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD wanted = bytes;
  // The fault is taken after the argument checks, so calls with a bad handle do not use up the
  // countdown, while zero-byte writes do.
  const int fault = NextWriteFault();
  if (fault == 1) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  // The short write stores less than was asked and still returns TRUE, so only the written count
  // reveals it: 10 bytes become 4, and 1 or 2 bytes become 0.
  if (fault == 2) wanted = bytes > 0 ? (bytes - 1) / 2 : 0;
  DWORD done = 0;
  while (done < wanted) {
    const ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, wanted - done);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as a failure too, because repeating a write that makes no progress
    // could loop forever.
    if (n <= 0) {
      SetLastError(ERROR_WRITE_FAULT);
      if (written != nullptr) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

QDWIN_API DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG high, DWORD method) {
  FileObject* f = Find(file);
  if (f == nullptr || method > FILE_END) {
    SetLastError(f == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high word the distance is a signed 32-bit value, as on Windows.
  const int64_t offset = high != nullptr
                             ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                                                    static_cast<uint32_t>(distance))
                             : distance;
  const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  const off_t at = lseek(f->fd, static_cast<off_t>(offset), whence);
  if (at < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // The new position is split in two: at 0x140000000 the high word receives 1 and the return value
  // is 0x40000000.
  if (high != nullptr) *high = static_cast<LONG>(static_cast<uint64_t>(at) >> 32);
  // The low half of a valid position can equal INVALID_SET_FILE_POINTER, so the cleared error code
  // is what tells success from failure. GetFileSize does the same for INVALID_FILE_SIZE.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(at);
}

QDWIN_API BOOL SetEndOfFile(HANDLE file) {
  FileObject* f = Find(file);
  if (f == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A seek of 0 from the current position only reads that position, which becomes the new file
  // size whether the file shrinks or grows.
  const off_t at = lseek(f->fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(f->fd, at) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

QDWIN_API DWORD GetFileSize(HANDLE file, LPDWORD high) {
  FileObject* f = Find(file);
  struct stat info {};
  if (f == nullptr || fstat(f->fd, &info) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<uint64_t>(info.st_size);
  if (high != nullptr) *high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

QDWIN_API BOOL CloseHandle(HANDLE object) {
  FileObject* f = Find(object);
  // The handle leaves the table before the descriptor is closed and the record deleted, so a later
  // lookup cannot find a freed object. A second close of the same handle fails here.
  if (f == nullptr || !RemoveHandle(HandleKind::File, FromHandle(object))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  close(f->fd);
  delete f;
  return TRUE;
}

// Replaces whatever fault was pending. An nth of 1 hits the very next write, and 0 cancels the
// injection.
QDWIN_API void QdTestFailFileWrites(UINT nth, BOOL short_write) {
  WriteInjection& w = Injection();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.countdown = nth;
  w.short_write = short_write != FALSE;
}

QDWIN_API UINT QdTestCountOpenFiles(void) { return CountHandles(HandleKind::File); }

