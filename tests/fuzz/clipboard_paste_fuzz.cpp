// Fuzz target for clipboard data from other programs as a paste reads it: every input goes on
// the system clipboard in a block of exactly its size, once as "QD32 Format", once as
// CF_UNICODETEXT and once as CF_TEXT with its first four bytes as CF_LOCALE, and is pasted with
// WM_PASTE. Nothing may be read past the block, and a paste answers 1, 2 or a packed refusal.
// Built with libFuzzer when the compiler is clang; otherwise a replay driver runs the saved
// inputs in corpus/ as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_editor_host.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace {

HGLOBAL Block(const uint8_t* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size > 0 ? size : 1);
  if (block == nullptr) return nullptr;
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  if (size > 0) std::memcpy(p, data, size);
  else p[0] = 0;
  GlobalUnlock(block);
  return block;
}

void PasteAs(HWND owner, HWND editor, UINT format, const uint8_t* data, size_t size, bool with_locale) {
  if (!OpenClipboard(owner)) std::abort();
  EmptyClipboard();
  if (SetClipboardData(format, Block(data, size)) == nullptr) std::abort();
  if (with_locale) SetClipboardData(CF_LOCALE, Block(data, size < 4 ? size : 4));
  CloseClipboard();
  SendMessageW(editor, QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"fuzz base text"));
  INT selection[2] = {5, 9};
  SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(selection));
  const LRESULT pasted = SendMessageW(editor, WM_PASTE, 1, 0);
  if (pasted < 0) std::abort();
  if ((pasted & 0xFFFF) > 2) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Host& host = fuzz::TheHost();
  PasteAs(host.parent, host.editor, RegisterClipboardFormatW(u"QD32 Format"), data, size, false);
  (void)host.take_error();
  PasteAs(host.parent, host.editor, CF_UNICODETEXT, data, size, false);
  (void)host.take_error();
  PasteAs(host.parent, host.editor, CF_TEXT, data, size, true);
  (void)host.take_error();
  return 0;
}
