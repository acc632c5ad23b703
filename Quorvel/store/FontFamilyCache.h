#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace quorvel {

// The font-family choices that the text editors offer. The first read
// computes them once, however many threads read at the same time; writers
// (start-up after registering the stored fonts, an import after installing
// fonts) replace the list whole, from any thread. Readers get a copy.
class FontFamilyCache : public QObject {
    Q_OBJECT
public:
    using Source = std::function<QStringList()>;

    // The source computes the first list; fontFamilyChoices by default.
    explicit FontFamilyCache(Source source = {}, QObject *parent = nullptr);

    QStringList families() const;
    void replace(QStringList families);
    // Replaces the list with a fresh computation of the source.
    void refresh();

signals:
    // Sent by the writer's thread; receivers on other threads get it queued.
    void familiesChanged();

private:
    Source m_source;
    mutable std::mutex m_mutex;
    mutable std::optional<QStringList> m_families;
};

} // namespace quorvel
