// LoadNativePieceIntoWindow (see native_piece_load.h).
#include "io/native_piece_load.h"

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/window_dc.h"
#include "format/style_application.h"
#include "io/native_reader.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "store/position_lookup.h"

namespace qd {
namespace {
constexpr uint16_t kPieceVersion = 1800;
}  // namespace

ErrorCode LoadNativePieceIntoWindow(HWND window, NativeCursor* source, int32_t position,
                                    const NativeReadContext* styles) {
  if (source == nullptr) return read_error::kNoSource;
  LockedInstance instance(window);
  if (!instance) return read_error::kNoSource;
  uint16_t offset = 0;
  CTextBlock* block = FindBlockAtPos(instance.get(), position, &offset);
  if (block == nullptr) return read_error::kNoSource;
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, 100, 2, instance.get());
  NativeReadContext context{window, dc.get(), instance.get(), kPieceVersion, nullptr, nullptr, nullptr};
  // Style numbers name the records of the image the piece came from; they mean the same
  // nodes only in a window that shares the reading window's sheet.
  if (styles != nullptr && styles->instance != nullptr && styles->instance->style_sheet != nullptr &&
      styles->instance->style_sheet == instance->style_sheet) {
    context.styles = styles->styles;
    context.root_style = styles->root_style;
  }
  ErrorCode rc = kOk;
  if (!ReadNativePiece(context, block, offset, source, &rc)) return rc;
  rc = ReapplyStyles(instance.get(), nullptr);
  (void)ReformatAndDisplay(window, dc.get(), nullptr, instance.get(), kReformatAll);
  return rc;
}

}  // namespace qd
