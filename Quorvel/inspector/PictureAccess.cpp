#include "Quorvel/inspector/PictureAccess.h"

#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/AssetLibrary.h"
#include "Quorvel/store/TemplateStore.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace quorvel {

PictureAccess PictureAccess::standard(QWidget *parent)
{
    const QPointer<QWidget> owner(parent);
    PictureAccess access;
    access.choose = [owner]() -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(
            owner ? owner->window() : nullptr,
            QStringLiteral("Choose an image \u2013 PNG keeps transparency, GIFs stay animated"), QString(),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.tif *.tiff *.gif *.webp)"));
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };
    access.import = [](const QString &path) { return TemplateStore::shared().importImage(path); };
    access.report = [owner](const QString &message) {
        QMessageBox box(QMessageBox::Warning, QString(), message, QMessageBox::Ok, owner ? owner->window() : nullptr);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    access.picture = [](const QString &assetID) { return AssetLibrary::shared().image(assetID); };
    return access;
}

std::optional<QString> PictureAccess::chooseAndImport() const
{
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
