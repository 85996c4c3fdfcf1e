// CEditorInstance: the record of one editor window.
//
// It lives in zero-filled movable global memory whose handle sits in slot 0 of the window's
// extra bytes, and is reached only between LockInstance and UnlockInstance: no pointer into
// it survives a call. Because the block may move on any lock, the record is trivially
// copyable: raw pointers, handles and plain values only, never an owning C++ object. Fields
// not set at creation hold zero. Each group belongs to the code that owns those fields.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/notification_queue.h"
#include "edit/selection_records.h"
#include "format/section_width_cache.h"
#include "layout/uniform_tail.h"
#include "qd34.h"
#include "qdwin/types.h"
#include "store/block_position_cache.h"
#include "store/block_tops.h"
#include "store/section_number_cache.h"

namespace qd {

struct CTextBlock;
struct UndoList;
struct RangeFieldList;
struct OutputDevice;
struct CVisualTheme;
struct XmlDocumentState;

constexpr int kRangeFieldListCount = 7;

struct CEditorInstance {
  // Document and text store.
  CTextBlock* first_block;
  CTextBlock* last_block;
  uint16_t block_count;
  uint16_t preferred_block_length;
  uint16_t max_length;
  uint16_t word_break_length;
  int32_t document_length;
  uint16_t paragraph_anchor_count;  // objects anchored to their paragraph
  uint16_t current_field_id;        // the field of the typing position, read by the run update
  uint16_t field_count;             // text fields in the document
  uint8_t track_changes;            // user edits are recorded as tracked changes
  uint8_t store_reserved[5];        // keeps the packed caret records below 8-byte aligned
  // Written by lookups through a const instance too: it only remembers, never decides.
  mutable SectionNumberCache section_numbers;
  mutable BlockPositionCache block_positions;  // likewise
  mutable PendingBlockShift block_shift;       // paid by readers too; changes no top they answer

  // Selection and caret.
  CaretPosition caret;
  AnchorPosition anchor;
  LastCaretState last_caret;
  int32_t caret_top_offset;  // twips from the top of the caret's line to the caret
  int32_t caret_height;
  uint8_t caret_width;
  uint8_t caret_width_in_fields;
  HBITMAP direction_caret_bitmap;  // the right-to-left caret's flag bitmap; owned

  // Layout state that outlives a pass (the pass itself lives on the driver's stack).
  int32_t pending_insertion_length;   // characters just inserted before the caret
  uint16_t format_through_position;   // offset in the last block the loop must format past
  uint16_t widest_line_excess;        // twips, recorded while the window grows
  uint16_t positioned_object_count;   // objects placed in this window with text flow
  uint16_t caret_field_id;            // the field at the caret, as the last pass read it
  uint8_t caret_field_flags;
  uint8_t caret_field_extra;
  uint8_t caret_field_type;
  UniformTail uniform_tail;  // kept by the deferred placement (layout/uniform_tail.h)

  // View, zoom and output.
  int32_t document_width;
  int32_t document_height;
  int32_t scroll_x;
  int32_t scroll_y;
  uint16_t view_mode;
  uint16_t zoom;
  RECT window_rect;
  int32_t max_char_width;
  int32_t max_line_height;
  uint16_t formatting_device;
  OutputDevice* output_device;
  CVisualTheme* visual_theme;
  uint32_t view_colors[7];
  int16_t scroll_snap_step;
  RECT update_rect;
  uint32_t update_first_position;  // the character range of update_rect; 0 = unknown
  uint32_t update_last_position;
  uint16_t resolution_override;
  uint16_t screen_resolution;
  // The line whose background a transparent control captured last (block and 1-based line;
  // null and 0 for none); cleared by every full paint.
  const CTextBlock* cached_background_block;
  uint32_t cached_background_line;

  // Settings and options.
  uint32_t layout_request_bits;
  uint16_t state_bits;
  uint32_t style_options;
  uint32_t behaviour_options;
  uint32_t behaviour_options2;
  uint16_t font_options;
  HGLOBAL selection_font_list;    // LOGFONTW records of one character-format operation
  uint16_t selection_font_count;
  uint16_t extra_options;
  uint16_t control_char_bits;
  uint16_t language_code;
  int32_t auto_size_limits[4];
  uint32_t background_color;
  ::HyphenationCallback hyphenation_callback;
  int16_t escapement;
  HGLOBAL default_list_format;
  int16_t frame_margins[4];
  uint16_t border_width;
  SelectionPositions remembered_selection;
  uint16_t allowed_operations;
  uint8_t dialog_unit;
  uint32_t border_color;

  // Host contract.
  uint16_t host_mode;
  HWND top_control_window;
  NotifyCallback notify_callback;
  OwnerCallback owner_callback;
  HANDLE string_module;  // resource module, or the text callback when the language is 20000
  HWND emulated_focus_window;
  HWND input_target_window;
  uint32_t pending_message;
  WPARAM pending_wparam;
  LPARAM pending_lparam;
  int16_t nesting_depth;

  // Sub-windows and embedded content.
  HWND active_header_footer;
  HWND header_footer_target;
  uint16_t header_footer_options;      // host bits in the high byte
  uint32_t active_header_footer_page;  // 0 while the main text is edited
  int32_t active_header_footer_section;
  uintptr_t header_footer_undo_token;  // the undo record opened at activation; 0 = none
  HWND focused_text_frame;
  uintptr_t text_frame_undo_token;  // the owner's record of the frame's editing, opened at activation; 0 = none
  HWND current_text_frame;
  HWND active_object_window;
  HWND selected_object_window;  // the object whose selection frame shows; null when none
  bool object_tracking;         // an object window of this editor tracks the mouse
  uint16_t object_count;        // entries of the object list this window owns
  HGLOBAL field_data;
  uint16_t field_data_count;
  XmlDocumentState* xml_state;
  void* font_substitution_callback;
  void* check_callback;
  void* language_callback;
  HGLOBAL printer_devmode;
  HGLOBAL printer_devnames;
  void* drop_target;
  HGLOBAL protection_password;
  HMODULE formula_module;
  HGLOBAL kept_trailer_string;  // fixed memory: the loaded trailer's kept string, saved again as it is
  uint16_t kept_trailer_string_bytes;

  // Per-window lists.
  HGLOBAL style_sheet;
  UndoList* undo_list;
  void* section_list;
  uint16_t section_list_count;
  RangeFieldList* range_fields[kRangeFieldListCount];
  void* user_names;
  NotificationQueue notifications;
  void* recalc_queue;
  mutable SectionWidthCache section_widths;  // remembers only, like section_numbers

  // Typing: the characters typed but not yet delivered (kept per window, so that they go into
  // this window's text and nowhere else) and the modifiers of the last of them.
  WCHAR typed_chars[11];
  int32_t typed_count;
  uint16_t typed_modifiers;
};

static_assert(std::is_trivially_copyable_v<CEditorInstance>,
              "the instance lives in movable memory and may be moved by memcpy");

}  // namespace qd
