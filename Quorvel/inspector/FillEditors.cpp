#include "Quorvel/inspector/FillEditors.h"

#include "Quorvel/inspector/FillEditorPlaceholder.h"

namespace quorvel {

InspectorPart *FillEditors::make(const QString &title, const FieldLens<Fill> &fill, bool allowNone, QWidget *parent)
{
    // Until the fill editor exists: its title and a preview of the fill.
    Q_UNUSED(allowNone);
    return new FillEditorPlaceholder(title, fill, parent);
}

} // namespace quorvel
