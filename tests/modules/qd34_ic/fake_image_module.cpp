// A stand-in for the image control module (version 1800): image windows that load PNG and
// JPEG pictures (libpng, libjpeg-turbo) from files or memory and enhanced metafiles (format
// 7), take 24- and 32-bit device-independent bitmaps from the clipboard or a data object
// and put their own there with the editor's record,
// report their size at their zoom, draw themselves, encode their picture as PNG (a
// metafile keeps its own bits), and two
// filters. Filter ids: 0 by the data's signature, 1 PNG, 2 JPEG, 7 enhanced metafile.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// jpeglib needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/ole.h"
#include "qdwin/user.h"

namespace {

const WCHAR kClassName[] = u"QdFakeImageControl";
constexpr uint32_t kErrorNoPicture = 0x30103;  // high word 3: a module error of class 1

#pragma pack(push, 1)
struct LoadRecord {
  uint16_t size;
  uint16_t format;
  const WCHAR* file_name;
  const uint8_t* data;
  uint32_t data_size;
  uint8_t zero[28];
};
struct PictureRecord {
  uint16_t size;
  int64_t minus_one;
  uint8_t* buffer;
  uint32_t buffer_size;
  uint16_t format;
  uint16_t export_words[2];
  uint8_t zero[16];
  uint32_t flags;
  uint16_t quality;
  uint16_t resolution;
  HDC dc;
  const RECT* destination;
  uint16_t export_third;
  uint16_t zero2;
  const RECT* clip;
};
#pragma pack(pop)
// The sizes hold with 8-byte pointers and no padding. The records arrive as bare addresses in a
// message parameter, so a changed field would shift what the sender filled in.
static_assert(sizeof(LoadRecord) == 52 && sizeof(PictureRecord) == 80);

// Holds either pixels, four bytes each without row padding, or a metafile handle. There is no
// destructor for the handle and a copy shares it, so whoever replaces or drops an entry has to
// delete the metafile exactly once.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bgra;  // top-down rows
  HENHMETAFILE metafile = nullptr;
  std::u16string file_name;
  int zoom = 100;
  std::vector<uint8_t> png;  // the saved form, made on the first request
};

// Indexing with an unknown window creates an empty picture at zoom 100, so the message handlers
// need no check. References into a map stay valid when other windows are added.
std::map<HWND, Picture>& Pictures() {
  static std::map<HWND, Picture> table;
  return table;
}
// Keeps the latest failure until GetICErrorCode reads it.
uint32_t g_last_error = 0;
bool g_class_registered = false;

// Characters from 128 up become '?', so a file whose name is not plain ASCII will not be found
// under its own name; null gives an empty string.
std::string Narrow(const WCHAR* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(static_cast<char>(*s < 128 ? *s : '?'));
  return out;
}

bool DecodePng(const uint8_t* data, size_t size, Picture* p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  // The output format has to be set before PNG_IMAGE_SIZE is used, since the size is worked out
  // from it. The row stride of 0 below means rows packed without gaps.
  image.format = PNG_FORMAT_BGRA;
  p->bgra.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p->bgra.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  p->width = static_cast<int>(image.width);
  p->height = static_cast<int>(image.height);
  return true;
}

// The manager must stay the first member: libjpeg hands back a pointer to it, and OnJpegError
// casts that pointer to the whole struct to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so control jumps back into DecodeJpeg.
void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

bool DecodeJpeg(const uint8_t* data, size_t size, Picture* p) {
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  // This has to stand before the first library call that can fail. A jump lands here with the
  // picture possibly half filled, which is why callers decode into a fresh Picture and drop it on
  // failure. A jump runs no destructors, so keep objects that need one out of this function.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Reading the header sets the default colour space, so the override belongs after it and before
  // the decompression starts. BGRA output is a libjpeg-turbo extension and matches the layout that
  // the PNG path produces.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  p->width = static_cast<int>(info.output_width);
  p->height = static_cast<int>(info.output_height);
  p->bgra.assign(static_cast<size_t>(p->width) * p->height * 4, 0);
  while (info.output_scanline < info.output_height) {
    // The library advances output_scanline with the rows it delivers, so the target address is
    // taken from it anew for each pass.
    JSAMPROW row = p->bgra.data() + static_cast<size_t>(info.output_scanline) * p->width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

bool LoadMetafile(const uint8_t* data, size_t size, Picture* p) {
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), data);
  if (metafile == nullptr) return false;
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(metafile, sizeof(header), &header);
  p->metafile = metafile;
  // The bounds include their last row and column, hence the 1: left 0 and right 99 make a width of
  // 100.
  p->width = header.rclBounds.right - header.rclBounds.left + 1;
  p->height = header.rclBounds.bottom - header.rclBounds.top + 1;
  return p->width > 0 && p->height > 0;
}

