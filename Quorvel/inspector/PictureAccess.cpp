/*
 * Binds the steps of getting a picture to the media services, and runs them in order: choose a
 * file, import it, report a failure. Callers of chooseAndImport() get an identifier or nothing.
 */
#include "Quorvel/inspector/PictureAccess.h"

#include "Quorvel/editor/MediaLayers.h"
#include "Quorvel/editor/MediaPanels.h"
#include "Quorvel/editor/MediaServices.h"
#include "Quorvel/editor/MediaStore.h"
#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/AssetLibrary.h"

namespace quorvel {

PictureAccess PictureAccess::of(const MediaServices &media)
{
    // If either service is missing, both come from production, so a panel and a store of different
    // origin are never mixed. The functions below keep these plain pointers, so both must outlive
    // the returned object.
    const MediaServices services = media.panels && media.store ? media : MediaServices::production();
    MediaPanels *panels = services.panels;
    MediaStore *store = services.store;
    PictureAccess access;
    access.choose = [panels]() -> std::optional<QString> {
        const QStringList files = panels->pickImageURLs(false);
        if (files.isEmpty())
            return std::nullopt;
        return files.first();
    };
    // The checks of the editor's drops: a picture that does not decode, or
    // that is no regular file, is refused with its message.
    access.import = [store](const QString &path) { return MediaLayers::importPicture(path, *store).assetID; };
    access.report = [panels](const QString &message) { panels->showError(message); };
    access.picture = [](const QString &assetID) { return AssetLibrary::shared().image(assetID); };
    return access;
}

PictureAccess PictureAccess::standard(QWidget *)
{
    return of(MediaServices::production());
}

std::optional<QString> PictureAccess::chooseAndImport() const
{
    // An empty choose counts as a cancelled panel, and an empty report drops the message. An empty
    // import throws std::bad_function_call, which the second handler catches.
    const std::optional<QString> path = choose ? choose() : std::nullopt;
    if (!path)
        return std::nullopt;
    try {
        return import(*path);
    } catch (const ImportError &error) {
        if (report)
            report(error.message());
    } catch (const std::exception &error) {
        if (report)
            report(QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

} // namespace quorvel
