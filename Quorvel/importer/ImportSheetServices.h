#pragma once

#include "Quorvel/importer/ImportOptions.h"
#include "Quorvel/importer/ImportResult.h"
#include "Quorvel/importer/PackImporter.h"
#include "Quorvel/importer/PackScan.h"
#include "Quorvel/model/Template.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class CancellationToken;
class FontFamilyCache;
class PackAssetStore;

// What the import sheet's model calls outside itself. The scan and the run
// are synchronous and run on the model's worker threads; everything else is
// called on the main thread.
struct ImportSheetServices {
    // The two kinds of open dialog: pack files (.zip, .overlay, .json) or a
    // folder. Linux file dialogs cannot offer both at once.
    enum class Choice { packFile, folder };

    // Reads what the user chose; throws ImportError, or ImportCancelled once
    // cancel is set.
    using Scan = std::function<PackScan(const QString &chosen, const CancellationToken &cancel)>;
    // Imports the chosen scenes or files; never throws.
    using Run = std::function<ImportResult(const PackScan &scan, const ImportOptions &options,
                                           const PackImporter::Progress &progress, const CancellationToken &cancel)>;
    // Lets a run's held assets go (its templates are in the list) or removes
    // them (they never will be).
    using Assets = std::function<void(ImportResult &result)>;
    // Adds the templates to the template list, in the folder when given (made
    // unique); returns them as added.
    using AddTemplates
        = std::function<QList<Template>(const QList<Template> &templates, const std::optional<QString> &folder)>;
    using Imported = std::function<void(const QList<Template> &added)>;
    // Runs an open dialog; absent when the user cancelled.
    using Choose = std::function<std::optional<QString>(Choice choice)>;

    Scan scan;
    Run run;
    Assets releaseAssets;
    Assets discardAssets;
    AddTemplates addImportedTemplates;
    Imported onImported;
    Choose choose;

    // The scan with the standard readers and the run into a store; a run that
    // installs fonts refreshes fontFamilies (when given). The store must stay
    // usable from worker threads while a run is in flight.
    static ImportSheetServices packImport(std::shared_ptr<PackAssetStore> assets, FontFamilyCache *fontFamilies);
};

} // namespace quorvel
