/*
 * Lays out an empty column of lines above a row with the Done button, then fills the column from a
 * summary. Each showSummary clears the column before adding, so a second summary replaces the
 * first. The texts are read back from the labels themselves, not from a stored copy.
 */
#include "Quorvel/importer/sheet/ImportDonePage.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/importer/ImportSheetTexts.h"
#include "Quorvel/importer/sheet/SheetLabels.h"

#include <QBoxLayout>

namespace quorvel {

ImportDonePage::ImportDonePage(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_lines = new QVBoxLayout;
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(10);
    column->addLayout(m_lines);
    // Takes up the spare height, keeping the lines at the top and the button at the bottom.
    column->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_done = new GlassButton(ImportSheetTexts::done());
    m_done->setAutoDefault(false);
    m_done->setProminent(true);
    m_done->setDefault(true);
    buttons->addWidget(m_done);
    column->addLayout(buttons);
}

void ImportDonePage::showSummary(const ImportSheetModel::DoneSummary &summary)
{
    SheetLabels::clear(m_lines);
    m_lines->addWidget(SheetLabels::symbolLabel(summary.symbol, summary.title, UiTextStyle::headline,
                                                summary.imported ? UiColorRole::green : UiColorRole::orange,
                                                QFont::DemiBold));
    if (summary.converted)
        m_lines->addWidget(SheetLabels::wrapped(*summary.converted, UiTextStyle::callout));
    if (summary.fonts)
        m_lines->addWidget(SheetLabels::wrapped(*summary.fonts, UiTextStyle::callout));
    if (!summary.problems.isEmpty()) {
        // A nested layout keeps the failed files 3 apart where other lines are 10 apart. Clearing
        // m_lines therefore has to reach into child layouts too.
        auto *problems = new QVBoxLayout;
        problems->setSpacing(3);
        problems->addWidget(SheetLabels::line(ImportSheetTexts::problemsHeading(), UiTextStyle::caption,
                                              UiColorRole::primaryLabel, QFont::DemiBold));
        for (const QString &line : summary.problems)
            problems->addWidget(SheetLabels::wrapped(line, UiTextStyle::caption, UiColorRole::secondaryLabel));
        // The labels become children of the page only at this call. It comes before the hint is
        // added because findChildren, used in texts, follows the order of the children.
        m_lines->addLayout(problems);
    }
    m_lines->addWidget(SheetLabels::wrapped(summary.hint, UiTextStyle::caption, UiColorRole::secondaryLabel));
}

QStringList ImportDonePage::texts() const
{
    QStringList texts;
    for (const ElidedLabel *label : findChildren<ElidedLabel *>())
        texts << label->text();
    return texts;
}

} // namespace quorvel
