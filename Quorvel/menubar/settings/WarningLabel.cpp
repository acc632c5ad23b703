/*
 * Puts a warning symbol beside a wrapping text in one row. setText feeds both the visible label
 * and the accessible name, so the two stay equal.
 */
#include "Quorvel/menubar/settings/WarningLabel.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/SymbolView.h"

#include <QBoxLayout>

namespace quorvel {

namespace {
// A cap on height; longer text is cut after this many lines.
constexpr int lines = 20;
} // namespace

WarningLabel::WarningLabel(QWidget *parent)
    : QWidget(parent),
      m_symbol(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), UiColorRole::orange)),
      m_text(new ElidedLabel)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    m_text->setTextStyle(UiTextStyle::caption);
    m_text->setRole(UiColorRole::orange);
    m_text->setMaximumLines(lines);
    m_symbol->setTextSize(TextStyles::pixelSize(UiTextStyle::caption));
    // The symbol sits on the first line.
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    // The stretch gives the text all the width the symbol leaves, so it wraps at the form's edge.
    row->addWidget(m_text, 1);
}

void WarningLabel::setText(const QString &text)
{
    m_text->setText(text);
    setAccessibleName(text);
}

QString WarningLabel::text() const
{
    return m_text->text();
}

} // namespace quorvel