bool Decode(int format, const uint8_t* data, size_t size, Picture* p) {
  // The signature lies at offset 40 of the metafile header, so at least 44 bytes are needed before
  // it can be compared. A format other than 0 picks its decoder without regard to these
  // signatures, and an unknown one fails.
  const bool metafile = size >= 44 && std::memcmp(data + 40, " EMF", 4) == 0;
  if (format == 7 || (format == 0 && metafile)) return LoadMetafile(data, size, p);
  const bool png = size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0;
  const bool jpeg = size >= 3 && data[0] == 0xFF && data[1] == 0xD8;
  if (format == 1 || (format == 0 && png)) return DecodePng(data, size, p);
  if (format == 2 || (format == 0 && jpeg)) return DecodeJpeg(data, size, p);
  return false;
}

// Answers width | height << 16 in pixels, or 0 with the error in the high word.
LRESULT Load(HWND window, const LoadRecord* load) {
  Picture& p = Pictures()[window];
  if (load->file_name == nullptr && load->data == nullptr) return 0x10000;  // nothing to load
  std::vector<uint8_t> bytes;
  const uint8_t* data = load->data;
  size_t size = load->data_size;
  // Data in memory wins over a file name. When both are given the file is not opened, but its name
  // is still remembered below.
  if (data == nullptr) {
    std::ifstream file(Narrow(load->file_name), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    data = bytes.data();
    size = bytes.size();
  }
  // Decoding goes into a separate picture, so a failure leaves the window's present one as it was.
  // The zoom belongs to the window and is carried over.
  Picture fresh;
  fresh.zoom = p.zoom;
  if (size == 0 || !Decode(load->format, data, size, &fresh)) {
    g_last_error = kErrorNoPicture;
    // The low word, the width, stays 0, and the high word 0x206 marks the error.
    return static_cast<LRESULT>(0x206) << 16;
  }
  if (p.metafile) DeleteEnhMetaFile(p.metafile);
  if (load->file_name) fresh.file_name = load->file_name;
  // Assigning the whole record also empties the saved PNG form, so the next request encodes the
  // new picture instead of answering with the old one.
  p = std::move(fresh);
  // The shift binds tighter than the or: 640 by 480 gives 0x01E00280.
  return p.width | p.height << 16;
}

// A packed device-independent bitmap (header, then rows), 24 or 32 bits, uncompressed.
bool DecodeDib(const uint8_t* data, size_t size, Picture* p) {
  BITMAPINFOHEADER header{};
  if (size < sizeof(header)) return false;
  std::memcpy(&header, data, sizeof(header));
  const int bits = header.biBitCount;
  const int w = header.biWidth;
  const int h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  // A header longer than the basic one is accepted, and its own size field then tells where the
  // rows begin. The limit of 0x4000 on both sides keeps the size computed below under about 1 GB.
  if (header.biSize < sizeof(header) || header.biSize > size || (bits != 24 && bits != 32) || w <= 0 || h <= 0 ||
      w > 0x4000 || h > 0x4000 || header.biCompression != BI_RGB) {
    return false;
  }
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3)
  // with the low two bits cleared is 16.
  const size_t stride = (static_cast<size_t>(w) * bits / 8 + 3) & ~size_t{3};
  // The subtraction cannot wrap, as the header size was checked against the block size above.
  if (size - header.biSize < stride * h) return false;
  p->width = w;
  p->height = h;
  // Filling with 0xFF makes the picture opaque: the loop copies just the three colour bytes, from
  // 32-bit sources too, whose fourth byte is ignored.
  p->bgra.assign(static_cast<size_t>(w) * h * 4, 0xFF);
  for (int y = 0; y < h; ++y) {
    // A positive height means the rows are stored bottom-up: with 3 rows, the top row y = 0 is
    // read from stored row 2. A negative height is top-down already.
    const uint8_t* row = data + header.biSize + stride * (header.biHeight < 0 ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) std::memcpy(&p->bgra[(static_cast<size_t>(y) * w + x) * 4], row + x * bits / 8, 3);
  }
  return true;
}

