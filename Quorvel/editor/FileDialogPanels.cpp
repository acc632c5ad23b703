/*
 * Shows the media panels as Qt's modal file dialogs and message box. The pick methods share one
 * helper, which takes caption and filter from MediaLayers and returns a list, empty when the user
 * cancels; pickVideoURL turns that list into an optional. Each call blocks until the user closes
 * the dialog.
 */
#include "Quorvel/editor/FileDialogPanels.h"

#include "Quorvel/editor/MediaLayers.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace quorvel {

namespace {

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

QStringList pick(MediaLayers::Panel panel, bool allowsMultiple)
{
    const QString caption = MediaLayers::panelMessage(panel);
    const QString filter = MediaLayers::nameFilter(panel);
    if (allowsMultiple)
        return QFileDialog::getOpenFileNames(dialogParent(), caption, QString(), filter);
    const QString file = QFileDialog::getOpenFileName(dialogParent(), caption, QString(), filter);
    // A cancelled dialog returns an empty string, which must not become a list holding one empty
    // path.
    return file.isEmpty() ? QStringList() : QStringList{file};
}

} // namespace

FileDialogPanels &FileDialogPanels::instance()
{
    static FileDialogPanels panels;
    return panels;
}

std::optional<QString> FileDialogPanels::pickVideoURL()
{
    const QStringList files = pick(MediaLayers::Panel::video, false);
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

QStringList FileDialogPanels::pickImageURLs(bool allowsMultiple)
{
    return pick(MediaLayers::Panel::image, allowsMultiple);
}

QStringList FileDialogPanels::pickMediaURLs(bool allowsMultiple)
{
    return pick(MediaLayers::Panel::media, allowsMultiple);
}

void FileDialogPanels::showError(const QString &message)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quorvel"), message, QMessageBox::Ok, dialogParent());
    // The message can hold a file name; under automatic detection, one that looks like markup
    // would be rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace quorvel
