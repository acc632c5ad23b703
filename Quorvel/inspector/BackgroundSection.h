#pragma once

#include "Quorvel/app/TemplateLens.h"
#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"
#include "Quorvel/inspector/PictureAccess.h"

class QComboBox;

namespace quorvel {

class AdaptiveRow;
class ColourWell;
class EditorSelection;
class ElidedLabel;
class FitContainer;
class GlassButton;
class InspectorSection;
class PictureThumbnail;
class SegmentedControl;

// The "Background" section: the kind (none, colour, gradient, picture), its
// colour, gradient or picture and fit, and, while the full-frame camera
// picture hides a visible background, the warning with "Make Webcam
// Smaller". A background of kind none is never stored.
class BackgroundSection : public InspectorPart {
    Q_OBJECT
public:
    BackgroundSection(const TemplateLens &lens, EditorSelection &selection, PictureAccess pictures,
                      QWidget *parent = nullptr);

    void refresh() override;

    // The Type picker's choice; a picture that is not chosen or fails to
    // import leaves the template, and the picker, as they were.
    void setKind(BackgroundKind kind);
    void chooseImage();
    void makeWebcamSmaller();

    InspectorSection *section() const { return m_section; }
    FitContainer *typePicker() const { return m_typePicker; }
    SegmentedControl *typeSegments() const { return m_typeSegments; }
    QComboBox *typePopUp() const { return m_typePopUp; }
    AdaptiveRow *colourRow() const { return m_colourRow; }
    ColourWell *colourWell() const { return m_colour; }
    // The gradient's fill editor, shown for the gradient kind.
    InspectorPart *gradientEditor() const { return m_gradient; }
    QWidget *pictureRow() const { return m_pictureRow; }
    PictureThumbnail *thumbnail() const { return m_thumbnail; }
    GlassButton *chooseImageButton() const { return m_chooseImage; }
    QComboBox *fitPopUp() const { return m_fit; }
    QWidget *warning() const { return m_warning; }
    GlassButton *makeWebcamSmallerButton() const { return m_makeSmaller; }

private:
    QWidget *makePictureRow();
    QWidget *makeWarning();

    TemplateLens m_lens;
    FieldLens<TemplateBackground> m_background;
    EditorSelection &m_selection;
    PictureAccess m_pictures;

    InspectorSection *m_section;
    FitContainer *m_typePicker;
    SegmentedControl *m_typeSegments;
    QComboBox *m_typePopUp;
    ColourWell *m_colour;
    AdaptiveRow *m_colourRow;
    InspectorPart *m_gradient = nullptr;
    QWidget *m_pictureRow = nullptr;
    PictureThumbnail *m_thumbnail = nullptr;
    GlassButton *m_chooseImage = nullptr;
    QComboBox *m_fit = nullptr;
    QWidget *m_warning = nullptr;
    GlassButton *m_makeSmaller = nullptr;
    std::optional<QString> m_shownAsset;
};

} // namespace quorvel
