// Where transferred data comes from: a data object (drag and drop), the internal clipboard
// slots of the process, or the system clipboard; and the formats a paste looks for.
//
// The internal clipboard (behaviour bit 0x400000 of the control) keeps the last copy in two
// process-wide slots of ModuleState (a native image and an object record, each with its
// size); the system clipboard's delayed renderings are made from a third slot of their own,
// so a copy on one clipboard never frees the data of the other. All slots are touched only
// inside the component's lock.
#pragma once

#include <cstdint>

#include "qdwin/ole.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

inline constexpr uint32_t kBehaviourInternalClipboard = 0x400000;

// The registered ids of "QD32 Format", "Rich Text Format", "HTML Format", "QD Object Format".
UINT NativeClipboardFormat();
UINT RtfClipboardFormat();
UINT HtmlClipboardFormat();
UINT ObjectClipboardFormat();

bool UsesInternalClipboard(const CEditorInstance* instance);

// The FORMATETC of every transfer: no target device, the content aspect, global memory.
FORMATETC TransferFormatEtc(UINT format);

bool IsTransferFormatAvailable(const CEditorInstance* instance, UINT format, IDataObject* data);
// A new movable copy of the format's data (GlobalSize bytes), owned by the caller; null when
// there is none. *size gets its byte count.
HGLOBAL GetTransferData(HWND window, const CEditorInstance* instance, UINT format, IDataObject* data, uint32_t* size);
// The six names of OLE embedding formats, compared exactly.
bool IsOleObjectFormatName(const WCHAR* name);

// The slots. Setting one frees what it held.
void KeepInternalImages(HGLOBAL native_image, uint32_t native_size, HGLOBAL object_image, uint32_t object_size);
void KeepRenderingImage(HGLOBAL image);
HGLOBAL RenderingImage();
void FreeRenderingImage();

}  // namespace qd
