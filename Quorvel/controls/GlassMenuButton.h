#pragma once

#include <QToolButton>

#include <optional>

class QMenu;

namespace quorvel {

class ControlAnimation;

// A pull-down menu whose label is a glass capsule: the label's symbol and
// title, then a small chevron. The menu opens on press; the platform's own
// menu indicator is not drawn. Menu texts from user data need their "&"
// doubled, as for every Qt action.
class GlassMenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit GlassMenuButton(const QString &text = {}, const QString &symbol = {}, QWidget *parent = nullptr);

    // The menu is owned by the button.
    QMenu *menu() const;

    std::optional<bool> compact() const { return m_compact; }
    void setCompact(std::optional<bool> compact);
    bool isCompact() const;

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbolName);

    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QRect capsuleRect() const;
    QSizeF contentSize() const;

    std::optional<bool> m_compact;
    QString m_symbol;
    bool m_hovering = false;
    ControlAnimation *m_hover;
};

} // namespace quorvel
