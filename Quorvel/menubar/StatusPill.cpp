/*
 * Shows a StatusPillContent as a dot and a word on tinted glass. setContent() stores the content
 * and passes its texts on, then applyColours() turns its colour roles into real colours. Because
 * roles are stored rather than colours, a palette change can run applyColours() again without new
 * content.
 */
#include "Quorvel/menubar/StatusPill.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/PlainText.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

namespace quorvel {

namespace {

constexpr int dotEdge = 8;

// A filled circle of one colour.
class Dot : public QWidget {
public:
    // The fixed size keeps the circle round, as paintEvent fills the whole rectangle with an
    // ellipse.
    explicit Dot(QWidget *parent) : QWidget(parent) { setFixedSize(dotEdge, dotEdge); }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

} // namespace

StatusPill::StatusPill(QWidget *parent)
    : GlassFrame(Shape::capsule, 0, parent), m_dot(new Dot(this)), m_label(new ElidedLabel(QString(), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(5);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    m_label->setTextStyle(UiTextStyle::caption, QFont::DemiBold);
    // Lets the mouse through to the capsule, which carries the tooltip.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Gives the pill a valid text and colours before its owner sets the real state.
    setContent(statusPillContent(PillState::offline));
}

QString StatusPill::label() const
{
    return m_label->text();
}

void StatusPill::setContent(const StatusPillContent &content)
{
    m_content = content;
    m_label->setText(content.label);
    setToolTip(PlainText::toolTip(content.toolTip));
    setAccessibleName(content.label);
    setAccessibleDescription(content.toolTip);
    applyColours();
    // Labels differ in width and the size policy is fixed, so the layout must take up the new size
    // hint.
    updateGeometry();
}

void StatusPill::applyColours()
{
    const UiPalette &palette = UiColors::of(this);
    // m_dot is declared as a plain QWidget because Dot is local to this source; the constructor
    // makes it a Dot, which keeps the cast valid.
    static_cast<Dot *>(m_dot)->setColor(palette.color(m_content.dot));
    // Passing nullopt clears an earlier tint, for instance when the state goes from live to ready.
    setTint(m_content.tint
                ? std::optional(UiColors::withOpacity(palette.color(*m_content.tint), StatusPillContent::tintOpacity))
                : std::nullopt);
}

void StatusPill::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    GlassFrame::changeEvent(event);
}

} // namespace quorvel
