/*
 * Publishes virtual camera devices as small JSON files and reads back those that are still alive.
 * write() stores an entry under its uid and remove() deletes it; devices() parses the files with
 * fromJson() and keeps entries whose process runs and whose socket exists, and find() searches
 * that list. Nothing is cached, so a lookup goes back to the disk. toJson() and fromJson() must
 * agree on the field names, and the uid ties together the entry's file name, its socket name and
 * its content.
 */
#include "platform/vcam/Registry.h"

#include "platform/ProcessLiveness.h"
#include "platform/files/PrivateFolder.h"
#include "platform/vcam/VcamProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace quorvel::vcam {

namespace {
// devices() skips larger files before parsing; one of exactly 65536 bytes is still read.
constexpr qint64 maxEntryBytes = 64 * 1024;

// Only plain identifier characters reach a file name.
bool safeName(const QString &uid)
{
    if (uid.isEmpty() || uid.size() > 64)
        return false;
    // A dot or slash fails, so a uid such as "../x" cannot lead out of the folder.
    // isLetterOrNumber() also accepts letters beyond ASCII, hence the extra bound of 128.
    for (QChar c : uid)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-')
            return false;
    return true;
}
} // namespace

QString Registry::folder()
{
    return files::userRuntimeFolder() + QStringLiteral("/vcam");
}

namespace {
QStringList ownFolders()
{
    // Parent first: ensureFolder() takes the list in order, and the parent must exist before the
    // inner folder is created.
    const QString path = Registry::folder();
    return {QFileInfo(path).path(), path};
}
} // namespace

// Stops at the first folder that fails, so the error text is about that one.
bool Registry::ensureFolder(QString *error)
{
    for (const QString &dir : ownFolders())
        if (!files::ensurePrivateFolder(dir, error))
            return false;
    return true;
}

bool Registry::checkFolder(QString *error)
{
    for (const QString &dir : ownFolders())
        if (!files::checkPrivateFolder(dir, error))
            return false;
    return true;
}

// The uid goes into the path unchecked; write() and remove() run safeName() before they call this.
QString Registry::entryPath(const QString &uid)
{
    return folder() + u'/' + uid + QStringLiteral(".json");
}

// Unchecked like entryPath(); fromJson() calls it only once safeName() has accepted the uid.
QString Registry::socketPath(const QString &uid)
{
    return folder() + u'/' + uid + QStringLiteral(".sock");
}

