/*
 * Makes a FillEditor and returns it as an InspectorPart, so callers need not know the concrete
 * type.
 */
#include "Quorvel/inspector/FillEditors.h"

#include "Quorvel/inspector/FillEditor.h"

namespace quorvel {

InspectorPart *FillEditors::make(const QString &title, const FieldLens<Fill> &fill, bool allowNone, QWidget *parent)
{
    return new FillEditor(title, fill, allowNone, parent);
}

} // namespace quorvel
