/*
 * A private constructor makes the checkbox and the layout, and the two factories append their own
 * widgets to it. Mouse clicks on the row are turned into clicks on the checkbox, so both ways of
 * ticking end in the one signal that is passed on as toggled.
 */
#include "Quorvel/importer/sheet/PackEntryRow.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/importer/sheet/FileNameLabel.h"
#include "Quorvel/importer/sheet/SheetLabels.h"
#include "Quorvel/store/FileExtensions.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QMouseEvent>

namespace quorvel {

PackEntryRow::PackEntryRow(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(title), m_check(new QCheckBox(this))
{
    m_check->setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(6);
    row->addWidget(m_check);
    // clicked carries the state after the change, so listeners get the new tick.
    connect(m_check, &QCheckBox::clicked, this, &PackEntryRow::toggled);
}

PackEntryRow *PackEntryRow::scene(const QString &name, const QString &summary, QWidget *parent)
{
    auto *made = new PackEntryRow(name, parent);
    // The cast holds because the constructor installs a QHBoxLayout. A different layout there
    // needs a change here and in file().
    auto *row = static_cast<QHBoxLayout *>(made->layout());
    row->addWidget(SheetLabels::line(name, UiTextStyle::body), 1);
    ElidedLabel *detail = SheetLabels::line(summary, UiTextStyle::caption, UiColorRole::secondaryLabel);
    detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The summary keeps its full width, and the name, which has the stretch, is cut first.
    detail->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    row->addSpacing(8);
    row->addWidget(detail);
    return made;
}

PackEntryRow *PackEntryRow::file(const QString &path, QWidget *parent)
{
    const QFileInfo info(path);
    auto *made = new PackEntryRow(info.fileName(), parent);
    auto *row = static_cast<QHBoxLayout *>(made->layout());
    // Only the part after the last dot counts, in lower case: “Intro.WEBM” is looked up as “webm”.
    // A suffix that is not in the list gets the photo symbol.
    const bool video = videoExtensions().contains(info.suffix().toLower());
    auto *symbol
        = new SymbolView(video ? QStringLiteral("film") : QStringLiteral("photo"), UiColorRole::secondaryLabel);
    symbol->setTextSize(TextStyles::pixelSize(UiTextStyle::body));
    row->addWidget(symbol);
    row->addWidget(new FileNameLabel(info.fileName()), 1);
    return made;
}

bool PackEntryRow::isChecked() const
{
    return m_check->isChecked();
}

void PackEntryRow::setChecked(bool checked)
{
    // Holds the checkbox's signals back until the end of this method.
    const QSignalBlocker quiet(m_check);
    m_check->setChecked(checked);
}

void PackEntryRow::mousePressEvent(QMouseEvent *event)
{
    // Taken, so the release comes back here.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PackEntryRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the row and released outside it changes nothing, as with a
    // button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_check->click();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace quorvel
