/*
 * Centres a spinner and one line of text in a row by giving equal stretches to both sides.
 */
#include "Quorvel/importer/sheet/ImportReadingPage.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/Spinner.h"
#include "Quorvel/importer/ImportSheetTexts.h"
#include "Quorvel/importer/sheet/SheetLabels.h"

#include <QBoxLayout>

namespace quorvel {

ImportReadingPage::ImportReadingPage(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(120);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    row->addWidget(new Spinner(16), 0, Qt::AlignVCenter);
    ElidedLabel *text = SheetLabels::line(ImportSheetTexts::reading(), UiTextStyle::body, UiColorRole::secondaryLabel);
    // Fixed at its size hint, the label takes none of the spare width. The stretches share it
    // equally, which keeps the pair centred.
    text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

} // namespace quorvel
