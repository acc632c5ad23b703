#pragma once

#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"

#include <QWidget>

#include <optional>

namespace quorvel {

// Plain text on one line (or a few) that is cut with "…" where it does not
// fit, never read as rich text or mnemonics. It can shrink to almost
// nothing; its size hint asks for the whole text.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    Qt::TextElideMode elideMode() const { return m_mode; }
    void setElideMode(Qt::TextElideMode mode);
    int maximumLines() const { return m_maxLines; }
    void setMaximumLines(int lines);
    void setTextStyle(UiTextStyle style, std::optional<QFont::Weight> weight = std::nullopt);
    void setRole(UiColorRole role);
    void setColor(std::optional<QColor> color);
    QColor color() const;
    void setAlignment(Qt::Alignment alignment);

    // The lines shown at the current width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList linesFor(int width) const;

    QString m_text;
    Qt::TextElideMode m_mode = Qt::ElideRight;
    int m_maxLines = 1;
    UiColorRole m_role = UiColorRole::primaryLabel;
    std::optional<QColor> m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace quorvel
