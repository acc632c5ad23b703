#pragma once

#include "Quorvel/controls/UiColors.h"

#include <QToolButton>

namespace quorvel {

class ControlAnimation;

// A small symbol button without glass: at least 28 × 28, a rounded fill of
// the label colour while hovered or pressed. The help text is also its
// accessible name.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    explicit IconButton(const QString &symbol = {}, const QString &help = {}, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbolName);
    // The symbol's colour: a role of the look (primary label by default).
    void setSymbolRole(UiColorRole role);
    QColor symbolColor() const;
    // The size of the label text the symbol matches; 13 by default.
    void setSymbolTextSize(double pixelSize);
    void setHelp(const QString &help);

    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovering(bool hovering);

    QString m_symbol;
    UiColorRole m_role = UiColorRole::primaryLabel;
    double m_textSize = 13;
    bool m_hovering = false;
    ControlAnimation *m_hover;
};

} // namespace quorvel
