#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// The newest of a run of asynchronous look-ups keyed by an asset id (the
// size of a video, the length of an animation). Asking for another key
// starts a new look-up, and a result that arrives for an older one is
// dropped (a generation counter), so a slow answer for the previous asset
// never overwrites the current one. Nothing is handed over once the owner
// is gone. Main thread only.
template<typename T> class KeyedLookup {
public:
    using Start = std::function<QFuture<T>(const QString &key)>;
    // The value; none when the look-up failed or was cancelled.
    using Done = std::function<void(const QString &key, const std::optional<T> &value)>;

    KeyedLookup(QObject *owner, Start start, Done done)
        : m_owner(owner), m_start(std::move(start)), m_done(std::move(done))
    { }

    // Starts a look-up unless the last one asked for the same key.
    void request(const QString &key)
    {
        if (m_key == key)
            return;
        m_key = key;
        const quint64 generation = ++m_generation;
        forgetWatcher();
        auto *watcher = new QFutureWatcher<T>(m_owner);
        m_watcher = watcher;
        QObject::connect(watcher, &QFutureWatcher<T>::finished, watcher, [this, watcher, key, generation] {
            const QFuture<T> future = watcher->future();
            watcher->deleteLater();
            if (generation != m_generation)
                return;
            m_watcher = nullptr;
            std::optional<T> value;
            try {
                if (!future.isCanceled() && future.resultCount() > 0)
                    value = future.result();
            } catch (...) {
                // A failed look-up is told as none.
            }
            m_done(key, value);
        });
        watcher->setFuture(m_start(key));
    }

    // Drops the look-up under way; the next request starts afresh.
    void cancel()
    {
        m_key.reset();
        ++m_generation;
        forgetWatcher();
    }

    const std::optional<QString> &key() const { return m_key; }
    quint64 generation() const { return m_generation; }

private:
    void forgetWatcher()
    {
        if (m_watcher) {
            QObject::disconnect(m_watcher, nullptr, nullptr, nullptr);
            m_watcher->deleteLater();
        }
        m_watcher = nullptr;
    }

    QObject *m_owner;
    Start m_start;
    Done m_done;
    std::optional<QString> m_key;
    quint64 m_generation = 0;
    QPointer<QFutureWatcher<T>> m_watcher;
};

} // namespace quorvel
