/*
 * Fills a set of callbacks with modal dialogs and store calls. The callbacks capture a guarded
 * window pointer or a plain store pointer by value, so they can run long after the function that
 * made them has returned.
 */
#include "Quorvel/editor/sidebar/TemplateFilePanels.h"

#include "Quorvel/store/AsyncTask.h"
#include "Quorvel/store/TemplateStore.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

namespace quorvel {

namespace {

QString startFolder()
{
    // The location is empty when the platform can name none.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

TemplateFileServices TemplateFilePanels::standard(QWidget *parent, TemplateStore *store)
{
    // If the window is destroyed first, this pointer turns null and later dialogs open without a
    // parent.
    const QPointer<QWidget> window(parent);
    const auto theStore = [store]() -> TemplateStore & { return store ? *store : TemplateStore::shared(); };
    TemplateFileServices files;
    files.importTemplate = [theStore](const QString &path) {
        // The store is resolved before the work is handed over, and the task then holds a
        // reference to it, so the store must outlive the task; the path is copied.
        TemplateStore &store = theStore();
        return runDetached([&store, path] { return store.importTemplateHolding(path); });
    };
    files.releaseAssets = [theStore](const QStringList &assetIDs) { theStore().releaseAssets(assetIDs); };
    files.exportTemplate
        = [theStore](const Template &tpl, const QString &path) { theStore().exportTemplate(tpl, path); };
    files.chooseImportFiles = [window] {
        QFileDialog dialog(window, QStringLiteral("Import Template"), startFolder(),
                           TemplateFileServices::nameFilter());
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };
    files.chooseExportFile = [window](const QString &proposedName) -> std::optional<QString> {
        QFileDialog dialog(window, QStringLiteral("Export Template"), startFolder(),
                           TemplateFileServices::nameFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(TemplateFileServices::extension());
        dialog.selectFile(proposedName);
        // Cancelling and an empty choice both give no path, which keeps `first()` valid below.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    };
    files.showError = [window](const QString &message) {
        QMessageBox box(QMessageBox::Warning, QString(), message, QMessageBox::Ok, window);
        // Text that looks like markup, in a file name for instance, is shown as written instead of
        // being rendered.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    return files;
}

} // namespace quorvel
