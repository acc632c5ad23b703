/*
 * Shows a video layer's settings and starts the two longer jobs on it, replacing the video and
 * resizing the layer. Loop, fit and corner radius are written through a lens on the VideoContent,
 * while the two jobs go to VideoLayerWork with the whole layer. refresh() reads the content back
 * and asks for the video's pixel size, whose answer arrives later through showInfo(). The size
 * line and the resize share one size lookup.
 */
#include "Quorvel/inspector/VideoInspector.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/controls/SymbolIcon.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/InspectorToggle.h"
#include "Quorvel/inspector/MediaInspectorRules.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPainter>

namespace quorvel {

// The film symbol on a faint rounded plate.
class VideoInspector::Thumbnail : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {56, 40}; }
    // Equal to the hint, so a narrow column can't squeeze the plate below 56 by 40.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const UiPalette &palette = UiColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A copy, so the lower alpha stays out of the shared palette.
        QColor plate = palette.primaryLabel;
        plate.setAlphaF(0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(plate);
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
        const double edge = SymbolIcon::pixelSizeForText(TextStyles::pixelSize(UiTextStyle::title2));
        // The centre is taken in floating point: a 56 by 40 plate gives (28, 20), where
        // QRect::center() would round to (27, 19). An edge of 20 then puts the symbol's corner at
        // (18, 10).
        const QPointF centre = QRectF(rect()).center();
        SymbolIcon::paint(painter, QRectF(centre.x() - edge / 2, centre.y() - edge / 2, edge, edge),
                          QStringLiteral("film"), palette.secondaryLabel);
    }
};

// m_sizes is declared before m_sizeLine, which is built from it. The size callback ends in
// m_infoLabel, still null at this point, so no lookup may start before makeVideoRow() has run; the
// first comes from refresh() at the end. The model is held by reference and must outlive the
// inspector.
VideoInspector::VideoInspector(TemplateEdits &model, const LayerLens &layer, MediaServices services,
                               VideoLayerWork::SizeLookup sizes, QWidget *parent)
    : InspectorPart(parent),
      m_model(model),
      m_layer(layer),
      m_content(contentLens<VideoContent>(layer)),
      m_services(services),
      m_sizes(std::move(sizes)),
      m_sizeLine(this, m_sizes,
                 [this](const QString &, const std::optional<QSize> &size) {
                     // A lookup that ends without a size shows the missing-video text.
                     showInfo(size ? MediaInspectorRules::pixelSizeText(*size) : MediaInspectorRules::videoMissing);
                 }),
      m_section(new InspectorSection(MediaInspectorRules::videoHeader, this)),
      m_loop(new InspectorToggle(MediaInspectorRules::loopTitle, MediaInspectorRules::loopHelp)),
      m_fit(new QComboBox),
      m_cornerRadius(new SliderRow(
          {MediaInspectorRules::cornerRadiusTitle, 0, 300, 1, QString(), 0, MediaInspectorRules::videoCornerHelp}))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);

    // Creates the two buttons and the info label, which refresh() uses without a null check.
    m_section->addRow(makeVideoRow());
    InspectorKit::clickFocus(m_loop);
    m_section->addRow(m_loop);
    // Rows follow the order of fits, so a row number is also an index into it, both in the handler
    // below and in refresh().
    for (ImageFit fit : MediaInspectorRules::fits)
        m_fit->addItem(MediaInspectorRules::fitTitle(fit));
    m_fit->setAccessibleName(MediaInspectorRules::fitLabel);
    InspectorKit::clickFocus(m_fit);
    m_section->addRow(InspectorKit::labelled(MediaInspectorRules::fitLabel, m_fit, MediaInspectorRules::videoFitHelp));
    InspectorKit::clickFocus(m_cornerRadius);
    m_section->addRow(m_cornerRadius);
    m_section->addRow(InspectorKit::note(MediaInspectorRules::videoNote, UiTextStyle::caption));

    const FieldLens<VideoContent> lens = m_content;
    connect(m_loop, &InspectorToggle::clicked, this,
            [lens](bool loop) { lens.edit([loop](VideoContent &c) { c.loop = loop; }); });
    // activated comes only from the user's choice, so showing the stored fit doesn't write it
    // again. The range check keeps a row of -1 away from the array.
    connect(m_fit, &QComboBox::activated, this, [lens](int row) {
        if (row >= 0 && row < int(MediaInspectorRules::fits.size()))
            lens.edit([fit = MediaInspectorRules::fits[row]](VideoContent &c) { c.fit = fit; });
    });
    connect(m_cornerRadius, &SliderRow::valueEdited, this,
            [lens](double radius) { lens.edit([radius](VideoContent &c) { c.cornerRadius = radius; }); });
    refresh();
}

QWidget *VideoInspector::makeVideoRow()
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new Thumbnail, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    m_replace = new GlassButton(MediaInspectorRules::replaceVideoTitle);
    m_replace->setCompact(true);
    m_replace->setToolTip(PlainText::toolTip(MediaInspectorRules::replaceVideoHelp));
    InspectorKit::clickFocus(m_replace);
    column->addWidget(m_replace, 0, Qt::AlignLeft);
    m_originalSize = new GlassButton(MediaInspectorRules::originalSizeTitle);
    m_originalSize->setCompact(true);
    m_originalSize->setToolTip(PlainText::toolTip(MediaInspectorRules::videoOriginalSizeHelp));
    InspectorKit::clickFocus(m_originalSize);
    column->addWidget(m_originalSize, 0, Qt::AlignLeft);
    m_infoLabel = InspectorKit::note(QString(), UiTextStyle::caption);
    // Hidden until showInfo() has a text, so an empty line takes no space under the buttons.
    m_infoLabel->hide();
    column->addWidget(m_infoLabel);
    line->addLayout(column, 1);

    connect(m_replace, &GlassButton::clicked, this, &VideoInspector::replaceVideo);
    connect(m_originalSize, &GlassButton::clicked, this, &VideoInspector::resetToOriginalSize);
    return row;
}

// Only starts the work: a cancelled file dialog changes nothing, and the import hangs on the
// model's busy work, not on this widget. The new video shows here at the next refresh().
void VideoInspector::replaceVideo()
{
    VideoLayerWork::replaceVideo(m_model, m_layer, m_services);
}

// Does nothing without a video. The frame changes once the size is known, and only if the layer
// still holds the same video by then.
void VideoInspector::resetToOriginalSize()
{
    VideoLayerWork::resetToOriginalSize(m_model, m_layer, m_sizes);
}

void VideoInspector::refresh()
{
    const std::optional<VideoContent> content = m_content.read();
    if (!content)
        return;
    // Without a video there is no size to go back to.
    m_originalSize->setEnabled(content->assetID.has_value());
    if (content->assetID) {
        m_sizeLine.request(*content->assetID);
    } else {
        // The lookup is stopped before the line is cleared, or a late answer could bring back the
        // size of a video the layer no longer has.
        m_sizeLine.cancel();
        showInfo(std::nullopt);
    }
    InspectorKit::showChecked(m_loop, content->loop);
    InspectorKit::showIndex(m_fit, MediaInspectorRules::indexOf(MediaInspectorRules::fits, content->fit));
    InspectorKit::showValue(m_cornerRadius, content->cornerRadius);
}

// Keeps the text for info() and shows it in the label. With no value the label is only hidden; its
// old text stays unseen until the next one replaces it.
void VideoInspector::showInfo(const std::optional<QString> &info)
{
    m_info = info;
    m_infoLabel->setVisible(info.has_value());
    if (info)
        m_infoLabel->setText(*info);
}

} // namespace quorvel