// The bitmap of a data object, or of the clipboard when there is none.
bool TakeDib(IDataObject* source, Picture* p) {
  bool taken = false;
  if (source != nullptr) {
    FORMATETC format{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (source->GetData(&format, &medium) != S_OK) return false;
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal));
    taken = bytes != nullptr && DecodeDib(bytes, GlobalSize(medium.hGlobal), p);
    if (bytes != nullptr) GlobalUnlock(medium.hGlobal);
    // The receiver has to release the medium, and it does so after the unlock, once the pixels
    // have been copied out.
    ReleaseStgMedium(&medium);
    return taken;
  }
  if (!OpenClipboard(nullptr)) return false;
  // The clipboard keeps ownership of this block, so it is unlocked but not freed, and it is read
  // before the clipboard is closed.
  HANDLE block = GetClipboardData(CF_DIB);
  const auto* bytes = block != nullptr ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
  taken = bytes != nullptr && DecodeDib(bytes, GlobalSize(block), p);
  if (bytes != nullptr) GlobalUnlock(block);
  CloseClipboard();
  return taken;
}

// The picture as a 32-bit top-down bitmap in a new block; null for a metafile or none.
HGLOBAL EncodeDib(const Picture& p) {
  if (p.bgra.empty()) return nullptr;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = p.width;
  // The negative height declares top-down rows, so the pixels can be copied as they lie.
  header.biHeight = -p.height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(header) + p.bgra.size());
  auto* bytes = block != nullptr ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
  if (bytes == nullptr) return block;
  std::memcpy(bytes, &header, sizeof(header));
  std::memcpy(bytes + sizeof(header), p.bgra.data(), p.bgra.size());
  GlobalUnlock(block);
  return block;
}

// The editor's copy: the picture and the editor's record (taken over) on the clipboard.
LRESULT Copy(HWND window, UINT record_format, HGLOBAL record) {
  HGLOBAL dib = EncodeDib(Pictures()[window]);
  // The bitmap is made before the clipboard is touched, so a window without pixels leaves the
  // present contents alone. Until SetClipboardData takes the bitmap it is ours to free; on this
  // path the record is not taken over.
  if (dib == nullptr || !OpenClipboard(window)) {
    if (dib != nullptr) GlobalFree(dib);
    return 0;
  }
  // Emptying makes this window the owner and has to come before the new data, which it would
  // otherwise discard.
  EmptyClipboard();
  SetClipboardData(CF_DIB, dib);
  if (record != nullptr) SetClipboardData(record_format, record);
  CloseClipboard();
  return 1;
}

// Answers the picture's size as 1129 does, or 0 with the error in the high word.
LRESULT Paste(HWND window, IDataObject* source) {
  // As in Load, a failure keeps the old picture. On success the zoom stays, but the file name is
  // gone, so 1624 then answers 0.
  Picture fresh;
  if (!TakeDib(source, &fresh)) {
    g_last_error = kErrorNoPicture;
    return static_cast<LRESULT>(0x206) << 16;
  }
  Picture& p = Pictures()[window];
  if (p.metafile) DeleteEnhMetaFile(p.metafile);
  fresh.zoom = p.zoom;
  p = std::move(fresh);
  // These are the picture's own pixels, without the zoom that 1129 applies.
  return p.width | p.height << 16;
}

// The picture is stretched to fill the rectangle, whatever its proportions; the zoom plays no part
// here. A window without a picture draws nothing.
void Draw(HWND window, HDC dc, const RECT& r) {
  Picture& p = Pictures()[window];
  if (p.metafile) {
    PlayEnhMetaFile(dc, p.metafile, &r);
    return;
  }
  if (p.bgra.empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = p.width;
  info.bmiHeader.biHeight = -p.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, p.width, p.height, p.bgra.data(), &info,
                DIB_RGB_COLORS, SRCCOPY);
}

