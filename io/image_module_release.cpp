/*
 * Looks the release entry up on each call and takes a failed lookup as nothing to do; a null
 * instance does not prevent the release.
 */
#include "io/image_module_release.h"

#include "core/editor_instance.h"
#include "io/load_save_request.h"
#include "objects/image_module.h"

namespace qd {

void ReleaseImageModuleLibraries(const CEditorInstance* instance) {
  if (instance != nullptr && (instance->style_options & kLoadingStyleBit) != 0) return;
  ErrorCode ignored = kOk;
  if (auto release = reinterpret_cast<void (*)()>(ICGetProc(kIcFreeLibraries, &ignored))) release();
}

}  // namespace qd