QByteArray Registry::toJson(const DeviceEntry &entry)
{
    QJsonArray streams;
    for (const StreamEntry &s : entry.streams) {
        // Ids are widened to qint64 because JSON values take signed integers, and an int would
        // turn ids above 2147483647 negative.
        QJsonObject o{{"objectID", qint64(s.objectID)},
                      {"uuid", s.uuid},
                      {"name", s.name},
                      {"direction", s.direction == Direction::sink ? "sink" : "source"},
                      {"properties", QJsonArray::fromStringList(s.properties)}};
        // Left out for a source stream, which fromJson() then reads back as 0.
        if (s.direction == Direction::sink)
            o.insert("queueSize", s.queueSize);
        streams.append(o);
    }
    const QJsonObject format{
        {"width", qint64(entry.format.width)},
        {"height", qint64(entry.format.height)},
        {"fourcc", "BGRA"},
        {"frameDuration", QJsonArray{qint64(entry.format.durationValue), entry.format.durationScale}},
        {"rows", "top-down"},
        {"alpha", "premultiplied"}};
    // Only the socket's file name is stored; fromJson() rebuilds the full path from the uid.
    const QJsonObject root{{"protocol", int(protocolVersion)},
                           {"uid", entry.uid},
                           {"objectID", qint64(entry.objectID)},
                           {"name", entry.name},
                           {"model", entry.model},
                           {"manufacturer", entry.manufacturer},
                           {"transport", entry.transport},
                           {"pid", entry.pid},
                           {"socket", QFileInfo(entry.socketPath).fileName()},
                           {"properties", QJsonArray::fromStringList(entry.properties)},
                           {"streams", streams},
                           {"format", format}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<DeviceEntry> Registry::fromJson(const QByteArray &json)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    DeviceEntry entry;
    // Missing or wrongly typed fields read as 0 or an empty string, so the check further down also
    // catches an absent protocol, uid, object id or socket.
    entry.protocol = root.value("protocol").toInt();
    entry.uid = root.value("uid").toString();
    // The cast keeps the low 32 bits: 4294967296 becomes 0 and the entry is rejected.
    entry.objectID = std::uint32_t(root.value("objectID").toInteger());
    entry.name = root.value("name").toString();
    entry.model = root.value("model").toString();
    entry.manufacturer = root.value("manufacturer").toString();
    entry.transport = root.value("transport").toString();
    entry.pid = root.value("pid").toInteger();
    const QString socketName = root.value("socket").toString();
    // The socket name has to follow from the uid: "cam-1" requires "cam-1.sock". An entry
    // therefore cannot direct a client to a socket elsewhere.
    if (entry.protocol != int(protocolVersion) || !safeName(entry.uid) || entry.objectID == 0
        || socketName != entry.uid + QStringLiteral(".sock"))
        return std::nullopt;
    entry.socketPath = socketPath(entry.uid);
    for (const QJsonValue &p : root.value("properties").toArray())
        entry.properties.append(p.toString());
    for (const QJsonValue &v : root.value("streams").toArray()) {
        const QJsonObject o = v.toObject();
        StreamEntry s;
        s.objectID = std::uint32_t(o.value("objectID").toInteger());
        s.uuid = o.value("uuid").toString();
        s.name = o.value("name").toString();
        // Anything but "sink", a missing direction included, counts as a source.
        s.direction = o.value("direction").toString() == QLatin1String("sink") ? Direction::sink : Direction::source;
        for (const QJsonValue &p : o.value("properties").toArray())
            s.properties.append(p.toString());
        s.queueSize = o.value("queueSize").toInt();
        // One stream without a usable id rejects the whole entry, not just that stream.
        if (s.objectID == 0)
            return std::nullopt;
        entry.streams.append(s);
    }
    const QJsonObject format = root.value("format").toObject();
    entry.format.width = std::uint32_t(format.value("width").toInteger());
    entry.format.height = std::uint32_t(format.value("height").toInteger());
    entry.format.fourcc = fourCharCode(format.value("fourcc").toString());
    const QJsonArray duration = format.value("frameDuration").toArray();
    // at() past the end gives an undefined value, so a missing frameDuration falls back to 1 and
    // 30.
    entry.format.durationValue = duration.at(0).toInteger(1);
    entry.format.durationScale = duration.at(1).toInt(30);
    return entry;
}

QList<DeviceEntry> Registry::devices()
{
    QList<DeviceEntry> result;
    // Entries in a folder someone else controls could name their socket.
    if (!checkFolder())
        return result;
    const QDir dir(folder());
    const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxEntryBytes)
            continue;
        const auto entry = fromJson(file.read(maxEntryBytes));
        // The file name must match the uid inside, so a copy under another name does not list the
        // device twice.
        if (!entry || name != entry->uid + QStringLiteral(".json"))
            continue;
        // A crashed extension that its parent has not collected yet is a
        // zombie: gone, though the system still knows its number.
        if (!isProcessRunning(entry->pid) || !QFileInfo::exists(entry->socketPath))
            continue;
        result.append(*entry);
    }
    return result;
}

std::optional<DeviceEntry> Registry::find(const QString &uid, const QString &name)
{
    // An empty uid or name is never compared, so two empty arguments find nothing.
    for (const DeviceEntry &entry : devices()) {
        if (!uid.isEmpty() && entry.uid == uid)
            return entry;
        if (!name.isEmpty() && entry.name == name)
            return entry;
    }
    return std::nullopt;
}

bool Registry::write(const DeviceEntry &entry, QString *error)
{
    // Must come before entryPath(), which would put any text into the path.
    if (!safeName(entry.uid)) {
        if (error)
            *error = QStringLiteral("device uid is not a plain identifier");
        return false;
    }
    if (!ensureFolder(error))
        return false;
    QSaveFile file(entryPath(entry.uid));
    // The target file changes only in commit(). If an earlier step fails, QSaveFile discards its
    // temporary file and a previous entry stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(toJson(entry)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(entryPath(entry.uid), file.errorString());
        return false;
    }
    return true;
}

// Deletes the JSON entry only, not the socket; a uid that safeName() refuses is silently ignored.
void Registry::remove(const QString &uid)
{
    if (safeName(uid))
        QFile::remove(entryPath(uid));
}

} // namespace quorvel::vcam
