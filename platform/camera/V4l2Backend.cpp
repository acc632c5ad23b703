/*
 * Finds video capture nodes by scanning the device folder and asking each videoN node what it can
 * do. A node is identified by the name of its udev link where there is one, otherwise by its path.
 * Both the listing and the lookup run a fresh scan, so nothing is cached between calls and plugged
 * or unplugged cameras show up at the next call.
 */
#include "platform/camera/V4l2Backend.h"

#include "platform/camera/V4l2Camera.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quorvel {

namespace {

// Capture-capable node → its card name; nothing for anything else.
std::optional<QString> captureCardName(const QString &path)
{
    const QByteArray localPath = path.toLocal8Bit();
    const int fd = ::open(localPath.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    v4l2_capability caps{};
    const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!queried)
        return std::nullopt;
    // capabilities describes the whole physical device, device_caps this one node. Without the
    // distinction a metadata node would pass for a capture node because its sibling captures.
    const std::uint32_t deviceCaps = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(deviceCaps & V4L2_CAP_VIDEO_CAPTURE) || !(deviceCaps & V4L2_CAP_STREAMING))
        return std::nullopt;
    const auto *card = reinterpret_cast<const char *>(caps.card);
    // The length is bounded by the field, in case the name fills it without a terminating zero.
    return QString::fromUtf8(card, qsizetype(strnlen(card, sizeof caps.card)));
}

// Stable names for the nodes: the udev links by id, else by path.
QHash<QString, QString> stableNames(const QString &deviceFolder)
{
    QHash<QString, QString> names;
    for (const char *kind : {"by-path", "by-id"}) { // by-id last, so it wins
        QDir links(deviceFolder + QStringLiteral("/v4l/") + QLatin1String(kind));
        // QDir::System is needed because Qt counts device nodes as system files. Where several
        // links of one kind lead to the same node, the last in name order wins.
        for (const QFileInfo &link : links.entryInfoList(QDir::Files | QDir::System, QDir::Name)) {
            const QString target = link.canonicalFilePath();
            // A dangling link has no canonical path and is passed over.
            if (!target.isEmpty())
                names.insert(target, link.fileName());
        }
    }
    return names;
}

} // namespace

V4l2Backend::V4l2Backend(const QString &deviceFolder) : m_deviceFolder(deviceFolder)
{ }

std::vector<V4l2Backend::Node> V4l2Backend::scan() const
{
    static const QRegularExpression nodeName(QStringLiteral("^video(\\d+)$"));
    // The number is kept as an int so that sorting puts video2 before video10, which plain name
    // order would not.
    std::vector<std::pair<int, QString>> candidates;
    const QDir folder(m_deviceFolder);
    for (const QString &name : folder.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const auto match = nodeName.match(name);
        if (match.hasMatch())
            candidates.emplace_back(match.captured(1).toInt(), folder.filePath(name));
    }
    std::sort(candidates.begin(), candidates.end());

    const QHash<QString, QString> names = stableNames(m_deviceFolder);
    std::vector<Node> nodes;
    for (const auto &[number, path] : candidates) {
        const auto card = captureCardName(path);
        if (!card)
            continue;
        // stableNames keys its map by canonical path, so the node's path has to be resolved the
        // same way to match.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        const QString uniqueID = names.value(canonical, path);
        nodes.push_back({path, {uniqueID, *card}});
    }
    return nodes;
}

std::vector<CameraDeviceInfo> V4l2Backend::devices()
{
    std::vector<CameraDeviceInfo> infos;
    for (const Node &node : scan())
        infos.push_back(node.info);
    return infos;
}

std::shared_ptr<CameraDevice> V4l2Backend::deviceWithUniqueID(const QString &uniqueID)
{
    // The node path comes from this scan, so a camera with a udev link is found even if its video
    // number has changed. The device is returned unopened.
    for (const Node &node : scan())
        if (node.info.uniqueID == uniqueID)
            return std::make_shared<V4l2Camera>(node.path, node.info.uniqueID, node.info.localizedName);
    return nullptr;
}

} // namespace quorvel
