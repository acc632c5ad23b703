/*
 * Shows a centred title and a short note in a surface of a wanted size. One grid cell holds both
 * an invisible spacer, which sets the size, and the column of text laid over it.
 */
#include "Quorvel/app/ui/WindowPlaceholder.h"

#include "Quorvel/controls/ElidedLabel.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QSpacerItem>

namespace quorvel {

WindowPlaceholder::WindowPlaceholder(const QString &title, const QSize &size, QWidget *parent)
    : MaterialSurface(UiMaterial::window, parent)
{
    setWindowTitle(title);
    // The size is the layout's own, so a window fixed to its content takes it.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Preferred makes this a size hint and not a hard limit, so the window can still be resized
    // where its host allows it.
    grid->addItem(new QSpacerItem(size.width(), size.height(), QSizePolicy::Preferred, QSizePolicy::Preferred), 0, 0);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    // This stretch and the equal one at the end centre the two labels vertically.
    column->addStretch(1);
    auto *heading = new ElidedLabel(title);
    heading->setTextStyle(UiTextStyle::title3, QFont::DemiBold);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto *note = new ElidedLabel(QStringLiteral("This window is not in this build yet."));
    note->setTextStyle(UiTextStyle::callout);
    note->setRole(UiColorRole::secondaryLabel);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addStretch(1);
    // The same cell as the spacer: in a cell of its own the text would add to the wanted size.
    grid->addLayout(column, 0, 0);
}

} // namespace quorvel
