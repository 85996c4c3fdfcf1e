// Header/footer content through native images (see native_header_footer.h).
#include "io/native_header_footer.h"

#include <cstring>

#include "core/document_reset.h"
#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "io/native_byte_reader.h"
#include "io/native_image_builder.h"
#include "io/native_object_reader.h"
#include "io/native_object_writer.h"
#include "io/native_reader.h"
#include "io/section_list.h"
#include "io/selection_image.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "qdwin/kernel.h"
#include "render/header_footer_registry.h"
#include "store/text_block.h"

namespace qd {
namespace {

// What a content image holds besides its bare pieces: the header in front, the empty
// trailer and section part behind.
constexpr size_t kEmptyTail = 10;
// The options of a content image kept from the document's save: the omissions and the
// export target; the image itself is always the whole document, its styles numbered.
constexpr uint32_t kKeptOptions = 0x37E0000;
constexpr uint32_t kContentOptions = 0x224;
constexpr uint8_t kParagraphMark = 10;

HWND WindowOfLink(uint16_t link) {
  HeaderFooterRegistry* registry = ProcessHeaderFooterRegistry();
  HeaderFooterWindowRecord record{};
  if (registry == nullptr || registry->Find(link, &record) <= 0) return nullptr;
  return record.window;
}

// Reads the pieces at the cursor into the window's document, one text block each. The
// window reads without the image's styles: their nodes belong to the main window's sheet.
ErrorCode ReadPieces(HWND window, NativeCursor* source, uint16_t version, uint32_t pieces, bool reset) {
  LockedInstance child(window);
  if (!child) return read_error::kHeaderFooterLink;
  const uint32_t style_options = child->style_options;
  child->style_options |= kStyleNotificationsOff;
  ErrorCode rc = reset ? ResetDocument(window, child.get()) : kOk;
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, 100, 2, child.get());
  const NativeReadContext context{window, dc.get(), child.get(), version, nullptr, nullptr, nullptr};
  CTextBlock* block = child->first_block;
  for (uint32_t i = 0; rc == kOk && i < pieces; ++i) {
    if (!ReadNativePiece(context, block, 0, source, &rc)) break;
    if (i + 1 == pieces) break;
    // As in a document: every block but the last ends with a paragraph mark.
    if (block->length == 0 || block->chars()[block->length - 1] != kParagraphMark) {
      rc = read_error::kPieceWithoutMark;
      break;
    }
    rc = InsertTextBlock(child.get(), block, 0, block, 0, 0);
    if (rc == kOk) block = block->next;
  }
  (void)ReformatAndDisplay(window, dc.get(), nullptr, child.get(), kReformatAll);
  child->style_options = style_options;
  return rc;
}

}  // namespace

ErrorCode CheckNativeImage(const uint8_t* data, size_t size, NativeHeader* header) {
  *header = NativeHeader{};
  if (data == nullptr || size < sizeof(NativeHeader)) return kErrorNativeImage;
  NativeHeader read{};
  std::memcpy(&read, data, sizeof(read));
  if (read.version < kNativeOldestVersion || read.version > kNativeNewestVersion) return kErrorNativeImage;
  if (read.piece_offset < sizeof(NativeHeader) || read.piece_offset > size) return kErrorNativeImage;
  if (read.object_count != 0 && (read.object_offset < read.piece_offset || read.object_offset > size)) {
    return kErrorNativeImage;
  }
  *header = read;
  return kOk;
}

ErrorCode ReadHeaderFooterContent(HWND window, const uint8_t* data, size_t size, const NativeHeader& header) {
  // Positioned objects of the image are not read yet: refused, not dropped.
  if (header.object_count != 0) return kErrorLoadHeaderFooter;
  NativeCursor cursor = MakeNativeCursor(data, size);
  cursor.position = header.piece_offset;
  return ReadPieces(window, &cursor, header.version, header.piece_count, true);
}

ErrorCode CopyDocumentContent(HWND source, HWND target) {
  NativeImage image;
  {
    LockedInstance from(source);
    if (!from) return kErrorLoadHeaderFooter;
    const ErrorCode rc = GetSelectionAsNative(from.get(), kFormatNative, kContentOptions, &image);
    if (rc != kOk) return rc;
  }
  ErrorCode rc = kOk;
  {
    ImageLock lock(image.handle);
    NativeHeader header{};
    rc = lock.data() != nullptr ? CheckNativeImage(lock.data(), image.size, &header) : kErrorLoadHeaderFooter;
    if (rc == kOk) rc = ReadHeaderFooterContent(target, lock.data(), image.size, header);
  }
  FreeNativeImage(&image);
  return rc;
}

