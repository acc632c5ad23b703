/*
 * Builds the page once: a row for each kind of import, a slot for an error, a note and the
 * buttons. Afterwards setError changes just the slot. The page connects no button itself; its
 * creator reaches them through the accessors and does so.
 */
#include "Quorvel/importer/sheet/ImportChoosePage.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/importer/ImportSheetTexts.h"
#include "Quorvel/importer/sheet/SheetLabels.h"

#include <QBoxLayout>

namespace quorvel {

namespace {

QWidget *kindRow(const ImportSheetTexts::ChooseRow &kind)
{
    // Made without a parent; the row gets one when the caller adds it to the page's layout.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *symbol = new SymbolView(kind.symbol, UiColorRole::accent);
    symbol->setTextSize(15);
    symbol->setFrameWidth(22);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(SheetLabels::wrapped(kind.title, UiTextStyle::callout, UiColorRole::primaryLabel, QFont::Medium));
    texts->addWidget(SheetLabels::wrapped(kind.detail, UiTextStyle::caption, UiColorRole::secondaryLabel));
    // The stretch gives the texts all width the symbol leaves, which the wrapped lines need.
    layout->addLayout(texts, 1);
    return row;
}

GlassButton *button(const QString &title, const QString &help = {})
{
    auto *made = new GlassButton(title);
    // In a dialog a focused auto-default button would take Return for itself; without it, Return
    // stays with the one default button.
    made->setAutoDefault(false);
    if (!help.isEmpty())
        made->setToolTip(PlainText::toolTip(help));
    return made;
}

} // namespace

ImportChoosePage::ImportChoosePage(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *kinds = new QVBoxLayout;
    kinds->setSpacing(8);
    for (const ImportSheetTexts::ChooseRow &kind : ImportSheetTexts::chooseRows())
        kinds->addWidget(kindRow(kind));
    column->addLayout(kinds);

    // Stays empty without an error, and holds the place between the kinds and the note.
    m_errorBox = new QVBoxLayout;
    m_errorBox->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_errorBox);

    column->addWidget(
        SheetLabels::wrapped(ImportSheetTexts::webWidgetsNote(), UiTextStyle::caption, UiColorRole::secondaryLabel));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = button(ImportSheetTexts::cancel());
    buttons->addWidget(m_cancel);
    m_chooseFolder = button(ImportSheetTexts::chooseFolder(), ImportSheetTexts::chooseFolderHelp());
    buttons->addWidget(m_chooseFolder);
    m_choosePack = button(ImportSheetTexts::choosePack(), ImportSheetTexts::choosePackHelp());
    m_choosePack->setProminent(true);
    m_choosePack->setDefault(true);
    buttons->addWidget(m_choosePack);
    column->addLayout(buttons);
}

void ImportChoosePage::setError(const std::optional<QString> &error)
{
    const QString text = error.value_or(QString());
    // The text alone can't tell no error from an empty one, as both give "". The count settles it:
    // going from none to an empty error, 0 labels against a present value differ, so the box is
    // rebuilt.
    if (text == m_errorText && (m_errorBox->count() > 0) == error.has_value())
        return;
    m_errorText = text;
    SheetLabels::clear(m_errorBox);
    if (error) {
        m_errorBox->addWidget(SheetLabels::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), *error,
                                                       UiTextStyle::callout, UiColorRole::orange));
    }
}

} // namespace quorvel
