/*
 * Stacks a progress bar, a status line and a fixed note from top to bottom. showProgress passes
 * each new line and fraction straight to the two widgets, which hold the only copy of that state.
 */
#include "Quorvel/importer/sheet/ImportProgressPage.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/importer/ImportSheetTexts.h"
#include "Quorvel/importer/sheet/LinearProgress.h"
#include "Quorvel/importer/sheet/SheetLabels.h"

#include <QBoxLayout>

namespace quorvel {

ImportProgressPage::ImportProgressPage(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(120);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_bar = new LinearProgress;
    column->addWidget(m_bar);
    m_text = SheetLabels::line(ImportSheetTexts::starting(), UiTextStyle::callout, UiColorRole::secondaryLabel);
    // SheetLabels::line gives a one-line label; this lets the status run onto a second line before
    // it is cut.
    m_text->setMaximumLines(2);
    column->addWidget(m_text);
    column->addWidget(
        SheetLabels::wrapped(ImportSheetTexts::importingNote(), UiTextStyle::caption, UiColorRole::secondaryLabel));
    // Takes up spare height, so the widgets stay together at the top.
    column->addStretch(1);
}

void ImportProgressPage::showProgress(const QString &text, double fraction)
{
    m_text->setText(text);
    m_bar->setFraction(fraction);
}

QString ImportProgressPage::text() const
{
    return m_text->text();
}

} // namespace quorvel
