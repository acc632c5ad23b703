/*
 * Builds the review widgets once in the constructor, then fills them from ImportSheetModel.
 * showScan makes rows and notes again only when the scan differs from the last one shown, and ends
 * in showOptions, which copies ticks, pickers and button state from the model. User actions go the
 * other way, as calls to the model. The page does not refresh itself after them, so showScan or
 * showOptions has to be called when the model changes. The model is held by reference and must
 * outlive the page's use of it.
 */
#include "Quorvel/importer/sheet/ImportReviewPage.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassMenuButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/importer/ImportSheetModel.h"
#include "Quorvel/importer/ImportSheetTexts.h"
#include "Quorvel/importer/sheet/PackEntryRow.h"
#include "Quorvel/importer/sheet/SheetLabels.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace quorvel {

namespace {

// The list's ground: a rounded rectangle of the primary colour, faint.
class ListBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Looked up at each paint, not stored, so a repaint is enough to take on changed colours.
        painter.setBrush(UiColors::withOpacity(UiColors::of(this).primaryLabel, 0.05));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// In a QDialog an auto-default button becomes the default one while it has focus. With that off,
// Enter keeps going to the import button, which the constructor makes the default.
GlassButton *button(const QString &title)
{
    auto *made = new GlassButton(title);
    made->setAutoDefault(false);
    return made;
}

// The order of the choices is part of the contract: the constructor's handlers and showOptions
// work with bare item indexes, not with texts.
QComboBox *picker(const QStringList &choices)
{
    auto *combo = new QComboBox;
    combo->setFont(TextStyles::font(UiTextStyle::body));
    for (const QString &choice : choices)
        combo->addItem(choice);
    return combo;
}

} // namespace