std::vector<uint8_t> EncodePng(const Picture& p) {
  std::vector<uint8_t> out;
  if (p.bgra.empty()) return out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.width);
  image.height = static_cast<png_uint_32>(p.height);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // This is a libpng macro that takes the variables themselves, not their addresses. It runs the
  // encoder without a buffer to learn the size, and the second call then writes.
  if (!png_image_write_get_memory_size(image, size, 0, p.bgra.data(), 0, nullptr)) return out;
  out.resize(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, p.bgra.data(), 0, nullptr)) out.clear();
  out.resize(size);
  return out;
}

// Serves two purposes: with a device context it draws; without one it hands out the saved bytes in
// two steps. A first call with a null buffer gets the size in buffer_size, and a second one with a
// buffer at least that large gets the bytes.
LRESULT PictureRequest(HWND window, PictureRecord* record) {
  if (record->dc != nullptr) {
    RECT r{0, 0, 0, 0};
    if (record->destination) r = *record->destination;
    Draw(window, record->dc, r);
    return 1;
  }
  // A picture is only ever replaced whole, so its saved form is made once: a metafile's own
  // bits in its own format (0) or as a metafile (7), else PNG; none in any other format.
  Picture& p = Pictures()[window];
  std::vector<uint8_t> bits;
  if (p.metafile != nullptr && (record->format == 0 || record->format == 7)) {
    // With a null buffer GetEnhMetaFileBits answers the size it needs.
    bits.resize(GetEnhMetaFileBits(p.metafile, 0, nullptr));
    GetEnhMetaFileBits(p.metafile, static_cast<UINT>(bits.size()), bits.data());
  }
  if (p.metafile == nullptr && p.png.empty()) p.png = EncodePng(p);
  // This refers to one of the two vectors without copying, so the local one has to live until the
  // end of the function.
  const std::vector<uint8_t>& png = p.metafile != nullptr ? bits : p.png;
  if (png.empty()) return 0;
  if (record->buffer == nullptr) {
    record->buffer_size = static_cast<uint32_t>(png.size());
    return 1;
  }
  // A buffer that is too small is left untouched, and so is its stated size.
  if (record->buffer_size < png.size()) return 0;
  std::memcpy(record->buffer, png.data(), png.size());
  record->buffer_size = static_cast<uint32_t>(png.size());
  return 1;
}

