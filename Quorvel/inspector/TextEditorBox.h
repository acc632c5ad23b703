#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace quorvel {

// A text editor of several lines on a rounded plate of the text-background
// colour, as tall as its lines within the bounds it is given (it scrolls
// beyond them): the words of a text layer, the headlines of a ticker.
class TextEditorBox : public QWidget {
    Q_OBJECT
public:
    // The box owns the editor.
    TextEditorBox(QPlainTextEdit *editor, int minimumHeight, int maximumHeight, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    // Shows text changed elsewhere (an undo, another window) without a
    // signal, only when it differs, keeping the cursor near where it was.
    void showText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPlainTextEdit *m_editor;
    int m_minimumHeight;
    int m_maximumHeight;
};

} // namespace quorvel
