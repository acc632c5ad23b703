#pragma once

#include "Quorvel/model/Template.h"
#include "Quorvel/store/ImportedTemplate.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

// What the template list needs to move template files in and out: the
// store's reading and writing, the file panels and the alert for a failure.
// The panels and alerts are modal; tests put fakes in their place.
struct TemplateFileServices {
    // Reads a template file into the store off the main thread. The future
    // gives the template, its new asset files held from the sweep, or fails
    // with the import's error (an ImportError, or another exception).
    std::function<QFuture<ImportedTemplate>(const QString &path)> importTemplate;
    // Lets the sweep take an import's asset files again, once its template
    // is in the list.
    std::function<void(const QStringList &assetIDs)> releaseAssets;
    // Writes a template file; throws ImportError when it cannot.
    std::function<void(const Template &tpl, const QString &path)> exportTemplate;
    // The files chosen in an open panel, in its order; empty when cancelled.
    std::function<QStringList()> chooseImportFiles;
    // The file chosen in a save panel that proposes the name; none when
    // cancelled.
    std::function<std::optional<QString>(const QString &proposedName)> chooseExportFile;
    // A modal alert showing the failure's own message.
    std::function<void(const QString &message)> showError;

    // The name filter both panels use.
    static QString nameFilter();
    // The file extension of template files.
    static QString extension();
};

} // namespace quorvel
