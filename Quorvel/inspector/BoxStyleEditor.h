#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"

namespace quorvel {

class FillEditor;
class InspectorRows;
class SliderRow;
class StrokeEditor;

// Edits the box behind text, tickers and clocks: its "Background" fill (with
// "None"), its corner radius while the box is drawn at all, and its
// "Border". A radius hidden with its row stays stored. Its rows join the
// section that adds it (InspectorSection::addRows).
class BoxStyleEditor : public InspectorPart {
    Q_OBJECT
public:
    explicit BoxStyleEditor(FieldLens<BoxStyle> box, QWidget *parent = nullptr);

    void refresh() override;

    InspectorRows *rows() const { return m_rows; }
    FillEditor *fillEditor() const { return m_fill; }
    SliderRow *cornerRadiusRow() const { return m_cornerRadius; }
    StrokeEditor *borderEditor() const { return m_border; }

private:
    FieldLens<BoxStyle> m_box;
    InspectorRows *m_rows;
    FillEditor *m_fill;
    SliderRow *m_cornerRadius;
    StrokeEditor *m_border;
};

} // namespace quorvel
