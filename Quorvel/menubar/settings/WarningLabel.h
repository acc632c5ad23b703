#pragma once

#include <QWidget>

namespace quorvel {

class ElidedLabel;
class SymbolView;

// A warning in a form: the warning triangle and text, in orange and the
// caption font, wrapping onto as many lines as it needs.
class WarningLabel : public QWidget {
    Q_OBJECT
public:
    explicit WarningLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

private:
    SymbolView *m_symbol;
    ElidedLabel *m_text;
};

} // namespace quorvel
