/*
 * Builds a compact switch row that the Tab key passes over.
 */
#include "Quorvel/inspector/InspectorToggle.h"

namespace quorvel {

InspectorToggle::InspectorToggle(const QString &title, const QString &help, QWidget *parent)
    : SwitchRow(title, help, SwitchRow::compact, parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

} // namespace quorvel
