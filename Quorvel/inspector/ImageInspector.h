#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"
#include "Quorvel/inspector/KeyedLookup.h"
#include "Quorvel/inspector/PictureAccess.h"

class QComboBox;

namespace quorvel {

class ElidedLabel;
class GlassButton;
class InspectorSection;
class PictureThumbnail;
class SliderRow;

// The "Image" section of a picture layer: a thumbnail of the picture, a
// new picture in its place (frame, fit and corner radius stay), the layer
// at the picture's own pixel size around its centre, the pixel size and,
// for an animation, its frames and length, the fit and the corner radius.
// The animation is measured off the main thread, so a large GIF never
// holds up the panel.
class ImageInspector : public InspectorPart {
    Q_OBJECT
public:
    struct Animation {
        int frames = 0;
        double seconds = 0;
    };
    // The animation of an asset; fails for a still picture or one that
    // cannot be read.
    using AnimationLookup = std::function<QFuture<Animation>(const QString &assetID)>;
    // The shared asset library's, on a thread of its own.
    static AnimationLookup standardAnimations();

    ImageInspector(FieldLens<ImageContent> content, FieldLens<LayerFrame> frame, PictureAccess pictures,
                   AnimationLookup animations, QWidget *parent = nullptr);

    void refresh() override;

    void replaceImage();
    void resetToOriginalSize();

    InspectorSection *section() const { return m_section; }
    QWidget *pictureRow() const { return m_pictureRow; }
    PictureThumbnail *thumbnail() const { return m_thumbnail; }
    GlassButton *replaceButton() const { return m_replace; }
    GlassButton *originalSizeButton() const { return m_originalSize; }
    ElidedLabel *sizeLabel() const { return m_sizeText; }
    QWidget *animationRow() const { return m_animationRow; }
    ElidedLabel *animationLabel() const { return m_animationText; }
    QComboBox *fitPicker() const { return m_fit; }
    SliderRow *cornerRadiusRow() const { return m_cornerRadius; }

private:
    QWidget *makePictureRow();
    void showAsset(const std::optional<QString> &assetID);
    void showAnimation(const QString &assetID, const std::optional<Animation> &animation);

    FieldLens<ImageContent> m_content;
    FieldLens<LayerFrame> m_frame;
    PictureAccess m_pictures;
    KeyedLookup<Animation> m_animations;

    InspectorSection *m_section;
    QWidget *m_pictureRow = nullptr;
    PictureThumbnail *m_thumbnail = nullptr;
    GlassButton *m_replace = nullptr;
    GlassButton *m_originalSize = nullptr;
    ElidedLabel *m_sizeText = nullptr;
    QWidget *m_animationRow = nullptr;
    ElidedLabel *m_animationText = nullptr;
    QComboBox *m_fit;
    SliderRow *m_cornerRadius;
    // The asset the thumbnail and texts show; set once shown.
    std::optional<std::optional<QString>> m_shownAsset;
};

} // namespace quorvel