ErrorCode TakeHeaderFooterContent(uint16_t link, uint16_t format, uint32_t options, HeaderFooterSlot* slot) {
  // A link whose window is gone has no content to keep; the section saves without it.
  HWND window = WindowOfLink(link);
  if (window == nullptr) return kOk;
  NativeImage image;
  {
    LockedInstance child(window);
    if (!child) return read_error::kHeaderFooterLink;
    const ErrorCode rc = GetSelectionAsNative(child.get(), format, (options & kKeptOptions) | kContentOptions, &image);
    if (rc != kOk) return rc;
  }
  NativeHeader header{};
  {
    ImageLock lock(image.handle);
    if (lock.data() != nullptr) std::memcpy(&header, lock.data(), sizeof(header));
  }
  // The writer puts the pieces right behind the header, and no objects are written yet.
  const bool bare = header.piece_offset == sizeof(NativeHeader) && header.object_count == 0 &&
                    image.size >= sizeof(NativeHeader) + kEmptyTail;
  if (!bare || header.piece_count == 0 || header.piece_count > section_pieces::kMaxPieces ||
      image.size - sizeof(NativeHeader) - kEmptyTail > UINT32_MAX) {
    FreeNativeImage(&image);
    return bare && header.piece_count > section_pieces::kMaxPieces ? kErrorTooManyPieces : kErrorNativeImage;
  }
  if (slot->content != nullptr) GlobalFree(slot->content);
  slot->content = image.handle;
  slot->content_bytes = static_cast<uint32_t>(image.size - sizeof(NativeHeader) - kEmptyTail);
  slot->content_pieces = header.piece_count;
  return TakeHeaderFooterObjects(window, options, slot);
}

ErrorCode TakeHeaderFooterObjects(HWND window, uint32_t options, HeaderFooterSlot* slot) {
  if (slot->objects != nullptr) GlobalFree(slot->objects);
  slot->objects = nullptr;
  slot->objects_bytes = 0;
  slot->object_count = 0;
  NativeImage objects;
  uint16_t count = 0;
  ErrorCode rc = kOk;
  {
    LockedInstance child(window);
    if (!child) return read_error::kHeaderFooterLink;
    rc = WriteEmbeddedObjects(child.get(), window, options, nullptr, 0, &objects, &count);
  }
  if (rc != kOk || count == 0 || objects.size > UINT32_MAX) {
    FreeNativeImage(&objects);
    return rc == kOk && count != 0 ? kErrorNativeImage : rc;
  }
  slot->objects = objects.handle;
  slot->objects_bytes = static_cast<uint32_t>(objects.size);
  slot->object_count = count;
  return kOk;
}

ErrorCode ReadHeaderFooterPieces(uint16_t link, NativeCursor* source, uint16_t version, uint32_t pieces) {
  HWND window = WindowOfLink(link);
  if (window == nullptr) return read_error::kHeaderFooterLink;
  return ReadPieces(window, source, version, pieces, false);
}

ErrorCode ReadHeaderFooterObjects(uint16_t link, NativeCursor* source, uint16_t version) {
  HWND window = WindowOfLink(link);
  if (window == nullptr) return kErrorHeaderFooterObjectsLink;
  uint16_t count = 0;
  ErrorCode rc = ReadNativeMemory(source, &count, sizeof(count));
  if (rc != kOk || count == 0) return rc;
  LockedInstance child(window);
  if (!child) return kErrorHeaderFooterObjectsLink;
  const uint32_t style_options = child->style_options;
  child->style_options |= kStyleNotificationsOff;
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, 100, 2, child.get());
  const NativeReadContext context{window, dc.get(), child.get(), version, nullptr, nullptr, nullptr};
  rc = ReadEmbeddedObjects(context, source, count, version);
  (void)ReformatAndDisplay(window, dc.get(), nullptr, child.get(), kReformatAll);
  child->style_options = style_options;
  return rc;
}

}  // namespace qd
