#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"

namespace quorvel {

class InspectorRows;

// Stands in for the fill editor until it exists: a row with the editor's
// title and a read-only strip of the fill over a checkerboard.
class FillEditorPlaceholder : public InspectorPart {
    Q_OBJECT
public:
    FillEditorPlaceholder(const QString &title, FieldLens<Fill> fill, QWidget *parent = nullptr);

    void refresh() override;

private:
    class Strip;
    FieldLens<Fill> m_fill;
    InspectorRows *m_rows;
    Strip *m_strip;
};

} // namespace quorvel
