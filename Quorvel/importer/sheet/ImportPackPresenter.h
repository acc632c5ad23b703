#pragma once

#include "Quorvel/importer/ImportSheetServices.h"

#include <QList>

#include <functional>

class QObject;
class QWidget;

namespace quorvel {

class ImportPackSheet;

// Shows the import sheet. The sheet's model belongs to an owner that lives on
// after the sheet (the application model): a sheet closed while a run goes on
// still has its templates added, onImported called and the unpacked pack
// removed; the model goes once the sheet is closed and nothing runs.
class ImportPackPresenter {
public:
    // Opens the sheet window-modally over the window and returns it; it is
    // deleted when closed. Without a chooser in the services, the sheet's own
    // open dialogs are used.
    static ImportPackSheet *present(QWidget *parentWindow, ImportSheetServices services, QObject *owner);
};

} // namespace quorvel
