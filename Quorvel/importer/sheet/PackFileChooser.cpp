/*
 * Runs a modal file dialog and returns the one path picked, or nullopt when the user cancels or
 * the dialog is destroyed while open. exec runs its own event loop, in which the parent may be
 * deleted; the QPointer then turns null.
 */
#include "Quorvel/importer/sheet/PackFileChooser.h"

#include "Quorvel/importer/ImportSheetTexts.h"

#include <QFileDialog>
#include <QPointer>

namespace quorvel {

std::optional<QString> PackFileChooser::choose(QWidget *parent, ImportSheetServices::Choice choice)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    // The dialog has to outlive exec, since the selection is read from it afterwards. It is
    // deleted by hand below, once the paths are copied.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(ImportSheetTexts::chooserMessage());
    dialog->setLabelText(QFileDialog::Accept, ImportSheetTexts::chooserPrompt());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (choice == ImportSheetServices::Choice::folder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(ImportSheetTexts::chooserFilter());
    }
    const bool chosen = dialog->exec() == QDialog::Accepted;
    // The dialog's parent may have gone while it ran.
    if (!dialog)
        return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    delete dialog;
    if (!chosen || files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

} // namespace quorvel
