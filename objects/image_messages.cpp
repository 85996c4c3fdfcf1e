// HandleImageMessage: the image messages of the editor window. "The object" is the one with
// id wParam, or the selected object when wParam is 0.
#include <cstring>

#include "core/errors.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "edit/selection_ends.h"
#include "layout/reformat_driver.h"
#include "objects/image_module.h"
#include "objects/image_replace.h"
#include "objects/object_insertion.h"
#include "objects/object_list.h"
#include "qdwin/user.h"

namespace qd {

namespace {

// Counts the closing zero, so the longest name is 259 characters; callers' buffers must hold all
// 260.
constexpr int kFileNameCapacity = 260;

// Only the low 16 bits count as an id. The result is 0 when wParam names none and no object window
// is selected.
uint16_t ResolveId(const CEditorInstance* instance, WPARAM wparam) {
  const auto id = static_cast<uint16_t>(wparam & 0xFFFF);
  if (id != 0) return id;
  return instance->selected_object_window ? GetObjectIdFromWindow(instance->selected_object_window) : 0;
}

bool IsPicture(int kind) { return kind == kKindImage || kind == kKindSignature; }
// Wider than IsPicture by the three host-drawn kinds; it guards the setting of the save format and
// the file name.
bool TakesSaveSettings(int kind) {
  return IsPicture(kind) || kind == kKindChart || kind == kKindBarcode || kind == kKindDrawing;
}

// InsertObject packs its result: the object id in the low word, an error code in the high word. An
// id of 0 means failure, which is reported here and answered with 0.
LRESULT InsertImage(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  ObjectInsertRequest request{};
  request.version = 3405;
  request.insertion_mode = kObjectAsCharacter;
  request.text_position = -1;
  request.horizontal_scale = request.vertical_scale = 100;
  // data_length stays 0 from the initializer, and with that CreateImageWindow reads data as a file
  // name and not as picture memory.
  request.data = reinterpret_cast<void*>(lparam);
  request.data_format = static_cast<DWORD>(wparam);
  CollapseSelectionToCaret(window, instance, nullptr);
  const uint32_t result = InsertObject(window, 0, instance, kKindImage, request, kInsertByMessage);
  const auto id = static_cast<uint16_t>(result & 0xFFFF);
  if (id == 0) {
    ReportError(window, static_cast<ErrorCode>(result >> 16), 1);
    return 0;
  }
  WindowDc dc(window);
  (void)ReformatAndDisplay(window, dc.get(), nullptr, instance, kReformatChanged);
  // Queued after the reformat, so the layout already includes the image when the notification is
  // entered.
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return id;
}

// A new picture for the selected image: from the file when named, else from the clipboard.
LRESULT ReplaceImage(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  ImageLoadRecord load{};
  load.size = sizeof(ImageLoadRecord);
  load.format = static_cast<uint16_t>(wparam);
  load.file_name = reinterpret_cast<const WCHAR*>(lparam);
  // Signature fields are refused here by the last argument, even when one is selected.
  const uint32_t result = ReplaceSelectedPicture(window, instance, load.file_name != nullptr ? &load : nullptr, false);
  // A low word of 0 covers two cases. With a zero high word no image was selected and the answer
  // is a silent 0; otherwise the high word is the error, thrown for HandleImageMessage to report.
  if ((result & 0xFFFF) == 0) {
    const auto code = static_cast<ErrorCode>(result >> 16);
    if (code != kOk) ThrowError(code);
    return 0;
  }
  WindowDc dc(window);
  (void)ReformatAndDisplay(window, dc.get(), nullptr, instance, kReformatChanged);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return static_cast<LRESULT>(result & 0xFFFF);
}

// Works on the selected object only, as it passes 0 to ResolveId, and answers 0 for signature
// fields. The caller's structure is cleared only after these checks, so a refused call leaves it
// untouched.
LRESULT GetImageInfo(const CEditorInstance* instance, QDIMAGEINFO* info) {
  ObjectRecord r{};
  const uint16_t id = ResolveId(instance, 0);
  if (info == nullptr || id == 0 || GetObjectEntry(id, &r) == 0 || GetObjectKind(r) != kKindImage) return 0;
  std::memset(info, 0, sizeof(*info));
  info->width = r.width;
  info->height = r.height;
  // What the scaled image leaves of the document width: with a width of 9000, an image of 3000 at
  // 200 percent leaves 3000.
  info->room = instance->document_width - ScaledWidth(r);
  info->scale = r.horizontal_scale;
  info->options = static_cast<WORD>(r.flags & 0x4B31);
  return 1;
}

// The name stored in the object wins; without a usable one, a picture's own window is asked. The
// answer is 1 for any existing object, even when the buffer ends up empty.
LRESULT GetFileName(uint16_t id, WCHAR* buffer) {
  ObjectRecord r{};
  if (buffer == nullptr || GetObjectEntry(id, &r) == 0) return 0;
  buffer[0] = 0;
  const WCHAR* stored = r.file_name ? r.file_name->Buffer() : nullptr;
  const int length = r.file_name ? r.file_name->GetLength() : 0;
  // The limit leaves space for the closing zero, which is copied along: 259 characters plus the
  // zero fill the 260. A longer stored name is passed over, not cut.
  if (stored != nullptr && length > 0 && length < kFileNameCapacity) {
    std::memcpy(buffer, stored, sizeof(WCHAR) * static_cast<size_t>(length + 1));
  } else if (IsPicture(GetObjectKind(r)) && r.window != nullptr) {
    if (SendMessageW(r.window, kImageGetFileName, kFileNameCapacity, reinterpret_cast<LPARAM>(buffer)) == 0) buffer[0] = 0;
    // Ends the text whatever the window wrote.
    buffer[kFileNameCapacity - 1] = 0;
  }
  return 1;
}

// Changes the list entry itself, which owns the string. A null or empty name removes the stored
// one.
LRESULT SetFileName(uint16_t id, const WCHAR* name) {
  ObjectListEntry* e = Objects() ? Objects()->Find(id) : nullptr;
  if (e == nullptr || !TakesSaveSettings(GetObjectKind(*e))) return 0;
  CWideString* fresh = nullptr;
  if (name != nullptr && name[0] != 0) {
    fresh = new CWideString();
    if (!fresh->AssignText(name)) {
      // ThrowError leaves the function, so the new string is freed first. The old name is still in
      // place then, because it is deleted only after the new one is complete.
      delete fresh;
      ThrowError(QDERR_INSERT_FAILED);
    }
  }
  delete e->file_name;
  e->file_name = fresh;
  return 1;
}

// Getters read a copy of the record through GetObjectEntry; setters need Find, since only a change
// to the entry in the list lasts.
LRESULT Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case QDM_INSERTIMAGE: return InsertImage(window, wparam, lparam, instance);
    case QDM_REPLACEIMAGE: return ReplaceImage(window, wparam, lparam, instance);
    case QDM_GETIMAGEINFO: return GetImageInfo(instance, reinterpret_cast<QDIMAGEINFO*>(lparam));
    case QDM_GETIMAGESAVEFORMAT: {
      ObjectRecord r{};
      return GetObjectEntry(ResolveId(instance, wparam), &r) && IsPicture(GetObjectKind(r)) ? r.save_format : 0;
    }
    case QDM_SETIMAGESAVEFORMAT: {
      ObjectListEntry* e = Objects() ? Objects()->Find(ResolveId(instance, wparam)) : nullptr;
      if (e == nullptr || !TakesSaveSettings(GetObjectKind(*e))) return 0;
      e->save_format = static_cast<int16_t>(lparam);
      return 1;
    }
    case QDM_GETIMAGESAVESETTINGS: {
      ObjectRecord r{};
      if (!GetObjectEntry(ResolveId(instance, wparam), &r) || !IsPicture(GetObjectKind(r))) return 0;
      // Quality goes in the high word and resolution in the low one: 80 and 150 give 0x00500096.
      // The casts to uint16_t keep a negative resolution from spreading its sign into the quality.
      return static_cast<LRESULT>(static_cast<uint16_t>(r.save_quality)) << 16 | static_cast<uint16_t>(r.save_resolution);
    }
    case QDM_SETIMAGESAVESETTINGS: {
      ObjectListEntry* e = Objects() ? Objects()->Find(ResolveId(instance, wparam)) : nullptr;
      if (e == nullptr || !IsPicture(GetObjectKind(*e))) return 0;
      const auto resolution = static_cast<uint16_t>(lparam & 0xFFFF);
      const auto quality = static_cast<uint16_t>((lparam >> 16) & 0xFFFF);
      // 0xFFFF in either half means "leave as it is": lParam 0xFFFF012C sets the resolution to 300
      // and keeps the quality.
      if (resolution != 0xFFFF) e->save_resolution = static_cast<int16_t>(resolution);
      if (quality != 0xFFFF) e->save_quality = static_cast<int16_t>(quality);
      return 1;
    }
    // The answer is a global memory handle that nothing here frees; it passes to the sender.
    case QDM_GETIMAGEFILTERS: return reinterpret_cast<LRESULT>(GetImageFilterString(wparam));
    case QDM_GETIMAGEFILENAME: return GetFileName(ResolveId(instance, wparam), reinterpret_cast<WCHAR*>(lparam));
    case QDM_SETIMAGEFILENAME: return SetFileName(ResolveId(instance, wparam), reinterpret_cast<const WCHAR*>(lparam));
    default: return 0;  // image info changes come with the attribute issue
  }
}

}  // namespace

// Exceptions stop here so that none leaves through the window procedure. Codes below 64 are also
// returned in the high word, with 0 as the id: code 5 gives 0x50000. Larger codes are only
// reported.
LRESULT HandleImageMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  try {
    return Dispatch(window, message, wparam, lparam, instance);
  } catch (const ErrorException& e) {
    ReportError(window, e.code, 1);
    return e.code < 64 ? static_cast<LRESULT>(e.code) << 16 : 0;
  } catch (...) {
    ReportError(window, QDERR_IMAGE_MESSAGE_FAILED, 1);
    return 0;
  }
}

}  // namespace qd
