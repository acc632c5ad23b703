/*
 * Builds the services an import needs, wraps them in a model that belongs to the owner, and opens
 * a sheet on that model. Sheet and model have separate lifetimes: the sheet is deleted on close,
 * the model when it signals that it is released. If the model goes first, the sheet is closed.
 */
#include "Quorvel/importer/sheet/ImportPackPresenter.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/importer/ImportSheetModel.h"
#include "Quorvel/importer/TemplateStoreAssets.h"
#include "Quorvel/importer/sheet/ImportPackSheet.h"
#include "Quorvel/importer/sheet/PackFileChooser.h"

#include "Quorvel/store/AssetLibrary.h"
#include "Quorvel/store/TemplateStore.h"

#include <QPointer>

#include <memory>

namespace quorvel {

ImportPackSheet *ImportPackPresenter::present(QWidget *parentWindow, TemplateEdits &model, OnImported onImported)
{
    auto assets = std::make_shared<TemplateStoreAssets>(TemplateStore::shared(), AssetLibrary::shared());
    return present(parentWindow, services(model, std::move(assets), std::move(onImported)), &model);
}

ImportSheetServices ImportPackPresenter::services(TemplateEdits &model, std::shared_ptr<PackAssetStore> assets,
                                                  OnImported onImported)
{
    ImportSheetServices made = ImportSheetServices::packImport(std::move(assets), &model.fonts().familyCache());
    // The services can outlive the list, so it is held weakly; once it is gone, nothing is added
    // and the result is empty.
    made.addImportedTemplates = [list = QPointer<TemplateList>(&model.list())](const QList<Template> &templates,
                                                                               const std::optional<QString> &folder) {
        return list ? list->addImportedTemplates(templates, folder) : QList<Template>();
    };
    made.onImported = std::move(onImported);
    return made;
}

ImportPackSheet *ImportPackPresenter::present(QWidget *parentWindow, ImportSheetServices services, QObject *owner)
{
    // The open dialogs sit over the sheet, which exists only once the model does.
    auto dialogParent = std::make_shared<QPointer<QWidget>>();
    if (!services.choose) {
        // The lambda shares the holder, which is filled further down once the sheet exists. A copy
        // of the pointer itself would stay null.
        services.choose = [dialogParent](ImportSheetServices::Choice choice) {
            return PackFileChooser::choose(*dialogParent, choice);
        };
    }
    auto *model = new ImportSheetModel(std::move(services), owner);
    // The signal comes from the model itself, so deletion waits until its handlers have returned.
    QObject::connect(model, &ImportSheetModel::released, model, &QObject::deleteLater);

    auto *sheet = new ImportPackSheet(*model, parentWindow);
    *dialogParent = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // An owner that goes (the application quitting) takes the sheet along.
    QObject::connect(model, &QObject::destroyed, sheet, &QWidget::close);
    // Returns at once, with the sheet still open, so the caller gets a live pointer.
    sheet->open();
    return sheet;
}

} // namespace quorvel
