/*
 * Implements a string that owns one heap buffer and finds its length by scanning for the
 * terminator. The copying setters go through InitFromBuffer, which builds the new buffer before it
 * frees the old one, and Append keeps the same order. The source text may therefore lie inside the
 * string's own buffer.
 */
#include "core/wide_string.h"

#include <algorithm>
#include <new>

#include "core/wide_text.h"

namespace qd {
namespace {

WCHAR* AllocateCopy(const WCHAR* text, int count) {
  // One extra element holds the terminator. The count must not be negative, and text must hold
  // that many characters.
  WCHAR* copy = new (std::nothrow) WCHAR[static_cast<size_t>(count) + 1];
  if (!copy) return nullptr;
  std::copy(text, text + count, copy);
  copy[count] = 0;
  return copy;
}

// Characters before the terminator, looking at no more than limit of them.
int BoundedLength(const WCHAR* text, int limit) {
  int length = 0;
  while (length < limit && text[length] != 0) ++length;
  return length;
}

}  // namespace

CWideString& CWideString::operator=(const CWideString& other) {
  // A failed copy is not reported here; the old text stays.
  if (this != &other) (void)CopyConstruct(other);
  return *this;
}

CWideString& CWideString::operator=(CWideString&& other) noexcept {
  // Without this check a self-move would free the buffer and then keep null, losing the text.
  if (this != &other) {
    Destroy();
    buffer_ = other.buffer_;
    other.buffer_ = nullptr;
  }
  return *this;
}

bool CWideString::InitFromBuffer(const WCHAR* text, int count) {
  WCHAR* copy = AllocateCopy(text, count);
  if (!copy) return false;
  Destroy();
  buffer_ = copy;
  return true;
}

bool CWideString::AssignText(const WCHAR* text) {
  if (!text) return InitFromBuffer(u"", 0);
  return InitFromBuffer(text, GetWideTextLength(text));
}

bool CWideString::AssignBuffer(const WCHAR* text, int start, int count) {
  if (!text || count < 0) return InitFromBuffer(u"", 0);
  start = std::max(start, 0);
  // The start is checked against the terminator before text + start is read: for abcdef, start 2
  // and count 3 give cde, start 4 and count 9 give ef, and start 7 gives an empty buffer.
  int before_start = BoundedLength(text, start);
  if (before_start < start) return InitFromBuffer(u"", 0);
  return InitFromBuffer(text + start, BoundedLength(text + start, count));
}

bool CWideString::CopyConstruct(const CWideString& other) {
  if (!other.buffer_) {
    Destroy();
    return true;
  }
  return InitFromBuffer(other.buffer_, GetWideTextLength(other.buffer_));
}

void CWideString::Destroy() {
  delete[] buffer_;
  buffer_ = nullptr;
}

const WCHAR* CWideString::GetText() {
  if (!buffer_ && !InitFromBuffer(u"", 0)) return u"";
  return buffer_;
}

int CWideString::GetLength() const { return GetWideTextLength(buffer_); }

bool CWideString::Append(const WCHAR* text) {
  if (!text) return true;
  int length = GetLength();
  int tail = GetWideTextLength(text);
  WCHAR* joined = new (std::nothrow) WCHAR[static_cast<size_t>(length) + static_cast<size_t>(tail) + 1];
  if (!joined) return false;
  if (buffer_) std::copy(buffer_, buffer_ + length, joined);
  // Copies the terminator too: appending ab to ab fills 2 + 2 + 1 characters.
  std::copy(text, text + tail + 1, joined + length);
  Destroy();
  buffer_ = joined;
  return true;
}

bool CWideString::Equals(const CWideString& a, const CWideString& b) {
  if (!a.buffer_ || !b.buffer_) return !a.buffer_ && !b.buffer_;
  return CompareWideText(a.buffer_, b.buffer_) == 0;
}

bool CWideString::EqualsText(const WCHAR* text) const { return WideTextEquals(buffer_, text); }

WCHAR* CWideString::CloneText(const WCHAR* text) { return DuplicateWideText(text); }

void* PassThroughPointer(void* pointer) { return pointer; }

}  // namespace qd