ImportReviewPage::ImportReviewPage(ImportSheetModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The pack line.
    auto *packLine = new QHBoxLayout;
    packLine->setSpacing(8);
    auto *box = new SymbolView(QStringLiteral("shippingbox.fill"), UiColorRole::accent);
    box->setTextSize(TextStyles::pixelSize(UiTextStyle::headline));
    packLine->addWidget(box, 0, Qt::AlignVCenter);
    m_name = SheetLabels::line(QString(), UiTextStyle::headline);
    packLine->addWidget(m_name, 1, Qt::AlignVCenter);
    m_format = SheetLabels::line(QString(), UiTextStyle::caption, UiColorRole::secondaryLabel);
    m_format->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Minimum keeps this label at least as wide as its size hint, so the pack name gives way first
    // when room is short.
    m_format->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    packLine->addWidget(m_format, 0, Qt::AlignVCenter);
    column->addLayout(packLine);

    // The list of scenes or files.
    m_listBackdrop = new ListBackdrop;
    auto *backdropLayout = new QVBoxLayout(m_listBackdrop);
    // The scroll bar stays inside the rounded corners; rows keep 10 all round.
    backdropLayout->setContentsMargins(0, 3, 3, 3);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *rowsWidget = new QWidget;
    rowsWidget->setAutoFillBackground(false);
    m_rowsBox = new QVBoxLayout(rowsWidget);
    // Together with the backdrop's margins these make 10 on each side: 0 + 10 on the left, 3 + 7
    // on the other three.
    m_rowsBox->setContentsMargins(10, 7, 7, 7);
    m_rowsBox->setSpacing(4);
    // Has to stay the last item. showScan inserts the rows before it, and it pushes a short list
    // to the top.
    m_rowsBox->addStretch(1);
    m_scroll->setWidget(rowsWidget);
    backdropLayout->addWidget(m_scroll);
    column->addWidget(m_listBackdrop);

    // Select All and Select None, small.
    auto *selection = new QHBoxLayout;
    selection->setSpacing(6);
    m_selectAll = button(ImportSheetTexts::selectAll());
    m_selectAll->setCompact(true);
    m_selectNone = button(ImportSheetTexts::selectNone());
    m_selectNone->setCompact(true);
    selection->addWidget(m_selectAll);
    selection->addWidget(m_selectNone);
    selection->addStretch(1);
    column->addLayout(selection);

    // The options of the kind of pack.
    m_makePicker = picker({ImportSheetTexts::makeEach(), ImportSheetTexts::makeCombined()});
    m_makeRow = new AdaptiveRow(ImportSheetTexts::makeTitle(), m_makePicker);
    m_makeRow->setToolTip(PlainText::toolTip(ImportSheetTexts::makeHelp()));
    column->addWidget(m_makeRow);

    // The item index goes to chooseCanvas and comes back from canvasIndex, so the picker must list
    // the sizes in the order in which the model counts them.
    QStringList sizes;
    for (const QSizeF &size : standardCanvasSizes())
        sizes << ImportSheetTexts::canvasChoice(size);
    m_canvasPicker = picker(sizes);
    m_canvasRow = new AdaptiveRow(ImportSheetTexts::canvasTitle(), m_canvasPicker);
    m_canvasRow->setToolTip(PlainText::toolTip(ImportSheetTexts::canvasHelp()));
    column->addWidget(m_canvasRow);

    m_webcam = new QCheckBox(PlainText::mnemonicSafe(ImportSheetTexts::webcamToggle()));
    m_webcam->setFont(TextStyles::font(UiTextStyle::body));
    m_webcam->setToolTip(PlainText::toolTip(ImportSheetTexts::webcamHelp()));
    column->addWidget(m_webcam);

    // What the readers left out.
    m_leftOut = new QWidget;
    m_leftOutBox = new QVBoxLayout(m_leftOut);
    m_leftOutBox->setContentsMargins(0, 0, 0, 0);
    m_leftOutBox->setSpacing(4);
    column->addWidget(m_leftOut);

    // The buttons.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_chooseAnother = new GlassMenuButton(ImportSheetTexts::chooseAnother());
    m_chooseAnother->setCompact(false);
    QAction *pack = m_chooseAnother->menu()->addAction(ImportSheetTexts::choosePack());
    pack->setToolTip(ImportSheetTexts::choosePackHelp());
    QAction *folder = m_chooseAnother->menu()->addAction(ImportSheetTexts::chooseFolder());
    folder->setToolTip(ImportSheetTexts::chooseFolderHelp());
    buttons->addWidget(m_chooseAnother, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    // The page connects no action to this button; cancelButton() hands it out for that.
    m_cancel = button(ImportSheetTexts::cancel());
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    m_import = button(ImportSheetTexts::importButtonTitle(0));
    m_import->setProminent(true);
    m_import->setDefault(true);
    buttons->addWidget(m_import, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    // clicked and activated report what the user does, not calls to setChecked or setCurrentIndex.
    // showOptions can therefore write the model's state into these controls without calling the
    // model again.
    connect(m_selectAll, &QPushButton::clicked, this, [this] { m_model.selectAll(true); });
    connect(m_selectNone, &QPushButton::clicked, this, [this] { m_model.selectAll(false); });
    connect(m_makePicker, &QComboBox::activated, this, [this](int index) { m_model.setCombineFiles(index == 1); });
    connect(m_canvasPicker, &QComboBox::activated, this, [this](int index) { m_model.chooseCanvas(index); });
    connect(m_webcam, &QCheckBox::clicked, this, [this](bool checked) { m_model.setFillWithWebcam(checked); });
    // The dialog runs in a queued call: the menu closes before it opens.
    connect(pack, &QAction::triggered, this, [this] {
        // With the page as the context object, a call still in the queue is dropped if the page is
        // destroyed first.
        QMetaObject::invokeMethod(
            this, [this] { m_model.choosePack(ImportSheetModel::Choice::packFile); }, Qt::QueuedConnection);
    });
    connect(folder, &QAction::triggered, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { m_model.choosePack(ImportSheetModel::Choice::folder); }, Qt::QueuedConnection);
    });
    connect(m_import, &QPushButton::clicked, this, [this] { m_model.startImport(); });

    // Comes last because showScan and showOptions use the widgets made above without checking them
    // for null.
    showScan();
}

QString ImportReviewPage::packName() const
{
    return m_name->text();
}

QString ImportReviewPage::formatLabel() const
{
    return m_format->text();
}

