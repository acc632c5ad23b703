/*
 * Wires the pack importer into the callbacks that the import sheet's model calls. The scan reads a
 * pack, the run turns the chosen parts into a result, and that result then goes to either the
 * release or the discard callback.
 */
#include "Quorvel/importer/ImportSheetServices.h"

#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/PackAssetStore.h"
#include "Quorvel/importer/PackReaders.h"

namespace quorvel {

ImportSheetServices ImportSheetServices::packImport(std::shared_ptr<PackAssetStore> assets,
                                                    FontFamilyCache *fontFamilies)
{
    // addImportedTemplates, onImported and choose stay empty here; the caller has to fill them
    // before they are called.
    ImportSheetServices services;
    services.scan = [](const QString &chosen, const CancellationToken &cancel) {
        return PackScan::scan(chosen, PackReaders::standard(cancel), cancel);
    };
    // The captured shared pointer keeps the store alive; fontFamilies is a plain pointer and must
    // outlive the run.
    services.run = [assets, fontFamilies](const PackScan &scan, const ImportOptions &options,
                                          const PackImporter::Progress &progress, const CancellationToken &cancel) {
        PackImporter importer(*assets, fontFamilies);
        return importer.run(scan, options.sceneIDs, options.fileURLs, options.fillWithWebcam, options.combineFiles,
                            progress, options.canvas.width(), cancel);
    };
    services.releaseAssets = [assets](ImportResult &result) { PackImporter(*assets).releaseAssets(result); };
    services.discardAssets = [assets](ImportResult &result) { PackImporter(*assets).discardAssets(result); };
    return services;
}

} // namespace quorvel
