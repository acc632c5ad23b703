/*
 * Shows how many templates are selected and offers to combine or delete them. The texts and the
 * actions come from MultipleTemplatesRules, while this view holds the widgets and the confirmation
 * box. A change of the selection leads to refresh(), including the changes its own actions make.
 * Deleting takes two steps: askDelete() opens the box, and its confirm callback calls deleteAll().
 */
#include "Quorvel/editor/sidebar/MultipleTemplatesView.h"

#include "Quorvel/app/TemplateList.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/sidebar/DestructiveConfirmation.h"
#include "Quorvel/editor/sidebar/MultipleTemplatesRules.h"

#include <QBoxLayout>
#include <QLabel>

namespace quorvel {

MultipleTemplatesView::MultipleTemplatesView(TemplateList &model, EditorSelection &selection, QWidget *parent)
    : QWidget(parent), m_model(model), m_selection(selection)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(14);
    // This stretch and the one at the end of the column share the spare height, which keeps the
    // content centred vertically.
    column->addStretch(1);

    auto *symbol = new SymbolView(QStringLiteral("square.stack.3d.up"), UiColorRole::secondaryLabel, this);
    symbol->setTextSize(40);
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    m_heading = new QLabel(this);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setFont(TextStyles::font(UiTextStyle::title3, QFont::DemiBold));
    m_heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_heading);

    auto *hint = new QLabel(MultipleTemplatesRules::hint(), this);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    hint->setFont(TextStyles::font(UiTextStyle::callout));
    QPalette secondary = hint->palette();
    secondary.setColor(QPalette::WindowText, UiColors::of(this).secondaryLabel);
    hint->setPalette(secondary);
    column->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_combine = new GlassButton(MultipleTemplatesRules::combineTitle(), this);
    m_combine->setToolTip(MultipleTemplatesRules::combineHelp());
    // Created without a title, because refresh() writes one with the current count.
    m_delete = new GlassButton(QString(), this);
    m_delete->setToolTip(MultipleTemplatesRules::deleteHelp());
    buttons->addStretch(1);
    buttons->addWidget(m_combine);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    column->addSpacing(4);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(m_combine, &QPushButton::clicked, this, &MultipleTemplatesView::combine);
    connect(m_delete, &QPushButton::clicked, this, &MultipleTemplatesView::askDelete);
    connect(&m_selection, &EditorSelection::selectedTemplateIDsChanged, this, &MultipleTemplatesView::refresh);
    // The signal reports later changes, so the first count has to be filled in here.
    refresh();
}

MultipleTemplatesView::~MultipleTemplatesView()
{
    // The box belongs to the window and not to this view, so it would stay open after the view is
    // gone. Rejecting it closes it without deleting templates.
    if (m_confirmation)
        m_confirmation->reject();
}

void MultipleTemplatesView::refresh()
{
    const qsizetype count = m_selection.selectedTemplateIDs().size();
    m_heading->setText(MultipleTemplatesRules::heading(count));
    m_delete->setText(MultipleTemplatesRules::deleteTitle(count));
}

void MultipleTemplatesView::combine()
{
    // When a template is made, the selection changes to it alone, and the signal brings the view
    // back to refresh().
    MultipleTemplatesRules::combine(m_model, m_selection);
}

void MultipleTemplatesView::askDelete()
{
    // One box at a time. The pointer is a QPointer, so it becomes null by itself once the closed
    // box is deleted, and that is why no closing callback is passed below.
    if (m_confirmation)
        return;
    const qsizetype count = m_selection.selectedTemplateIDs().size();
    // The callback is kept by the box, which has a different owner, so it must check that the view
    // still exists.
    QPointer<MultipleTemplatesView> self(this);
    m_confirmation = DestructiveConfirmation::present(
        MultipleTemplatesRules::confirmationTitle(count), MultipleTemplatesRules::confirmationMessage(),
        MultipleTemplatesRules::confirmationButton(count),
        [self] {
            if (self)
                self->deleteAll();
        },
        {}, window());
}

void MultipleTemplatesView::deleteAll()
{
    // Emptying the selection calls refresh() with a count of 0 before the templates are removed.
    MultipleTemplatesRules::deleteAll(m_model, m_selection);
}

} // namespace quorvel
