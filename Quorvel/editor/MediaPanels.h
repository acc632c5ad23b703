#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The modal panels of the media work: the three open panels that choose
// pictures and videos, and the alert that reports a failed import. Behind an
// interface so tests answer them. Main thread; each returns when the user
// has answered.
class MediaPanels {
public:
    virtual ~MediaPanels() = default;

    // One video; none on cancel.
    virtual std::optional<QString> pickVideoURL() = 0;
    // Pictures; empty on cancel.
    virtual QStringList pickImageURLs(bool allowsMultiple) = 0;
    // Pictures and videos; empty on cancel.
    virtual QStringList pickMediaURLs(bool allowsMultiple) = 0;
    // A failure, its message shown as it is.
    virtual void showError(const QString &message) = 0;
};

} // namespace quorvel
