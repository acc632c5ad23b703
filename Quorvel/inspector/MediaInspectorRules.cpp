/*
 * Works out frames and texts for the picture and video inspectors from the arguments alone,
 * keeping no state between calls.
 */
#include "Quorvel/inspector/MediaInspectorRules.h"

namespace quorvel {

// A 400 × 200 frame at 100, 100 has its centre at 300, 200; given the size 200 × 100, it moves to
// 200, 150.
LayerFrame MediaInspectorRules::resizeAroundCentre(const LayerFrame &frame, const QSizeF &size)
{
    const double centreX = frame.x + frame.width * 0.5;
    const double centreY = frame.y + frame.height * 0.5;
    return LayerFrame{centreX - size.width() * 0.5, centreY - size.height() * 0.5, size.width(), size.height()};
}

QString MediaInspectorRules::pixelSizeText(const QSize &size)
{
    return QStringLiteral("%1 \u00D7 %2 px").arg(qlonglong(size.width())).arg(qlonglong(size.height()));
}

QString MediaInspectorRules::animationText(int frames, double seconds)
{
    // QString::number ignores the locale, so the decimal is always a full stop.
    return QStringLiteral("Animated \u00B7 %1 frames \u00B7 %2 s").arg(frames).arg(QString::number(seconds, 'f', 1));
}

QString MediaInspectorRules::fitTitle(ImageFit fit)
{
    QString name = rawValue(fit);
    // name[0] needs at least one character.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

} // namespace quorvel
