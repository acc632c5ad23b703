#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quorvel {

struct MediaServices;

// How the inspector gets a picture into the store and shows one: the file
// panel, the store's import, the report of a failed import, and the decoded
// picture of an asset. Tests and screenshots hand in their own.
struct PictureAccess {
    // The chosen picture file; none when the panel is cancelled.
    std::function<std::optional<QString>()> choose;
    // The new asset's identifier; throws ImportError with a message to show.
    std::function<QString(const QString &path)> import;
    // Shows the message of a failed import.
    std::function<void(const QString &message)> report;
    // An asset's first frame; a null image when it cannot be had.
    std::function<QImage(const QString &assetID)> picture;

    // The editor's: its picture panel, store and error alert (the toolbar's
    // own), and the shared asset library.
    static PictureAccess of(const MediaServices &media);
    // The application's own (the production media services).
    static PictureAccess standard(QWidget *parent = nullptr);

    // Asks for a picture and imports it. None when the panel is cancelled or
    // the import fails (its message reported).
    std::optional<QString> chooseAndImport() const;
};

} // namespace quorvel
