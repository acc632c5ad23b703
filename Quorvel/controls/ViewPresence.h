#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorvel {

// Whether a view is in front of the user: shown, in a window that is shown
// and not minimised. Qt sends extra show and hide events (a window that is
// minimised and restored, a parent shown again, the view moved to another
// window); this reports each real change once, so every `shown` is followed
// by exactly one `hidden`, also when the view goes away while shown. Made as
// a child of the view; main thread only.
class ViewPresence final : public QObject {
    Q_OBJECT
public:
    ViewPresence(QWidget *view, std::function<void()> shown, std::function<void()> hidden);
    ~ViewPresence() override;

    bool isPresented() const { return m_presented; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void set(bool presented);

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    std::function<void()> m_shown;
    std::function<void()> m_hidden;
    bool m_presented = false;
};

} // namespace quorvel
