// CWideString: one owned, zero-terminated UTF-16 buffer (new[]); null means an empty string.
//
// No length is stored. Copies duplicate the buffer. A failed allocation leaves the string as
// it was and answers false. Equals tells an absent buffer from an empty one; every other
// comparison treats an absent buffer as empty.
#pragma once

#include "qdwin/types.h"

namespace qd {

class CWideString {
 public:
  CWideString() = default;
  CWideString(const CWideString& other) { (void)CopyConstruct(other); }
  CWideString(CWideString&& other) noexcept : buffer_(other.buffer_) { other.buffer_ = nullptr; }
  CWideString& operator=(const CWideString& other);
  CWideString& operator=(CWideString&& other) noexcept;
  ~CWideString() { Destroy(); }

  // Null gives an empty (allocated) buffer.
  [[nodiscard]] bool AssignText(const WCHAR* text);
  // count characters from start (a negative start counts as 0); a null text or a negative
  // count gives an empty buffer. Never reads past the text's terminator.
  [[nodiscard]] bool AssignBuffer(const WCHAR* text, int start, int count);
  // Replaces the buffer by a copy of count characters of text: the allocation behind both.
  [[nodiscard]] bool InitFromBuffer(const WCHAR* text, int count);
  // A duplicate of the other's buffer; an absent buffer stays absent.
  [[nodiscard]] bool CopyConstruct(const CWideString& other);
  void Destroy();

  // The buffer; an empty one is allocated when there is none (a shared empty text when that fails).
  const WCHAR* GetText();
  const WCHAR* CStr() { return GetText(); }
  // The buffer as it is, null when absent.
  const WCHAR* Buffer() const { return buffer_; }
  int GetLength() const;
  // Null appends nothing.
  [[nodiscard]] bool Append(const WCHAR* text);

  // Two absent strings are equal; an absent and a present one differ (even when empty).
  static bool Equals(const CWideString& a, const CWideString& b);
  static bool Differs(const CWideString& a, const CWideString& b) { return !Equals(a, b); }
  bool EqualsText(const WCHAR* text) const;
  // A new[] copy of a plain text, null for null or when memory is short.
  [[nodiscard]] static WCHAR* CloneText(const WCHAR* text);

 private:
  WCHAR* buffer_ = nullptr;
};

// Answers its argument; used where an object's address travels as an out-pointer.
void* PassThroughPointer(void* pointer);

}  // namespace qd
