/*
 * Shows an image layer's picture, fit, corner radius and animation details, and writes the user's
 * changes through two lenses, one on the image content and one on the layer's frame. refresh()
 * reads the content, goes through showAsset() only when the asset differs from the one on show,
 * and updates the fit and radius on each successful read. showAsset() also requests the
 * animation's measurements, which come back later through showAnimation() and are dropped if
 * another asset is on show by then.
 */
#include "Quorvel/inspector/ImageInspector.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/MediaInspectorRules.h"
#include "Quorvel/inspector/PictureRow.h"
#include "Quorvel/inspector/PictureThumbnail.h"
#include "Quorvel/store/AssetLibrary.h"
#include "Quorvel/store/AsyncTask.h"

#include <QBoxLayout>
#include <QComboBox>

#include <stdexcept>

namespace quorvel {

// The returned function captures nothing; each call copies the asset's id into a detached task, so
// the task does not depend on the inspector staying alive. A still or unreadable picture is
// reported by throwing inside the task, not by an Animation of zero frames.
ImageInspector::AnimationLookup ImageInspector::standardAnimations()
{
    return [](const QString &assetID) {
        return runDetached([assetID]() -> Animation {
            AssetLibrary &library = AssetLibrary::shared();
            // The frame count is a quick probe: a still picture is never decoded again.
            if (library.frameCount(assetID) < 2)
                throw std::runtime_error("not animated");
            const std::shared_ptr<const AnimatedImage> animation = library.animation(assetID);
            // A frame count of two or more does not settle it: the library can still return null
            // here, and that counts as not animated.
            if (!animation)
                throw std::runtime_error("not animated");
            return Animation{animation->frameCount(), animation->duration()};
        });
    };
}

ImageInspector::ImageInspector(FieldLens<ImageContent> content, FieldLens<LayerFrame> frame, PictureAccess pictures,
                               AnimationLookup animations, QWidget *parent)
    : InspectorPart(parent),
      m_content(std::move(content)),
      m_frame(std::move(frame)),
      m_pictures(std::move(pictures)),
      m_animations(this, std::move(animations),
                   [this](const QString &assetID, const std::optional<Animation> &animation) {
                       showAnimation(assetID, animation);
                   }),
      m_section(new InspectorSection(MediaInspectorRules::imageHeader, this)),
      m_fit(new QComboBox),
      m_cornerRadius(new SliderRow(
          {MediaInspectorRules::cornerRadiusTitle, 0, 300, 1, QString(), 0, MediaInspectorRules::imageCornerHelp}))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);

    m_section->addRow(makePictureRow());
    // The items are added in the order of fits, so a row number is also an index into fits. The
    // activated handler and refresh() both rely on this.
    for (ImageFit fit : MediaInspectorRules::fits)
        m_fit->addItem(MediaInspectorRules::fitTitle(fit));
    m_fit->setAccessibleName(MediaInspectorRules::fitLabel);
    InspectorKit::clickFocus(m_fit);
    m_section->addRow(InspectorKit::labelled(MediaInspectorRules::fitLabel, m_fit, MediaInspectorRules::imageFitHelp));
    InspectorKit::clickFocus(m_cornerRadius);
    m_section->addRow(m_cornerRadius);
    m_section->addRow(InspectorKit::note(MediaInspectorRules::imageNote, UiTextStyle::caption));

    // The handlers below hold their own copy of the lens and do not need to capture the inspector.
    const FieldLens<ImageContent> lens = m_content;
    // activated comes only from the user's choice, not from setCurrentIndex(), so showing a value
    // in refresh() cannot write it back.
    connect(m_fit, &QComboBox::activated, this, [lens](int row) {
        if (row >= 0 && row < int(MediaInspectorRules::fits.size()))
            lens.edit([fit = MediaInspectorRules::fits[row]](ImageContent &c) { c.fit = fit; });
    });
    connect(m_cornerRadius, &SliderRow::valueEdited, this,
            [lens](double radius) { lens.edit([radius](ImageContent &c) { c.cornerRadius = radius; }); });
    // This has to come last: refresh() fills the thumbnail, labels, fit box and slider built
    // above, and starts the first animation request.
    refresh();
}

