/*
 * Builds the background rows once in the constructor and from then on only shows, hides and fills
 * them. User input goes from a control through BackgroundRules or a lens into the template, and
 * refresh() carries the stored state back to the controls. The kind decides which of the colour,
 * gradient and picture rows is visible, while the warning depends on the template's layers as
 * well.
 */
#include "Quorvel/inspector/BackgroundSection.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/FitContainer.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/inspector/BackgroundRules.h"
#include "Quorvel/inspector/ColourWell.h"
#include "Quorvel/inspector/FillEditors.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/PictureThumbnail.h"
#include "Quorvel/inspector/SegmentedControl.h"

#include <QBoxLayout>
#include <QComboBox>

#include <array>

namespace quorvel {

namespace {

// The order here is the order of the segments and of the pop-up entries. Titles are built from
// this array and a chosen index is looked up in it again, so reordering it keeps labels and
// choices matched.
constexpr std::array kinds{BackgroundKind::none, BackgroundKind::color, BackgroundKind::gradient,
                           BackgroundKind::image};
// Plays the same part for the fit pop-up: position 1, for example, is both the entry titled Fill
// and the value written when it is picked.
constexpr std::array fits{ImageFit::fit, ImageFit::fill, ImageFit::stretch};

int indexOfKind(BackgroundKind kind)
{
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == kind)
            return int(i);
    return -1;
}

int indexOfFit(ImageFit fit)
{
    for (std::size_t i = 0; i < fits.size(); ++i)
        if (fits[i] == fit)
            return int(i);
    return -1;
}

} // namespace

// The lens and the picture access are kept as members of the section's own, but the selection is
// held by reference and must outlive it. m_background is derived from the same lens as m_lens, so
// writes through one are what refresh() reads through the other.
BackgroundSection::BackgroundSection(const TemplateLens &lens, EditorSelection &selection, PictureAccess pictures,
                                     QWidget *parent)
    : InspectorPart(parent),
      m_lens(lens),
      m_background(BackgroundRules::lens(lens)),
      m_selection(selection),
      m_pictures(std::move(pictures)),
      m_section(new InspectorSection(BackgroundRules::header, this)),
      m_typePicker(new FitContainer),
      m_colour(new ColourWell(false))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);

    // Type: segments centred in the row where they fit, else a pop-up.
    QStringList titles;
    for (BackgroundKind kind : kinds)
        titles << BackgroundRules::kindTitle(kind);
    m_typeSegments = new SegmentedControl(titles);
    m_typeSegments->setAccessibleName(BackgroundRules::typeTitle);
    auto *segmentsForm = new QWidget;
    auto *segmentsLayout = new QHBoxLayout(segmentsForm);
    segmentsLayout->setContentsMargins(0, 0, 0, 0);
    segmentsLayout->addWidget(m_typeSegments, 0, Qt::AlignCenter);
    m_typePopUp = new QComboBox;
    m_typePopUp->addItems(titles);
    m_typePopUp->setAccessibleName(BackgroundRules::typeTitle);
    InspectorKit::clickFocus(m_typePopUp);
    m_typePicker->addForm(segmentsForm);
    m_typePicker->addForm(InspectorKit::labelled(BackgroundRules::typeTitle, m_typePopUp));
    m_typePicker->setToolTip(PlainText::toolTip(BackgroundRules::typeHelp));
    m_section->addRow(m_typePicker);

    m_colour->setAccessibleName(BackgroundRules::colourTitle);
    m_colourRow = InspectorKit::labelled(BackgroundRules::colourTitle, m_colour);
    m_section->addRow(m_colourRow);

    // The editor receives a lens on the fill alone, so the kind, picture and fit stay out of its
    // reach.
    m_gradient
        = FillEditors::make(BackgroundRules::gradientTitle, m_background.member(&TemplateBackground::fill), true);
    m_section->addRows(m_gradient);
    m_section->addRow(makePictureRow());
    m_section->addRow(makeWarning());
    m_section->setFooter(BackgroundRules::footer);

    connect(m_typeSegments, &SegmentedControl::activated, this, [this](int index) { setKind(kinds[index]); });
    // QComboBox emits activated only for a user's choice, not when the index is set in code, so
    // refresh() can update the pop-up without causing another write.
    connect(m_typePopUp, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(kinds.size()))
            setKind(kinds[index]);
    });
    // The handler captures a copy of the lens, and passing this as context ends the connection
    // when the section is destroyed.
    const FieldLens<TemplateBackground> background = m_background;
    connect(m_colour, &ColourWell::colorPicked, this, [background](const QColor &colour) {
        background.edit([&colour](TemplateBackground &value) {
            value = BackgroundRules::withColour(value, RGBA::fromColor(colour));
        });
    });
    // Has to come last, since refresh() uses the widgets created above, including those from
    // makePictureRow() and makeWarning().
    refresh();
}

