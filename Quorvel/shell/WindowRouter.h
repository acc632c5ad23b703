#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

// Opens the application's windows by identifier, each at most once: the
// first opening makes the window from its root view, later ones bring it to
// the front. Closing a window destroys it; the next opening makes it anew.
//
// "editor": "Template Editor", 1360 × 840 at first, never smaller than
// 980 × 620 (or its content's minimum), centred on the screen.
// "settings": "Settings", fixed to its content's size (the desktop adds
// the application's name to both titles).
class WindowRouter final : public QObject {
    Q_OBJECT
public:
    static inline const QString editor = QStringLiteral("editor");
    static inline const QString settings = QStringLiteral("settings");
    static constexpr QSize editorDefaultSize{1360, 840};
    static constexpr QSize editorMinimumSize{980, 620};

    // Makes a window's root view; the router makes it the window.
    using Factory = std::function<std::unique_ptr<QWidget>()>;

    explicit WindowRouter(QObject *parent = nullptr);
    ~WindowRouter() override;

    void setFactory(const QString &id, Factory factory);

    // The window, shown, raised and active; null for an unknown identifier
    // or a factory that made nothing.
    QWidget *open(const QString &id);
    // The open window, if any.
    QWidget *window(const QString &id) const;
    // Closes (and so destroys) every open window.
    void closeAll();

    static QString titleFor(const QString &id);

signals:
    void windowCreated(const QString &id, QWidget *window);

private:
    QWidget *create(const QString &id);

    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
};

} // namespace quorvel
