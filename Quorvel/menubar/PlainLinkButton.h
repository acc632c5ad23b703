#pragma once

#include "Quorvel/controls/UiColors.h"

#include <QAbstractButton>

namespace quorvel {

class ElidedLabel;
class SymbolView;

// A button without glass: a symbol and text that wraps onto as many lines as
// it needs, in one colour, lines at the leading edge.
class PlainLinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlainLinkButton(const QString &symbol, UiColorRole role, QWidget *parent = nullptr);

    void setLabel(const QString &text);
    QString label() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SymbolView *m_symbol;
    ElidedLabel *m_text;
};

} // namespace quorvel
