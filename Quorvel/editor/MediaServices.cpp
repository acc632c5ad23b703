/*
 * Bundles pointers to the shared media store and the file dialogs; the caller owns neither.
 */
#include "Quorvel/editor/MediaServices.h"

#include "Quorvel/editor/FileDialogPanels.h"
#include "Quorvel/editor/SharedMediaStore.h"

namespace quorvel {

MediaServices MediaServices::production()
{
    return MediaServices{&SharedMediaStore::instance(), &FileDialogPanels::instance()};
}

} // namespace quorvel
