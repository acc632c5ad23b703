#pragma once

#include <QWidget>

namespace quorvel {

// What the editor shows with no template open: a symbol, "No Template
// Selected" and how to get one, centred.
class EditorPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit EditorPlaceholder(QWidget *parent = nullptr);

    static const QString title;
    static const QString description;
    static const QString symbol;
};

} // namespace quorvel