// Messages are told apart by bare numbers, and the state of a window is found through its handle
// in Pictures. Cases that return have answered the message; those that break pass it on to
// DefWindowProcW.
LRESULT CALLBACK ImageWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case 1128:
    case 1130:
    case 2139: return 1;
    case 1129: {
      const Picture& p = Pictures()[window];
      // Whole-number division drops fractions: 333 by 200 at zoom 50 answers 166 and 100.
      return (p.width * p.zoom / 100) | (p.height * p.zoom / 100) << 16;
    }
    case 1131: return 0;  // the scale is the editor's to keep
    // A window without a picture answers 1 as well.
    case 1134: return Pictures()[window].metafile ? 7 : 1;
    case 1136: return Copy(window, static_cast<UINT>(wparam), reinterpret_cast<HGLOBAL>(lparam));
    case 1137: return Paste(window, reinterpret_cast<IDataObject*>(lparam)) != 0 ? 1 : 0;
    case WM_PASTE: return Paste(window, nullptr);
    case 1624: {
      const std::u16string& name = Pictures()[window].file_name;
      auto* out = reinterpret_cast<WCHAR*>(lparam);
      if (name.empty() || out == nullptr || wparam == 0) return 0;
      // The size in wparam counts the terminator: with room for 5, "photo.png" is cut to "phot"
      // and the answer is 4.
      const size_t n = std::min<size_t>(name.size(), wparam - 1);
      std::memcpy(out, name.data(), n * sizeof(WCHAR));
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case 1626: {
      auto* record = reinterpret_cast<PictureRecord*>(lparam);
      const uint8_t* image = record ? record->buffer : nullptr;
      if (image == nullptr) return 0;
      uint32_t size = 0;
      // The buffer starts with a four-byte length, and the picture follows directly after it.
      // Copying the length avoids reading it from an unaligned address. Format 0 lets the
      // signature choose the decoder.
      std::memcpy(&size, image, 4);
      Picture fresh;
      if (!Decode(0, image + 4, size, &fresh)) return 0;
      Pictures()[window] = std::move(fresh);
      record->flags = 0;
      return 1;
    }
    case 1627: return PictureRequest(window, reinterpret_cast<PictureRecord*>(lparam));
    case 1628: return Load(window, reinterpret_cast<const LoadRecord*>(lparam));
    case 2030: Pictures()[window].zoom = static_cast<int>(wparam); return 1;
    case 2033: Draw(window, reinterpret_cast<HDC>(wparam), *reinterpret_cast<const RECT*>(lparam)); return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // BeginPaint also marks the window as painted; without the pair Windows would keep sending
      // WM_PAINT.
      HDC dc = BeginPaint(window, &paint);
      RECT client{};
      GetClientRect(window, &client);
      if (dc) Draw(window, dc, client);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_NCDESTROY: {
      // This is the last message of a window, and its handle value may be used again later, so the
      // entry must go. Looking it up with find avoids creating one just to erase it.
      auto it = Pictures().find(window);
      if (it != Pictures().end()) {
        if (it->second.metafile) DeleteEnhMetaFile(it->second.metafile);
        Pictures().erase(it);
      }
      break;
    }
    default: break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The count here includes the literal's own terminator, which forms the empty string that ends the
// list; nothing is added to the block.
HGLOBAL FilterList(const WCHAR* list, size_t characters) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, characters * sizeof(WCHAR));
  if (block == nullptr) return nullptr;
  std::memcpy(GlobalLock(block), list, characters * sizeof(WCHAR));
  GlobalUnlock(block);
  return block;
}

const WCHAR kFilters[] = u"PNG pictures (*.png)\0JPEG pictures (*.jpg)\0";

}  // namespace

// With QD_FAKE_IC_REFUSE set the module refuses to load, as a missing one would be missed.
QD_EXPORT BOOL DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH && std::getenv("QD_FAKE_IC_REFUSE") != nullptr) return FALSE;
  // The window procedure lies in this module, so the class must not outlive it.
  if (reason == DLL_PROCESS_DETACH && g_class_registered) {
    UnregisterClassW(kClassName, nullptr);
    g_class_registered = false;
  }
  return TRUE;
}

QD_EXPORT int ICGetVersion() { return 1800; }
QD_EXPORT uint32_t GetICErrorCode() {
  // Reading clears the error, so a second call answers 0 until something fails again.
  const uint32_t e = g_last_error;
  g_last_error = 0;
  return e;
}

QD_EXPORT HWND CreateImageControlEx(HWND parent, int control_id, const RECT* rect, const int32_t* creation) {
  // The class is registered when the first control is created; if that fails, the next creation
  // tries again.
  if (!g_class_registered) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof(c);
    c.lpfnWndProc = ImageWindowProc;
    c.lpszClassName = kClassName;
    g_class_registered = RegisterClassExW(&c) != 0;
  }
  const RECT r = rect ? *rect : RECT{0, 0, 100, 100};
  // The first creation value is the window style; the others are not read. The rectangle holds
  // edges, so width and height are taken as differences below.
  const auto style = static_cast<DWORD>(creation ? creation[0] : WS_CHILD);
  HWND window = CreateWindowExW(0, kClassName, u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)), nullptr, nullptr);
  // Messages sent during creation may already have made an entry; this resets it to an empty
  // picture.
  if (window) Pictures()[window] = Picture{};
  return window;
}

QD_EXPORT HGLOBAL GetFilterStringsW() { return FilterList(kFilters, sizeof(kFilters) / sizeof(WCHAR)); }
QD_EXPORT HGLOBAL GetImageExportFiltersW() { return FilterList(kFilters, sizeof(kFilters) / sizeof(WCHAR)); }
QD_EXPORT void ICFreeAllLibraries() {}
QD_EXPORT int ICGetAvailableClipboardFormats() { return 0; }
QD_EXPORT int ICCanPaste(int /*source*/) { return 0; }
QD_EXPORT void ICClearInternalClipboard() {}
