#pragma once

#include "Quorvel/controls/UiColors.h"

#include <QWidget>

#include <optional>

namespace quorvel {

// A symbol shown on its own (status icons, row markers), matching text of a
// given size, centred in a frame that may be wider than the symbol.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    explicit SymbolView(const QString &symbol = {}, UiColorRole role = UiColorRole::secondaryLabel,
                        QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbolName);
    void setRole(UiColorRole role);
    void setColor(std::optional<QColor> color);
    QColor color() const;
    void setTextSize(double pixelSize);
    // 0: as wide as the symbol.
    void setFrameWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    UiColorRole m_role;
    std::optional<QColor> m_color;
    double m_textSize = 13;
    int m_frameWidth = 0;
};

} // namespace quorvel
