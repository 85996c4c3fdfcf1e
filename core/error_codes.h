// The error codes of window lifetime and the message road, as the public header names them.
#pragma once

#include "core/errors.h"
#include "qd34.h"

namespace qd::core_errors {

constexpr ErrorCode kWindowTooSmall = QDERR_WINDOW_TOO_SMALL;
constexpr ErrorCode kCreateFailed = QDERR_CREATE_FAILED;
constexpr ErrorCode kCreateNoDc = QDERR_CREATE_NO_DC;
constexpr ErrorCode kCreateFont = QDERR_CREATE_FONT;
constexpr ErrorCode kCreateBulletRecord = QDERR_CREATE_BULLET_RECORD;
constexpr ErrorCode kCreateDocumentRecord = QDERR_CREATE_DOCUMENT_RECORD;
constexpr ErrorCode kCreateCollections = QDERR_CREATE_COLLECTIONS;
constexpr ErrorCode kDestroyObjectMissing = QDERR_DESTROY_OBJECT_MISSING;
constexpr ErrorCode kDestroyObjectFailed = QDERR_DESTROY_OBJECT_FAILED;
// Our addition: a source window that is not an editor window holding an instance.
constexpr ErrorCode kBadSourceWindow = QDERR_BAD_SOURCE_WINDOW;
constexpr ErrorCode kUnsupportedMessage = QDERR_UNSUPPORTED_MESSAGE;

}  // namespace qd::core_errors
