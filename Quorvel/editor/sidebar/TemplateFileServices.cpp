/*
 * Supplies the constant file dialog filter and the bare extension, without a dot, for template
 * files.
 */
#include "Quorvel/editor/sidebar/TemplateFileServices.h"

namespace quorvel {

QString TemplateFileServices::nameFilter()
{
    return QStringLiteral("Quorvel templates (*.quorvel *.json)");
}

QString TemplateFileServices::extension()
{
    return QStringLiteral("quorvel");
}

} // namespace quorvel
