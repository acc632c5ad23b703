/*
 * Builds the panel's preview from a fixed-size frame view, a placeholder inside it and a badge
 * over its top left corner. Pictures reach the view straight from the frame store, while the badge
 * follows the panel model through refreshBadge(). The badge is a child of the view but in no
 * layout, so the constructor places it and refreshBadge() sizes it.
 */
#include "Quorvel/menubar/LivePreview.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassFrame.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/menubar/LiveFrameView.h"
#include "Quorvel/menubar/MenuPanelModel.h"
#include "Quorvel/menubar/PanelMetrics.h"
#include "Quorvel/menubar/PanelTexts.h"

#include <QBoxLayout>

namespace quorvel {

namespace {

constexpr int badgeInset = 8;

// The symbol and text shown before the first picture. The preview is always
// black, so they take the dark table's secondary colour in either look.
QWidget *makePlaceholder()
{
    auto *placeholder = new QWidget;
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(placeholder);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    // This stretch and the equal one at the end keep the symbol and text centred vertically.
    column->addStretch(1);
    const QColor colour = UiColors::dark().secondaryLabel;
    auto *symbol = new SymbolView(QStringLiteral("video.slash"));
    symbol->setColor(colour);
    symbol->setTextSize(TextStyles::pixelSize(UiTextStyle::title2));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto *text = new ElidedLabel(PanelTexts::previewStarting());
    text->setTextStyle(UiTextStyle::caption);
    text->setColor(colour);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return placeholder;
}

} // namespace

// The badge takes m_view as its parent, so m_view must stay declared before m_badge in the class.
LivePreview::LivePreview(MenuPanelModel &panel, FrameStore &frames, QWidget *parent)
    : QWidget(parent),
      m_panel(panel),
      m_view(new LiveFrameView(frames)),
      m_badge(new GlassFrame(GlassFrame::Shape::capsule, 0, m_view)),
      m_badgeLabel(new ElidedLabel)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(PanelMetrics::glassRoom());
    column->addWidget(m_view);
    m_view->setFixedSize(PanelMetrics::contentWidth, PanelMetrics::previewHeight);
    m_view->setBackground(QColor(Qt::black));
    m_view->setCornerRadius(PanelMetrics::previewCornerRadius);
    m_view->setBorder(QColor::fromRgbF(1, 1, 1, 0.12f), 1);
    m_view->setPlaceholder(makePlaceholder());
    m_view->setToolTip(PlainText::toolTip(PanelTexts::previewToolTip()));
    m_view->setAccessibleName(PanelTexts::previewToolTip());

    auto *badgeRow = new QHBoxLayout(m_badge);
    badgeRow->setContentsMargins(9, 4, 9, 4);
    badgeRow->addWidget(m_badgeLabel);
    m_badgeLabel->setTextStyle(UiTextStyle::caption, QFont::DemiBold);
    const QMargins room = PanelMetrics::glassRoom();
    // The badge's own shadow room is taken off, so that its visible edge sits at the inset: with a
    // room of 5 it moves to 3, and the edge shows at 8.
    m_badge->move(badgeInset - room.left(), badgeInset - room.top());
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(&panel, &MenuPanelModel::liveBadgeChanged, this, &LivePreview::refreshBadge);
    refreshBadge();
}

bool LivePreview::showsBadge() const
{
    // isHidden() tells whether the badge itself was hidden, so the answer also holds while the
    // panel is not on screen; isVisible() would be false then.
    return !m_badge->isHidden();
}

QString LivePreview::badgeText() const
{
    return m_badgeLabel->text();
}

void LivePreview::refreshBadge()
{
    const std::optional<QString> &name = m_panel.liveBadgeName();
    m_badge->setVisible(name.has_value());
    if (!name)
        return;
    m_badgeLabel->setText(*name);
    // As wide as the name, never wider than the preview allows.
    const QMargins room = PanelMetrics::glassRoom();
    // The inset is kept on both sides and the invisible shadow room is added back. With a content
    // width of 360 and rooms of 5 the limit is 360 - 16 + 10 = 354, of which 344 is visible.
    const int widest = PanelMetrics::contentWidth - 2 * badgeInset + room.left() + room.right();
    // Read after setText(), so that the hint fits the new name.
    const QSize wanted = m_badge->sizeHint();
    m_badge->resize(std::min(wanted.width(), widest), wanted.height());
}

} // namespace quorvel
