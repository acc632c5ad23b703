#pragma once

#include "Quorvel/editor/MediaServices.h"
#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"
#include "Quorvel/inspector/KeyedLookup.h"
#include "Quorvel/inspector/VideoLayerWork.h"

class QComboBox;

namespace quorvel {

class TemplateEdits;
class ElidedLabel;
class GlassButton;
class InspectorSection;
class InspectorToggle;
class SliderRow;

// The "Video" section of a video layer: another video in its place, the
// layer at the video's own size, the size line (or that the file is
// missing), looping, the fit and the corner radius. The replacement and the
// resize run on after the inspector goes (VideoLayerWork).
class VideoInspector : public InspectorPart {
    Q_OBJECT
public:
    VideoInspector(TemplateEdits &model, const LayerLens &layer, MediaServices services,
                   VideoLayerWork::SizeLookup sizes, QWidget *parent = nullptr);

    void refresh() override;

    void replaceVideo();
    void resetToOriginalSize();

    // The size line; none while there is no video or its probe is under way.
    std::optional<QString> info() const { return m_info; }

    InspectorSection *section() const { return m_section; }
    GlassButton *replaceButton() const { return m_replace; }
    GlassButton *originalSizeButton() const { return m_originalSize; }
    ElidedLabel *infoLabel() const { return m_infoLabel; }
    InspectorToggle *loopToggle() const { return m_loop; }
    QComboBox *fitPicker() const { return m_fit; }
    SliderRow *cornerRadiusRow() const { return m_cornerRadius; }

private:
    class Thumbnail;
    QWidget *makeVideoRow();
    void showInfo(const std::optional<QString> &info);

    TemplateEdits &m_model;
    LayerLens m_layer;
    FieldLens<VideoContent> m_content;
    MediaServices m_services;
    VideoLayerWork::SizeLookup m_sizes;
    KeyedLookup<QSize> m_sizeLine;
    std::optional<QString> m_info;

    InspectorSection *m_section;
    GlassButton *m_replace = nullptr;
    GlassButton *m_originalSize = nullptr;
    ElidedLabel *m_infoLabel = nullptr;
    InspectorToggle *m_loop;
    QComboBox *m_fit;
    SliderRow *m_cornerRadius;
};

} // namespace quorvel