// Creates the thumbnail, button and fit pop-up without loading a picture; that waits until
// refresh() meets an image background. The row has no parent until the caller adds it to the
// section.
QWidget *BackgroundSection::makePictureRow()
{
    m_pictureRow = new QWidget;
    auto *row = new QHBoxLayout(m_pictureRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_thumbnail = new PictureThumbnail;
    row->addWidget(m_thumbnail, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    m_chooseImage = new GlassButton(BackgroundRules::chooseImageTitle);
    m_chooseImage->setToolTip(PlainText::toolTip(BackgroundRules::chooseImageHelp));
    InspectorKit::clickFocus(m_chooseImage);
    column->addWidget(m_chooseImage, 0, Qt::AlignLeft);
    m_fit = new QComboBox;
    for (ImageFit fit : fits)
        m_fit->addItem(BackgroundRules::fitTitleOf(fit));
    m_fit->setAccessibleName(BackgroundRules::fitTitle);
    InspectorKit::clickFocus(m_fit);
    auto *fitRow = new QHBoxLayout;
    fitRow->setSpacing(6);
    auto *fitTitle = new ElidedLabel(BackgroundRules::fitTitle);
    fitTitle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fitRow->addWidget(fitTitle, 0, Qt::AlignVCenter);
    fitRow->addWidget(m_fit, 0, Qt::AlignVCenter);
    fitRow->addStretch(1);
    // A layout cannot carry a tool tip, so this widget wraps the title and pop-up and lets one
    // help text cover both.
    auto *fitHolder = new QWidget;
    fitHolder->setLayout(fitRow);
    fitRow->setContentsMargins(0, 0, 0, 0);
    fitHolder->setToolTip(PlainText::toolTip(BackgroundRules::fitHelp));
    column->addWidget(fitHolder, 0, Qt::AlignLeft);
    column->addStretch(1);
    row->addLayout(column, 1);

    connect(m_chooseImage, &GlassButton::clicked, this, &BackgroundSection::chooseImage);
    const FieldLens<TemplateBackground> background = m_background;
    connect(m_fit, &QComboBox::activated, this, [background](int index) {
        if (index >= 0 && index < int(fits.size()))
            background.edit([fit = fits[index]](TemplateBackground &value) { value.fit = fit; });
    });
    return m_pictureRow;
}

QWidget *BackgroundSection::makeWarning()
{
    m_warning = new QWidget;
    auto *column = new QVBoxLayout(m_warning);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(InspectorKit::note(BackgroundRules::webcamWarning, UiTextStyle::callout));
    m_makeSmaller = new GlassButton(BackgroundRules::makeWebcamSmallerTitle);
    m_makeSmaller->setProminent(true);
    m_makeSmaller->setCompact(true);
    m_makeSmaller->setToolTip(PlainText::toolTip(BackgroundRules::makeWebcamSmallerHelp));
    InspectorKit::clickFocus(m_makeSmaller);
    column->addWidget(m_makeSmaller, 0, Qt::AlignLeft);
    connect(m_makeSmaller, &GlassButton::clicked, this, &BackgroundSection::makeWebcamSmaller);
    return m_warning;
}

void BackgroundSection::setKind(BackgroundKind kind)
{
    BackgroundRules::setKind(m_background, kind, m_pictures);
    // A choice that wrote nothing (a cancelled panel) sends no change: the
    // picker shows the stored kind again by itself.
    refresh();
}

// Unlike the picker in setKind(), the button displays no choice that a cancel would have to undo,
// so no refresh() follows.
void BackgroundSection::chooseImage()
{
    BackgroundRules::chooseImage(m_background, m_pictures);
}

void BackgroundSection::makeWebcamSmaller()
{
    // The selection moves only after the layer has been written, so it never points at an id that
    // was not inserted. If the template is gone, the current selection stays.
    if (const std::optional<QUuid> id = BackgroundRules::makeWebcamSmaller(m_lens))
        m_selection.setSelectedLayerID(*id);
}

void BackgroundSection::refresh()
{
    // Without a template the controls keep what they last showed.
    const std::optional<Template> tpl = m_lens.read();
    if (!tpl)
        return;
    // A template with no background yields kind none, which is index 0 in kinds, and the colour,
    // gradient and picture rows all hide.
    const TemplateBackground background = BackgroundRules::background(*tpl);
    const int kindIndex = indexOfKind(background.kind);
    // Both forms of the picker are updated, so the right kind shows whichever one the available
    // width allows.
    m_typeSegments->setCurrentIndex(kindIndex);
    InspectorKit::showIndex(m_typePopUp, kindIndex);

    m_colourRow->setVisible(background.kind == BackgroundKind::color);
    m_colour->setColor(background.fill.color.qColor());
    m_gradient->setVisible(background.kind == BackgroundKind::gradient);
    // The gradient editor is skipped while hidden. The refresh that reveals it also runs this
    // line, so it appears with the current fill.
    if (background.kind == BackgroundKind::gradient)
        m_gradient->refresh();
    m_pictureRow->setVisible(background.kind == BackgroundKind::image);
    if (background.kind == BackgroundKind::image) {
        // Remembers the last picture shown, so that a refresh after a fit change, say from Fit to
        // Fill, does not fetch the same image again. The id survives a switch to another kind, as
        // the thumbnail keeps its picture while hidden.
        if (background.assetID != m_shownAsset) {
            m_shownAsset = background.assetID;
            // The picture function may be unset, so it is tested before the call; without it or an
            // asset, the thumbnail gets a null image.
            m_thumbnail->setPicture(background.assetID && m_pictures.picture ? m_pictures.picture(*background.assetID)
                                                                             : QImage());
        }
        InspectorKit::showIndex(m_fit, indexOfFit(background.fit));
    }
    m_warning->setVisible(BackgroundRules::needsWebcamWarning(*tpl));
}

} // namespace quorvel
