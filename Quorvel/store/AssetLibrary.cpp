/*
 * Resolves an asset identifier to a file, decodes it on first use and answers from memory
 * afterwards. The animation path asks for the frame count first, so a still picture never goes
 * through the full animation decoding, which splits frames into a kept run and an on-demand rest.
 * Decoding runs outside the cache locks, so two threads may decode the same new asset, and the
 * later insert replaces the earlier one. Nothing removes a cached entry, so an identifier has to
 * keep meaning the same file.
 */
#include "Quorvel/store/AssetLibrary.h"

#include "Quorvel/store/TemplateStore.h"

#include "Quorvel/store/ImageDecoder.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr double defaultDelay = 0.1;

// A missing delay or one of 0.01 becomes 0.1, while 0.02 is kept.
double frameDelay(const std::optional<double> &written)
{
    const double delay = written.value_or(defaultDelay);
    return delay >= 0.02 ? delay : defaultDelay; // also catches NaN
}

// Decodes frames that were not kept, in order, for one animation. The
// decoder reads on from where it stopped, so playback in order stays cheap.
class OnDemandFrames {
public:
    OnDemandFrames(QString path, int firstIndex, std::vector<int> sourceIndices)
        : m_decoder(std::move(path)), m_firstIndex(firstIndex), m_sourceIndices(std::move(sourceIndices))
    { }

    // The index counts the animation's decodable frames, not the file's. With 10 kept frames,
    // index 12 is entry 2 of m_sourceIndices. An index outside the on-demand range gives a null
    // image.
    QImage frame(int index)
    {
        const size_t at = size_t(index - m_firstIndex);
        if (index < m_firstIndex || at >= m_sourceIndices.size())
            return {};
        // The decoder keeps its reading position between calls, so threads have to take turns.
        std::lock_guard guard(m_mutex);
        const auto decoded = m_decoder.frame(m_sourceIndices[at]);
        return decoded ? decoded->image : QImage();
    }

private:
    std::mutex m_mutex;
    ImageDecoder m_decoder;
    int m_firstIndex;
    std::vector<int> m_sourceIndices;
};

} // namespace

AssetLibrary &AssetLibrary::shared()
{
    static AssetLibrary library([](const QString &assetID) { return TemplateStore::shared().assetURL(assetID); });
    return library;
}

AssetLibrary::AssetLibrary(Resolver resolver, qint64 animationByteBudget)
    : m_resolver(std::move(resolver)), m_animationByteBudget(animationByteBudget)
{ }

QImage AssetLibrary::image(const QString &assetID)
{
    if (const auto cached = m_cache.object(assetID))
        return *cached;
    const auto path = m_resolver(assetID);
    // A failure is not cached, so a later call tries the file again.
    if (!path)
        return {};
    ImageDecoder decoder(*path);
    const auto frame = decoder.frame(0);
    if (!frame)
        return {};
    m_cache.insert(assetID, frame->image);
    return frame->image;
}

int AssetLibrary::frameCount(const QString &assetID)
{
    {
        std::lock_guard guard(m_lock);
        const auto it = m_frameCounts.constFind(assetID);
        if (it != m_frameCounts.constEnd())
            return *it;
    }
    // The file is probed outside the lock; two threads may both probe a new
    // identifier and store the same count.
    int count = 0;
    if (const auto path = m_resolver(assetID))
        count = ImageDecoder(*path).frameCount();
    std::lock_guard guard(m_lock);
    m_frameCounts.insert(assetID, count);
    return count;
}

std::shared_ptr<const AnimatedImage> AssetLibrary::animation(const QString &assetID)
{
    if (!isAnimated(assetID))
        return nullptr;
    if (const auto cached = m_animationCache.object(assetID))
        return *cached;
    const auto path = m_resolver(assetID);
    if (!path)
        return nullptr;
    auto animation = decodeAnimation(*path);
    if (animation)
        m_animationCache.insert(assetID, animation);
    return animation;
}

std::shared_ptr<const AnimatedImage> AssetLibrary::decodeAnimation(const QString &path)
{
    ImageDecoder decoder(path);
    const int n = std::min(decoder.frameCount(), maxAnimationFrames);
    std::vector<QImage> kept;
    std::vector<double> delays;
    std::vector<int> onDemand; // source indices of the frames past the budget
    qint64 keptBytes = 0;
    for (int i = 0; i < n; ++i) {
        auto frame = decoder.frame(i);
        if (!frame)
            continue; // an undecodable frame gets neither a frame nor a delay
        delays.push_back(frameDelay(frame->delay));
        const qint64 bytes = frame->image.sizeInBytes();
        // Once one frame exceeds the budget, all later ones go on demand even if they would fit,
        // so the kept frames are exactly the first ones and a single index separates the two
        // groups. At 1920 × 1080 with 4 bytes a pixel, a frame takes 8,294,400 bytes and the
        // default 512 MiB keeps 64.
        if (onDemand.empty() && keptBytes + bytes <= m_animationByteBudget) {
            keptBytes += bytes;
            kept.push_back(std::move(frame->image));
        } else {
            onDemand.push_back(i);
        }
    }
    // There is one delay for each frame that decoded, kept or not, so this counts the playable
    // frames.
    if (delays.size() < 2)
        return nullptr;
    if (onDemand.empty())
        return std::make_shared<const AnimatedImage>(std::move(kept), std::move(delays));
    // The size of kept has to be read before kept is moved from below. The lambda's shared pointer
    // keeps the decoder alive for as long as the animation holds the lambda.
    auto frames = std::make_shared<OnDemandFrames>(path, int(kept.size()), std::move(onDemand));
    return std::make_shared<const AnimatedImage>(std::move(kept), std::move(delays),
                                                 [frames](int index) { return frames->frame(index); });
}

} // namespace quorvel
