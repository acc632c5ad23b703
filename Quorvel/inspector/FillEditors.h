#pragma once

#include "Quorvel/inspector/FieldLens.h"

class QWidget;

namespace quorvel {

class InspectorPart;

// The slot for the fill editor: every place that edits a Fill (the gradient
// background, a shape's fill, a text box) makes its editor here, so the
// editor drops in by changing this one maker. The part's rows join the
// section that adds it (InspectorSection::addRows).
class FillEditors {
public:
    static InspectorPart *make(const QString &title, const FieldLens<Fill> &fill, bool allowNone,
                               QWidget *parent = nullptr);
};

} // namespace quorvel
