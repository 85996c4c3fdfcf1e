// Fuzz target for the two readers of metafile bytes from outside: the platform's metafile
// reader (SetEnhMetaFileBits, then playback and enumeration) and the SVG module's converter.
// Built with libFuzzer when the compiler is clang; otherwise a replay driver runs the saved
// inputs in corpus/ as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qdsvggen.h"
#include "qdwin/windows.h"

namespace {

int CALLBACK CountRecord(HDC, HANDLETABLE*, const ENHMETARECORD*, int, LPARAM data) {
  ++*reinterpret_cast<int*>(data);
  return 1;
}

void ReadWithThePlatform(const uint8_t* data, size_t size) {
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), data);
  if (!metafile) return;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT target = {0, 0, 64, 64};
  PlayEnhMetaFile(dc, metafile, &target);
  int records = 0;
  EnumEnhMetaFile(dc, metafile, CountRecord, &records, &target);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  DeleteEnhMetaFile(metafile);
}

void ReadWithTheSvgModule(const uint8_t* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return;
  if (void* bytes = GlobalLock(block)) {
    if (size) std::memcpy(bytes, data, size);
    GlobalUnlock(block);
    if (HSVGDOC document = SVG_CreateFromEMF(block, 0)) {
      INT length = SVG_Close(document, nullptr, 0);
      if (length > 0) {
        auto* text = new WCHAR[static_cast<size_t>(length) + 1]();
        SVG_Close(document, text, length + 1);
        delete[] text;
      }
      SVG_Delete(document);
    }
  }
  GlobalFree(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadWithThePlatform(data, size);
  ReadWithTheSvgModule(data, size);
  return 0;
}
