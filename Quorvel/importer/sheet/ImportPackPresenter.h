#pragma once

#include "Quorvel/importer/ImportSheetServices.h"

#include <QList>

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace quorvel {

class TemplateEdits;
class ImportPackSheet;
class PackAssetStore;

// Shows the import sheet. The sheet's model belongs to an owner that lives on
// after the sheet (the application model): a sheet closed while a run goes on
// still has its templates added, onImported called and the unpacked pack
// removed; the model goes once the sheet is closed and nothing runs.
class ImportPackPresenter {
public:
    // Given the templates as the model added them; empty when nothing was.
    using OnImported = std::function<void(const QList<Template> &added)>;

    // The sheet of the sidebar's "Import Overlay Pack…": packs are read with
    // the standard readers and imported into the shared template store, pack
    // fonts refresh the list the text editors offer, and the templates go to
    // the application model (in a new folder named after the pack when there
    // are two or more), then to onImported. The application model owns the
    // sheet's model.
    static ImportPackSheet *present(QWidget *parentWindow, TemplateEdits &model, OnImported onImported);

    // The same services over another asset store (tests).
    static ImportSheetServices services(TemplateEdits &model, std::shared_ptr<PackAssetStore> assets,
                                        OnImported onImported);

    // Opens the sheet window-modally over the window and returns it; it is
    // deleted when closed. Without a chooser in the services, the sheet's own
    // open dialogs are used.
    static ImportPackSheet *present(QWidget *parentWindow, ImportSheetServices services, QObject *owner);
};

} // namespace quorvel
