#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel::bench {

// Decodes a written movie frame by frame into premultiplied BGRA
// (QImage::Format_ARGB32_Premultiplied), converting at full precision so that
// a comparison measures the codec, not the conversion.
class MovieFrames {
public:
    explicit MovieFrames(const QString &path);
    ~MovieFrames();
    MovieFrames(const MovieFrames &) = delete;
    MovieFrames &operator=(const MovieFrames &) = delete;

    bool isOpen() const;
    // Seconds of the video track as the file states it.
    double duration() const;
    QString codecName() const;
    // The next frame in presentation order; none at the end.
    std::optional<QImage> next();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorvel::bench
