// The end of a load or a save: the image control module lets go of what it loaded for the
// operation's pictures (its selector 12). Nothing happens when the module is not loaded or
// while a load keeps its libraries (the loading style bit).
#pragma once

namespace qd {

struct CEditorInstance;

void ReleaseImageModuleLibraries(const CEditorInstance* instance);

}  // namespace qd
