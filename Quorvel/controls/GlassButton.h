#pragma once

#include "Quorvel/controls/GlassLook.h"

#include <QPushButton>

#include <optional>

namespace quorvel {

class ControlAnimation;

// The application's button: a glass capsule around a label (a title, a
// symbol, or both). Prominent buttons are glass of the tint or the accent
// colour with a white label; the size is normal or compact, by default the
// one its window or panel set (GlassStyle). Never truncated: the button is as
// wide as its label. Reached with Tab; a click does not take the focus.
class GlassButton : public QPushButton {
    Q_OBJECT
public:
    explicit GlassButton(const QString &text = {}, QWidget *parent = nullptr);

    bool isProminent() const { return m_prominent; }
    void setProminent(bool prominent);
    std::optional<QColor> tint() const { return m_tint; }
    void setTint(std::optional<QColor> tint);
    // nullopt: the size of the nearest ancestor that sets one.
    std::optional<bool> compact() const { return m_compact; }
    void setCompact(std::optional<bool> compact);
    bool isCompact() const;

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbolName);
    // The title in the monospaced variant of the label font (shortcuts).
    bool isMonospaced() const { return m_monospaced; }
    void setMonospaced(bool monospaced);

    bool isHovering() const { return m_hovering; }
    GlassButtonState lookState() const;
    // The capsule inside the room kept for the shadow.
    QRect capsuleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void setHovering(bool hovering);
    void followDown();
    QFont labelFont(const GlassMetrics &metrics) const;

    bool m_prominent = false;
    std::optional<QColor> m_tint;
    std::optional<bool> m_compact;
    QString m_symbol;
    bool m_monospaced = false;
    bool m_hovering = false;
    bool m_wasDown = false;
    ControlAnimation *m_hover;
    ControlAnimation *m_press;
};

} // namespace quorvel
