/*
 * Keeps an optional compact flag as a dynamic property on a widget and finds it by walking up the
 * parent chain, so a default set on a window holds for the controls below without being copied to
 * them.
 */
#include "Quorvel/controls/GlassStyle.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace quorvel {

namespace {
constexpr const char *compactProperty = "quorvelGlassCompact";
}

void GlassStyle::setCompactDefault(QWidget *root, std::optional<bool> compact)
{
    if (!root)
        return;
    // An invalid QVariant removes a dynamic property, so after nullopt the lookup goes on to the
    // ancestors.
    root->setProperty(compactProperty, compact ? QVariant(*compact) : QVariant());
    // Controls read the default when they measure and paint; tell every one
    // below to do so again.
    const QList<QWidget *> below = root->findChildren<QWidget *>();
    for (QWidget *widget : below) {
        if (widget->inherits("quorvel::GlassButton") || widget->inherits("quorvel::GlassMenuButton")
            || widget->inherits("QComboBox")) {
            widget->updateGeometry();
            widget->update();
        }
    }
    root->updateGeometry();
}

std::optional<bool> GlassStyle::compactDefault(const QWidget *widget)
{
    const QVariant value = widget ? widget->property(compactProperty) : QVariant();
    if (!value.isValid())
        return std::nullopt;
    return value.toBool();
}

bool GlassStyle::resolveCompact(const QWidget *control, std::optional<bool> own)
{
    if (own)
        return *own;
    // Starts at the parent, so a flag on the control itself doesn't count. A stored false ends the
    // walk too, even below a window set to true.
    for (const QWidget *w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (const std::optional<bool> value = compactDefault(w))
            return *value;
    }
    return false;
}

} // namespace quorvel
