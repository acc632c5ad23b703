#pragma once

#include "Quorvel/store/AnimatedImage.h"
#include "Quorvel/store/AssetCache.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvel {

// Turns asset files into decoded pictures and keeps them: the first frame of
// any picture, and the frames and timing of animated ones. Used at once from
// the main thread (editor, previews) and the render thread.
class AssetLibrary {
public:
    // Finds the file of an asset identifier, or nothing.
    using Resolver = std::function<std::optional<QString>(const QString &assetID)>;

    static constexpr int maxAnimationFrames = 400;
    // Decoded bytes one animation may keep; frames past it are decoded when shown.
    static constexpr qint64 defaultAnimationByteBudget = qint64(512) << 20;

    explicit AssetLibrary(Resolver resolver, qint64 animationByteBudget = defaultAnimationByteBudget);

    // The process-wide library, resolving through the shared template store.
    static AssetLibrary &shared();

    // The first frame; a null image when the file is missing or undecodable.
    QImage image(const QString &assetID);
    // Frames in the asset's file, 0 when there is no readable file; counted
    // once per identifier and remembered.
    int frameCount(const QString &assetID);
    bool isAnimated(const QString &assetID) { return frameCount(assetID) > 1; }
    // The animation, or null when the file holds fewer than two frames that decode.
    std::shared_ptr<const AnimatedImage> animation(const QString &assetID);

private:
    std::shared_ptr<const AnimatedImage> decodeAnimation(const QString &path);

    Resolver m_resolver;
    qint64 m_animationByteBudget;
    AssetCache<QImage> m_cache;
    AssetCache<std::shared_ptr<const AnimatedImage>> m_animationCache;
    std::mutex m_lock; // guards m_frameCounts only
    QHash<QString, int> m_frameCounts;
};

} // namespace quorvel
