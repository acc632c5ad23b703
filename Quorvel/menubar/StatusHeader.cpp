/*
 * Lays out the panel's top row and keeps its status line and pill in step with the panel model.
 * The model's statusChanged signal leads to refresh(), which reads both values anew, so no status
 * is stored here apart from what the child widgets show. The model is held by reference and must
 * outlive the header's use of it.
 */
#include "Quorvel/menubar/StatusHeader.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/menubar/AppSymbolBadge.h"
#include "Quorvel/menubar/MenuPanelModel.h"
#include "Quorvel/menubar/PanelMetrics.h"
#include "Quorvel/menubar/PanelTexts.h"
#include "Quorvel/menubar/StatusPill.h"

#include <QBoxLayout>

namespace quorvel {

StatusHeader::StatusHeader(MenuPanelModel &panel, QWidget *parent)
    : QWidget(parent), m_panel(panel), m_status(new ElidedLabel), m_pill(new StatusPill)
{
    auto *row = new QHBoxLayout(this);
    const QMargins room = PanelMetrics::glassRoom();
    // The pill is glass and keeps its own room; the mark lines up with the
    // glass edges below.
    row->setContentsMargins(room.left(), room.top(), 0, room.bottom());
    row->setSpacing(10);
    // Widgets made without a parent get one when they are added to the layout, so the header's
    // widget tree owns them.
    row->addWidget(new AppSymbolBadge, 0, Qt::AlignVCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto *title = new ElidedLabel(PanelTexts::appTitle());
    title->setTextStyle(UiTextStyle::headline);
    titles->addWidget(title);
    m_status->setTextStyle(UiTextStyle::caption);
    m_status->setRole(UiColorRole::secondaryLabel);
    m_status->setMaximumLines(2);
    titles->addWidget(m_status);
    row->addLayout(titles, 1);
    row->addSpacing(4);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);

    connect(&panel, &MenuPanelModel::statusChanged, this, &StatusHeader::refresh);
    // The signal reports later changes; this call fills in the state that holds at construction.
    refresh();
}

QString StatusHeader::statusText() const
{
    return m_status->text();
}

void StatusHeader::refresh()
{
    m_status->setText(m_panel.statusText());
    m_pill->setContent(statusPillContent(m_panel.pillState()));
}

} // namespace quorvel
