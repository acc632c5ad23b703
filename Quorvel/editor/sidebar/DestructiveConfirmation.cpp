/*
 * Builds a warning box that reports through one place: its finished signal. Confirming, Cancel,
 * Esc and a reject() call from an owner all arrive there, and the clicked button decides whether
 * the confirm callback runs before the closing one. present() creates the box on the heap and
 * leaves its deletion to Qt.
 */
#include "Quorvel/editor/sidebar/DestructiveConfirmation.h"

#include "Quorvel/controls/PlainText.h"

#include <QLabel>
#include <QPushButton>

namespace quorvel {

DestructiveConfirmation::DestructiveConfirmation(const QString &title, const QString &message,
                                                 const QString &buttonTitle, std::function<void()> onConfirm,
                                                 std::function<void()> onClosed, QWidget *parent)
    : QMessageBox(parent)
{
    setIcon(QMessageBox::Warning);
    setWindowTitle(title);
    setTextFormat(Qt::PlainText);
    setText(title);
    setInformativeText(message);
    // Names in the message are the user's: never read as markup.
    if (auto *informative = findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    setWindowModality(Qt::WindowModal);
    m_confirm = addButton(PlainText::mnemonicSafe(buttonTitle), QMessageBox::DestructiveRole);
    m_cancel = addButton(QMessageBox::Cancel);
    // Return lands on Cancel, so a stray key press destroys nothing. The cast recovers the
    // QPushButton type that the field doesn't keep.
    setDefaultButton(qobject_cast<QPushButton *>(m_cancel));
    setEscapeButton(m_cancel);
    connect(this, &QDialog::finished, this, [this, onConfirm = std::move(onConfirm), onClosed = std::move(onClosed)] {
        // After a reject() from code no button was clicked, so this is false and just onClosed
        // runs.
        if (clickedButton() == m_confirm && onConfirm)
            onConfirm();
        if (onClosed)
            onClosed();
    });
}

DestructiveConfirmation *DestructiveConfirmation::present(const QString &title, const QString &message,
                                                          const QString &buttonTitle, std::function<void()> onConfirm,
                                                          std::function<void()> onClosed, QWidget *parent)
{
    auto *box
        = new DestructiveConfirmation(title, message, buttonTitle, std::move(onConfirm), std::move(onClosed), parent);
    // open() returns at once and the box deletes itself later, so a caller that keeps the pointer
    // should hold it in a QPointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

} // namespace quorvel
