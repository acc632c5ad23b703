/*
 * Stacks a header label, the block of rows and a footer note in one column. The column has no
 * margins or spacing of its own, so the gaps come from the labels' contents margins and vanish
 * together with a hidden label. Header and footer show only while their text is non-empty, and
 * each setter updates text and visibility together to keep that so.
 */
#include "Quorvel/inspector/InspectorSection.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorMetrics.h"
#include "Quorvel/inspector/InspectorRows.h"

#include <QBoxLayout>

namespace quorvel {

InspectorSection::InspectorSection(const QString &header, QWidget *parent)
    : QWidget(parent),
      m_header(new ElidedLabel(header, this)),
      m_rows(new InspectorRows(this)),
      m_footer(InspectorKit::note({}, UiTextStyle::caption, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header->setTextStyle(UiTextStyle::headline);
    m_header->setContentsMargins(InspectorMetrics::headerInsetX, 0, InspectorMetrics::headerInsetX,
                                 InspectorMetrics::headerGap);
    // Ignored takes the text's width out of the layout's reckoning, so a long header cannot widen
    // the column.
    m_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_header->setVisible(!header.isEmpty());
    m_footer->setContentsMargins(InspectorMetrics::headerInsetX, InspectorMetrics::footerGap,
                                 InspectorMetrics::headerInsetX, 0);
    // The note starts without text, and even an empty visible one would take up its top margin.
    m_footer->hide();
    column->addWidget(m_header);
    column->addWidget(m_rows);
    column->addWidget(m_footer);
}

QString InspectorSection::header() const
{
    return m_header->text();
}

void InspectorSection::setHeader(const QString &header)
{
    m_header->setText(header);
    m_header->setVisible(!header.isEmpty());
}

QString InspectorSection::footer() const
{
    return m_footer->text();
}

void InspectorSection::setFooter(const QString &footer)
{
    m_footer->setText(footer);
    m_footer->setVisible(!footer.isEmpty());
}

void InspectorSection::addRow(QWidget *row)
{
    m_rows->addRow(row);
}

void InspectorSection::addRows(QWidget *group)
{
    m_rows->addRows(group);
}

} // namespace quorvel
