// The handler families of the message road. Each takes the window, the message, both
// parameters and the locked instance, catches its own errors and reports them, and is
// reached only through DispatchControlMessage.
//
// A family whose subsystem is not built yet has a least body in that subsystem's folder
// that answers 0; the dispatch table stays as it is when the body is replaced.
#pragma once

#include "core/editor_instance.h"

namespace qd {

using MessageHandler = LRESULT (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                   CEditorInstance* instance);

#define QD_MESSAGE_FAMILY(name) \
  LRESULT name(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance)

QD_MESSAGE_FAMILY(OnCreateDestroy);
QD_MESSAGE_FAMILY(HandleQueryMessage);
QD_MESSAGE_FAMILY(HandleSettingMessage);
QD_MESSAGE_FAMILY(HandleFrameMessage);
QD_MESSAGE_FAMILY(HandleCharFormatMessage);
QD_MESSAGE_FAMILY(HandleParagraphGetMessage);
QD_MESSAGE_FAMILY(HandleParagraphSetMessage);
QD_MESSAGE_FAMILY(HandleSectionMessage);
QD_MESSAGE_FAMILY(HandleStyleMessage);
QD_MESSAGE_FAMILY(HandleScrollMessage);
QD_MESSAGE_FAMILY(HandleZoomMessage);
QD_MESSAGE_FAMILY(HandleFormattingDeviceMessage);
QD_MESSAGE_FAMILY(HandlePrintMessage);
QD_MESSAGE_FAMILY(HandleHeaderFooterMessage);
QD_MESSAGE_FAMILY(HandleInputMessage);
QD_MESSAGE_FAMILY(HandleImeMessage);
QD_MESSAGE_FAMILY(HandleContextMenuMessage);
QD_MESSAGE_FAMILY(HandleClipboardMessage);
QD_MESSAGE_FAMILY(HandleClearMessage);
QD_MESSAGE_FAMILY(HandleTimerMessage);
QD_MESSAGE_FAMILY(HandleFindReplaceMessage);
QD_MESSAGE_FAMILY(HandleUndoMessage);
QD_MESSAGE_FAMILY(HandleUndoReplayMessage);
QD_MESSAGE_FAMILY(HandleLoadSaveMessage);
QD_MESSAGE_FAMILY(HandleDataTransferMessage);
QD_MESSAGE_FAMILY(HandleTableEditMessage);
QD_MESSAGE_FAMILY(HandleTableStructureMessage);
QD_MESSAGE_FAMILY(HandleTableMessage);
QD_MESSAGE_FAMILY(HandleCellFormatMessage);
QD_MESSAGE_FAMILY(HandleImageMessage);
QD_MESSAGE_FAMILY(HandleObjectMessage);
QD_MESSAGE_FAMILY(HandleTextFrameMessage);
QD_MESSAGE_FAMILY(HandleFieldMessage);
QD_MESSAGE_FAMILY(HandleRangeFieldMessage);
QD_MESSAGE_FAMILY(HandleTocMessage);
QD_MESSAGE_FAMILY(HandleFootnoteMessage);
QD_MESSAGE_FAMILY(HandleCheckMessage);
QD_MESSAGE_FAMILY(HandleXmlMessage);

#undef QD_MESSAGE_FAMILY

}  // namespace qd
