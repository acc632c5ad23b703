/*
 * Presents an import model as a dialog with five pages in one column, of which the page for the
 * current stage is visible. Clicks and drops go to the model; its signals come back to refresh a
 * page and then the sheet's height. Every ending by button runs through done, which tells the
 * model that the sheet has closed. The model can be deleted before the sheet, so it is held in a
 * QPointer.
 */
#include "Quorvel/importer/sheet/ImportPackSheet.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/importer/ImportSheetModel.h"
#include "Quorvel/importer/ImportSheetTexts.h"
#include "Quorvel/importer/sheet/ImportChoosePage.h"
#include "Quorvel/importer/sheet/ImportDonePage.h"
#include "Quorvel/importer/sheet/ImportProgressPage.h"
#include "Quorvel/importer/sheet/ImportReadingPage.h"
#include "Quorvel/importer/sheet/ImportReviewPage.h"
#include "Quorvel/importer/sheet/SheetLabels.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

namespace quorvel {

using Stage = ImportSheetModel::Stage;

ImportPackSheet::ImportPackSheet(ImportSheetModel &model, QWidget *parent) : QDialog(parent), m_model(&model)
{
    setWindowTitle(ImportSheetTexts::title());
    setWindowModality(Qt::WindowModal);
    setAcceptDrops(true);
    setFixedWidth(sheetWidth);
    GlassStyle::setCompactDefault(this, false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(16);
    // By default the layout would set a minimum size on the sheet and compete with the fixed
    // height from fitToContent.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(
        SheetLabels::line(ImportSheetTexts::title(), UiTextStyle::title3, UiColorRole::primaryLabel, QFont::DemiBold));
    header->addWidget(
        SheetLabels::wrapped(ImportSheetTexts::subtitle(), UiTextStyle::callout, UiColorRole::secondaryLabel));
    column->addLayout(header);

    m_choose = new ImportChoosePage;
    m_reading = new ImportReadingPage;
    m_review = new ImportReviewPage(model);
    m_progress = new ImportProgressPage;
    m_done = new ImportDonePage;
    // All pages share the column; a layout gives no space to hidden ones, so the visible page gets
    // the whole stretch.
    for (QWidget *page :
         {static_cast<QWidget *>(m_choose), static_cast<QWidget *>(m_reading), static_cast<QWidget *>(m_review),
          static_cast<QWidget *>(m_progress), static_cast<QWidget *>(m_done)})
        column->addWidget(page, 1);

    connect(m_choose->cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_choose->choosePackButton(), &QPushButton::clicked, this,
            [this] { m_model->choosePack(ImportSheetModel::Choice::packFile); });
    connect(m_choose->chooseFolderButton(), &QPushButton::clicked, this,
            [this] { m_model->choosePack(ImportSheetModel::Choice::folder); });
    connect(m_review->cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_done->doneButton(), &QPushButton::clicked, this, &QDialog::accept);

    // showStage also rereads the progress text and fraction, so the signal refreshes the importing
    // page even when the page stays the same.
    connect(&model, &ImportSheetModel::stageChanged, this, &ImportPackSheet::showStage);
    connect(&model, &ImportSheetModel::errorChanged, this, [this] {
        m_choose->setError(m_model->error());
        fitToContent();
    });
    const auto showScan = [this] {
        m_review->showScan();
        fitToContent();
    };
    connect(&model, &ImportSheetModel::scanChanged, this, showScan);
    connect(&model, &ImportSheetModel::chosenFromJSONChanged, this, showScan);
    connect(&model, &ImportSheetModel::optionsChanged, this, [this] {
        m_review->showOptions();
        fitToContent();
    });

    // Signals tell only of later changes, so what the model already holds is shown by hand.
    // showStage comes last because it measures the filled pages.
    m_choose->setError(model.error());
    m_review->showScan();
    showStage();
}

// After an ordinary close with the model still alive this is a second sheetClosed, so that call
// has to bear repeating.
ImportPackSheet::~ImportPackSheet()
{
    // Gone without being closed (its window went): the same as a close.
    if (m_model)
        m_model->sheetClosed();
}

QWidget *ImportPackSheet::currentPage() const
{
    if (!m_model)
        return nullptr;
    switch (m_model->stage()) {
    case Stage::review:
        return m_review;
    case Stage::importing:
        return m_progress;
    case Stage::done:
        return m_done;
    case Stage::choose:
        return m_choose;
    case Stage::reading:
        return m_reading;
    }
    // Reached only by a value outside the listed stages.
    return m_choose;
}

void ImportPackSheet::showStage()
{
    if (!m_model)
        return;
    // A page is filled before it is shown, so that the fit at the end measures its new content.
    if (m_model->stage() == Stage::importing)
        m_progress->showProgress(m_model->progressText(), m_model->progressFraction());
    if (m_model->stage() == Stage::review)
        m_review->showOptions();
    if (m_model->stage() == Stage::done)
        m_done->showSummary(m_model->doneSummary());
    QWidget *current = currentPage();
    for (QWidget *page :
         {static_cast<QWidget *>(m_choose), static_cast<QWidget *>(m_reading), static_cast<QWidget *>(m_review),
          static_cast<QWidget *>(m_progress), static_cast<QWidget *>(m_done)})
        page->setVisible(page == current);
    fitToContent();
}

void ImportPackSheet::fitToContent()
{
    QLayout *column = layout();
    // Drops the cached size hints, which could still describe the page shown before.
    column->invalidate();
    // Wrapped text grows taller as it gets narrower, so the height is asked for at the sheet's
    // fixed width.
    const int height
        = column->hasHeightForWidth() ? column->totalHeightForWidth(sheetWidth) : column->totalSizeHint().height();
    // Content of 280 gives the minimum of 320; content of 410 gives 410.
    const int fitted = std::max(minimumSheetHeight, height);
    if (minimumHeight() != fitted || maximumHeight() != fitted)
        setFixedHeight(fitted);
}

// Accept, reject and the window's close all arrive here, so one override covers them. Deletion on
// close is deferred to the event loop, which keeps m_model usable after the base call.
void ImportPackSheet::done(int result)
{
    QDialog::done(result);
    if (m_model)
        m_model->sheetClosed();
}

void ImportPackSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Reading and importing offer no button to leave by.
        const Stage stage = m_model ? m_model->stage() : Stage::choose;
        // QDialog would turn Escape into reject and close the sheet; accepting the event also
        // keeps it from travelling on to the parent.
        if (stage == Stage::reading || stage == Stage::importing) {
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool ImportPackSheet::acceptsDrop(const QMimeData *data) const
{
    // The null checks come first, so dropEvent can use m_model and the mime data once this returns
    // true.
    return m_model && data && data->hasUrls() && m_model->acceptsDrops()
        && ImportSheetModel::droppedPack(data->urls()).has_value();
}

void ImportPackSheet::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImportPackSheet::dragMoveEvent(QDragMoveEvent *event)
{
    // Asked again at each move, as the model's stage can change while the drag hovers.
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImportPackSheet::dropEvent(QDropEvent *event)
{
    // The drop is accepted only if the model takes the pack; a refusal by dropPack is reported to
    // the drag's source as ignored.
    if (acceptsDrop(event->mimeData()) && m_model->dropPack(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImportPackSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is looked up at each paint, so a changed appearance shows at the next one.
    painter.fillRect(rect(), MaterialSurface::opaqueColor(UiColors::of(this), UiMaterial::window));
}

} // namespace quorvel
