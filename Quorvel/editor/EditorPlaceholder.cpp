/*
 * Builds a fixed column of a symbol, a heading and a wrapped line of text, once, in the
 * constructor. The widgets are children of this one, so they are deleted with it.
 */
#include "Quorvel/editor/EditorPlaceholder.h"

#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"

#include <QBoxLayout>
#include <QLabel>

namespace quorvel {

const QString EditorPlaceholder::title = QStringLiteral("No Template Selected");
const QString EditorPlaceholder::description
    = QStringLiteral("Pick a template on the left, or press + to make a new one.");
const QString EditorPlaceholder::symbol = QStringLiteral("rectangle.on.rectangle");

EditorPlaceholder::EditorPlaceholder(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // This stretch and the equal one at the end share the spare height, which keeps the content in
    // the middle.
    column->addStretch(1);

    auto *icon = new SymbolView(symbol, UiColorRole::secondaryLabel, this);
    icon->setTextSize(40);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // Adds to the normal spacing around it, so the symbol stands further from the heading than the
    // heading from the text.
    column->addSpacing(4);

    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(TextStyles::font(UiTextStyle::title2, QFont::Bold));
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);

    auto *text = new QLabel(description, this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    text->setFont(TextStyles::font(UiTextStyle::body));
    // Works on a copy of the label's palette and changes one role, so its other colours stay.
    QPalette secondary = text->palette();
    secondary.setColor(QPalette::WindowText, UiColors::of(this).secondaryLabel);
    text->setPalette(secondary);
    column->addWidget(text);
    column->addStretch(1);
}

} // namespace quorvel
