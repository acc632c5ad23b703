/*
 * Draws a file name on one line, shortened to the width at hand. The full name stays stored for
 * the size hint and screen readers, and the short form is worked out anew at each paint, so a
 * resize leaves nothing stale.
 */
#include "Quorvel/importer/sheet/FileNameLabel.h"

#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/importer/sheet/FileNameElision.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

FileNameLabel::FileNameLabel(const QString &name, QWidget *parent) : QWidget(parent), m_name(name)
{
    setFont(TextStyles::font(UiTextStyle::body));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(name);
}

QString FileNameLabel::shownText() const
{
    return FileNameElision::elide(m_name, QFontMetricsF(font()), contentsRect().width());
}

QSize FileNameLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up: an advance of 80.2 asks for 81, since 80 would elide a name at its preferred
    // width.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_name))), int(std::ceil(metrics.height())));
}

QSize FileNameLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))), int(std::ceil(metrics.height())));
}

void FileNameLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(UiColors::of(this).primaryLabel);
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace quorvel
