#pragma once

#include <QMessageBox>

#include <functional>

namespace quorvel {

// A confirmation with its title always shown, a message, one destructive
// button and Cancel. Window-modal; `onConfirm` runs for the destructive
// button only, `onClosed` whenever the box closes (after `onConfirm`).
class DestructiveConfirmation : public QMessageBox {
    Q_OBJECT
public:
    DestructiveConfirmation(const QString &title, const QString &message, const QString &buttonTitle,
                            std::function<void()> onConfirm, std::function<void()> onClosed, QWidget *parent = nullptr);

    QAbstractButton *confirmButton() const { return m_confirm; }
    QAbstractButton *cancelButton() const { return m_cancel; }

    // Opens it window-modally and deletes it once closed.
    static DestructiveConfirmation *present(const QString &title, const QString &message, const QString &buttonTitle,
                                            std::function<void()> onConfirm, std::function<void()> onClosed,
                                            QWidget *parent);

private:
    QAbstractButton *m_confirm;
    QAbstractButton *m_cancel;
};

} // namespace quorvel