// Builds the thumbnail and the column beside it, and sets the member pointers that showAsset() and
// showAnimation() use without a null check. It must therefore run before the first refresh().
QWidget *ImageInspector::makePictureRow()
{
    m_thumbnail = new PictureThumbnail(PictureThumbnail::defaultSize, PictureThumbnail::Mode::fit);
    m_thumbnail->setToolTip(PlainText::toolTip(MediaInspectorRules::thumbnailHelp));

    auto *side = new QWidget;
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_replace = new GlassButton(MediaInspectorRules::replaceImageTitle);
    m_replace->setCompact(true);
    m_replace->setToolTip(PlainText::toolTip(MediaInspectorRules::replaceImageHelp));
    InspectorKit::clickFocus(m_replace);
    column->addWidget(m_replace, 0, Qt::AlignLeft);
    m_originalSize = new GlassButton(MediaInspectorRules::originalSizeTitle);
    m_originalSize->setCompact(true);
    m_originalSize->setToolTip(PlainText::toolTip(MediaInspectorRules::imageOriginalSizeHelp));
    InspectorKit::clickFocus(m_originalSize);
    column->addWidget(m_originalSize, 0, Qt::AlignLeft);
    m_sizeText = InspectorKit::note(QString(), UiTextStyle::caption);
    column->addWidget(m_sizeText);

    m_animationRow = new QWidget;
    auto *animation = new QHBoxLayout(m_animationRow);
    animation->setContentsMargins(0, 0, 0, 0);
    animation->setSpacing(4);
    auto *symbol = new SymbolView(QStringLiteral("play.circle"));
    symbol->setTextSize(TextStyles::pixelSize(UiTextStyle::caption));
    animation->addWidget(symbol, 0, Qt::AlignTop);
    m_animationText = InspectorKit::note(QString(), UiTextStyle::caption);
    animation->addWidget(m_animationText, 1);
    m_animationRow->setToolTip(PlainText::toolTip(MediaInspectorRules::animationHelp));
    // Hidden until showAnimation() receives measurements, so a still picture does not flash an
    // empty row.
    m_animationRow->hide();
    column->addWidget(m_animationRow);
    column->addStretch(1);

    m_pictureRow = new PictureRow(m_thumbnail, side);
    connect(m_replace, &GlassButton::clicked, this, &ImageInspector::replaceImage);
    connect(m_originalSize, &GlassButton::clicked, this, &ImageInspector::resetToOriginalSize);
    return m_pictureRow;
}

void ImageInspector::replaceImage()
{
    // A cancelled panel or a failed import (its message shown) writes nothing.
    const std::optional<QString> assetID = m_pictures.chooseAndImport();
    if (!assetID)
        return;
    // Only the asset's id is written, which is why the fit and corner radius survive. The
    // thumbnail is not touched here; it changes when refresh() next reads the new id.
    m_content.edit([&assetID](ImageContent &content) { content.assetID = *assetID; });
}

// Reads the content afresh and resizes the frame to the picture's pixels: an 800 by 600 picture
// hands 800 by 600 to resizeAroundCentre(). With no content, no asset, no picture function or a
// null picture, the frame is left as it is.
void ImageInspector::resetToOriginalSize()
{
    const std::optional<ImageContent> content = m_content.read();
    if (!content || !content->assetID || !m_pictures.picture)
        return;
    const QImage picture = m_pictures.picture(*content->assetID);
    if (picture.isNull())
        return;
    const QSizeF size = picture.size();
    m_frame.edit([size](LayerFrame &frame) { frame = MediaInspectorRules::resizeAroundCentre(frame, size); });
}

void ImageInspector::refresh()
{
    const std::optional<ImageContent> content = m_content.read();
    // When the lens has nothing to read, the widgets keep what they last showed.
    if (!content)
        return;
    // The outer optional is empty until something has been shown; the inner one is empty when the
    // layer has no picture. Keeping them apart makes the first refresh() of a layer without a
    // picture still run showAsset() and set up the empty state.
    if (!m_shownAsset || *m_shownAsset != content->assetID)
        showAsset(content->assetID);
    InspectorKit::showIndex(m_fit, MediaInspectorRules::indexOf(MediaInspectorRules::fits, content->fit));
    InspectorKit::showValue(m_cornerRadius, content->cornerRadius);
}

void ImageInspector::showAsset(const std::optional<QString> &assetID)
{
    // Recorded before the request below, since showAnimation() compares each result with this id.
    m_shownAsset = assetID;
    const QImage picture = assetID && m_pictures.picture ? m_pictures.picture(*assetID) : QImage();
    m_thumbnail->setPicture(picture);
    // The button follows the id, not the loaded picture, so it can be enabled for a picture that
    // fails to load; resetToOriginalSize() then returns without a change.
    m_originalSize->setEnabled(assetID.has_value());
    m_sizeText->setVisible(!picture.isNull());
    if (!picture.isNull())
        m_sizeText->setText(MediaInspectorRules::pixelSizeText(picture.size()));
    // The row may still describe the previous asset, so it is hidden at once and comes back only
    // with the new asset's result.
    m_animationRow->hide();
    // Without a picture there is nothing to measure, and a request made for an earlier asset is
    // cancelled.
    if (assetID && !picture.isNull())
        m_animations.request(*assetID);
    else
        m_animations.cancel();
}

void ImageInspector::showAnimation(const QString &assetID, const std::optional<Animation> &animation)
{
    // A result can arrive after the selection has moved on. If m_shownAsset holds no id or a
    // different one, the result is ignored; otherwise an empty result hides the row and a filled
    // one shows its text.
    if (!m_shownAsset || *m_shownAsset != assetID)
        return;
    m_animationRow->setVisible(animation.has_value());
    if (animation)
        m_animationText->setText(MediaInspectorRules::animationText(animation->frames, animation->seconds));
}

} // namespace quorvel