void ImportReviewPage::showScan()
{
    const std::optional<PackScan> &scan = m_model.scan();
    // The key flattens what the rows and notes are made from into strings. Anything new that they
    // show has to be added here as well, or a change in it alone would take the early return below
    // and leave the old rows standing.
    QStringList key;
    if (scan) {
        key << scan->name << QString::number(int(scan->format)) << QString::number(m_model.chosenFromJSON());
        for (const PackScene &scene : scan->scenes)
            key << scene.id.toString() << scene.name << scene.summary();
        key << scan->looseFiles << scan->notes;
    }
    // An unchanged scan keeps its row widgets and the scroll position, and only the options are
    // refreshed. An empty key means there is no scan, as a scan adds at least three strings. That
    // case goes on to the rebuild, so old rows are removed and the list still gets its height.
    if (key == m_shownKey && !key.isEmpty()) {
        showOptions();
        return;
    }
    m_shownKey = key;

    // Rows, in the scan's order.
    for (PackEntryRow *row : std::as_const(m_rows))
        delete row;
    // Deleting a row has already taken it out of its layout and ended its connections, so only the
    // dangling pointers are left to drop.
    m_rows.clear();
    if (scan) {
        m_name->setText(scan->name);
        m_format->setText(ImportSheetTexts::formatLabel(scan->format));
        if (scan->format == PackScan::Format::files) {
            for (const QString &file : scan->looseFiles) {
                // The lambda below keeps its own copy of the path, since it is called long after
                // this loop has ended.
                PackEntryRow *row = PackEntryRow::file(file);
                connect(row, &PackEntryRow::toggled, this,
                        [this, file](bool checked) { m_model.setFileChosen(file, checked); });
                m_rows << row;
            }
        } else {
            for (const PackScene &scene : scan->scenes) {
                // Ticks are reported by scene id, not by name, so two scenes with the same name
                // stay independent.
                PackEntryRow *row = PackEntryRow::scene(scene.name, scene.summary());
                connect(row, &PackEntryRow::toggled, this,
                        [this, id = scene.id](bool checked) { m_model.setSceneChosen(id, checked); });
                m_rows << row;
            }
        }
    }
    // Each row goes in at its own index, ahead of the stretch: three rows take positions 0 to 2
    // and the stretch moves to 3.
    for (int index = 0; index < m_rows.size(); ++index)
        m_rowsBox->insertWidget(index, m_rows[index]);
    m_scroll->verticalScrollBar()->setValue(0);

    // "Left out", in the scan's order, then the tip.
    SheetLabels::clear(m_leftOutBox);
    // The heading must be the first item and the only one that is not a note or the tip, because
    // leftOutTexts skips exactly one.
    if (m_model.showsLeftOut()) {
        m_leftOutBox->addWidget(SheetLabels::line(ImportSheetTexts::leftOutHeading(), UiTextStyle::caption,
                                                  UiColorRole::primaryLabel, QFont::DemiBold));
        for (const QString &line : m_model.leftOutLines())
            m_leftOutBox->addWidget(SheetLabels::wrapped(line, UiTextStyle::caption, UiColorRole::secondaryLabel));
        if (m_model.showsFolderTip())
            m_leftOutBox->addWidget(
                SheetLabels::wrapped(ImportSheetTexts::folderTip(), UiTextStyle::caption, UiColorRole::orange));
    }
    m_leftOut->setVisible(m_model.showsLeftOut());
    // Measures the rows, so it has to run after they are in the layout.
    fitList();
    showOptions();
}

void ImportReviewPage::showOptions()
{
    const std::optional<PackScan> &scan = m_model.scan();
    if (scan) {
        const bool files = scan->format == PackScan::Format::files;
        // Row and scan entry are matched by position alone, which holds because showScan made the
        // rows in the scan's order. After the model gets a new scan, showScan has to run before
        // this method, or ticks would be read for the wrong entries.
        for (int index = 0; index < m_rows.size(); ++index) {
            m_rows[index]->setChecked(files ? m_model.isFileChosen(scan->looseFiles.value(index))
                                            : m_model.isSceneChosen(scan->scenes.value(index).id));
        }
    }
    m_makeRow->setVisible(m_model.showsMakePicker());
    m_makePicker->setCurrentIndex(m_model.options().combineFiles ? 1 : 0);
    m_canvasRow->setVisible(m_model.showsCanvasPicker());
    m_canvasPicker->setCurrentIndex(m_model.canvasIndex());
    m_webcam->setVisible(m_model.showsWebcamToggle());
    m_webcam->setChecked(m_model.options().fillWithWebcam);
    m_import->setText(PlainText::mnemonicSafe(m_model.importButtonTitle()));
    m_import->setEnabled(m_model.canImport());
}

// Starts at 1 to pass over the heading. When nothing is left out the layout is empty, the loop
// does not run and the list comes back empty.
QStringList ImportReviewPage::leftOutTexts() const
{
    QStringList texts;
    for (int index = 1; index < m_leftOutBox->count(); ++index) {
        if (auto *label = qobject_cast<ElidedLabel *>(m_leftOutBox->itemAt(index)->widget()))
            texts << label->text();
    }
    return texts;
}

void ImportReviewPage::fitList()
{
    // As tall as the rows, within the list's bounds; beyond them it scrolls.
    m_scroll->widget()->adjustSize();
    // The 6 is the backdrop's margin of 3 above and 3 below. Rows of 80 give 86, which is raised
    // to 120; rows of 180 give 186, used as it is; rows of 300 give 306, which is held at 220 and
    // scrolls.
    const int rowsHeight = m_scroll->widget()->sizeHint().height() + 6;
    m_listBackdrop->setFixedHeight(std::clamp(rowsHeight, minimumListHeight, maximumListHeight));
}

} // namespace quorvel
