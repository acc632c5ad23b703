/*
 * Keeps copies of extension bundles on disk, one folder per build, and runs each as a systemd user
 * unit or as a detached process found again by its pid file. The public operations take the
 * record's lock, load the list of copies, work on that list and write it back when they change it.
 * A copy whose process will not stop stays in the record marked as uninstalling, and a later
 * activate, deactivate or recover tries again. The restart history used by watch lives in memory
 * and starts empty with each installer.
 */
#include "platform/sysext/SystemExtensionInstaller.h"

#include "platform/Logger.h"
#include "platform/files/PrivateFolder.h"
#include "platform/sysext/DetachedProcess.h"
#include "platform/sysext/SystemExtensionBundle.h"
#include "platform/sysext/SystemdUserUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>

namespace quorvel {

namespace {
// Compared when a process copy starts, so a long run can grow the log beyond this size.
constexpr qint64 maxLogBytes = 1024 * 1024;
// The extension draws its cards without windows: it must not follow the
// session's display (and end with it) whatever platform the session names.
const QString offscreen = QStringLiteral("QT_QPA_PLATFORM=offscreen");

// A steady clock keeps the restart window right when the wall clock is changed.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A file holding "4711" and a newline gives 4711. A missing, empty or non-numeric file gives
// nothing, and so do zero and negative numbers, which name no single process.
std::optional<qint64> readPid(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 pid = file.read(32).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    return pid;
}

// QFile::copy does not overwrite, so `to` must not exist yet; installFiles ensures this with a
// fresh staging folder.
bool copyFile(const QString &from, const QString &to, QFileDevice::Permissions permissions, QString *error)
{
    QFile source(from);
    if (!source.copy(to)) {
        *error = QStringLiteral("Cannot copy ") + from + QStringLiteral(" to ") + to + QStringLiteral(": ")
            + source.errorString();
        return false;
    }
    QFile::setPermissions(to, permissions);
    return true;
}
} // namespace

SystemExtensionInstaller::Outcome SystemExtensionInstaller::Outcome::finished(SystemExtensionResult result)
{
    Outcome outcome;
    outcome.kind = Kind::finished;
    outcome.result = result;
    return outcome;
}

SystemExtensionInstaller::Outcome SystemExtensionInstaller::Outcome::failed(qint64 code, const QString &text)
{
    Outcome outcome;
    outcome.kind = Kind::failed;
    outcome.error = SystemExtensionError::make(code, text);
    return outcome;
}

SystemExtensionInstaller::SystemExtensionInstaller(const SystemExtensionPaths &paths)
    : m_paths(paths), m_records(paths.recordsPath())
{
    // Any other mode leaves m_systemd empty, and useSystemd asks the system the first time a new
    // copy is recorded.
    if (paths.mode == SystemExtensionPaths::Mode::process)
        m_systemd = false;
    else if (paths.mode == SystemExtensionPaths::Mode::systemd)
        m_systemd = true;
}

bool SystemExtensionInstaller::useSystemd()
{
    if (!m_systemd)
        m_systemd = SystemdUserUnit::available();
    return *m_systemd;
}

QString SystemExtensionInstaller::copyFolder(const Copy &copy) const
{
    return m_paths.copiesFolder + u'/' + copy.build;
}

QString SystemExtensionInstaller::programPath(const Copy &copy) const
{
    return copyFolder(copy) + u'/' + copy.executable;
}

// Build 42 of a program called cam gives cam-42.pid here and cam-42.service in unitName. Both
// names are derived again on each call, so changing the scheme would lose track of copies already
// running.
QString SystemExtensionInstaller::pidPath(const Copy &copy) const
{
    return m_paths.runtimeFolder + u'/' + copy.executable + u'-' + copy.build + QStringLiteral(".pid");
}

QString SystemExtensionInstaller::unitName(const Copy &copy) const
{
    return copy.executable + u'-' + copy.build + QStringLiteral(".service");
}

// Checks that the files are there, not what they contain. The manifest counts too, because
// rebuildFromDisk reads the identifier from it.
bool SystemExtensionInstaller::isIntact(const Copy &copy) const
{
    const QFileInfo program(programPath(copy));
    return program.isFile() && program.isExecutable()
        && QFileInfo::exists(copyFolder(copy) + u'/' + QLatin1String(SystemExtensionBundle::manifestName));
}

bool SystemExtensionInstaller::isRunning(const Copy &copy) const
{
    if (copy.systemd)
        return SystemdUserUnit(m_paths.unitFolder, unitName(copy)).isActive();
    // The program's path goes along with the pid, since the system may have given the number to
    // another process after the file was written.
    const auto pid = readPid(pidPath(copy));
    return pid && DetachedProcess::isRunning(*pid, programPath(copy));
}

// Callers check isRunning first: a second start in process mode would overwrite the pid file and
// lose the process it named.
bool SystemExtensionInstaller::startCopy(const Copy &copy, QString *error)
{
    const QString description = QStringLiteral("Quorvel camera extension (build ") + copy.build + u')';
    if (copy.systemd)
        return SystemdUserUnit(m_paths.unitFolder, unitName(copy)).install(programPath(copy), description, error);

    // The runtime folder holds pid files: private to the user, like the
    // device registry beside it.
    QDir().mkpath(QFileInfo(m_paths.runtimeFolder).path());
    if (!files::ensurePrivateFolder(m_paths.runtimeFolder, error))
        return false;
    const QString log = m_paths.logPath();
    if (QFileInfo(log).size() > maxLogBytes) {
        // QFile::rename does not replace an existing file, so the older log goes first. One
        // earlier log is kept.
        QFile::remove(log + QStringLiteral(".1"));
        QFile::rename(log, log + QStringLiteral(".1"));
    }
    const auto pid = DetachedProcess::start(programPath(copy), log, {offscreen}, error);
    if (!pid)
        return false;
    // QSaveFile puts the file in place on commit, so a reader does not find a half-written pid.
    QSaveFile file(pidPath(copy));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(*pid) + '\n') < 0 || !file.commit()) {
        *error = QStringLiteral("Cannot write ") + pidPath(copy) + QStringLiteral(": ") + file.errorString();
        // Without its pid file the process could not be found or stopped later, so it must not be
        // left running.
        DetachedProcess::stop(*pid, programPath(copy));
        return false;
    }
    return true;
}

bool SystemExtensionInstaller::stopCopy(const Copy &copy)
{
    if (copy.systemd) {
        QString error;
        const bool stopped = SystemdUserUnit(m_paths.unitFolder, unitName(copy)).remove(&error);
        if (!stopped)
            Logger::log(QStringLiteral("camera extension (build ") + copy.build + QStringLiteral(") did not stop: ")
                        + error);
        return stopped;
    }
    // No readable pid means there is nothing to stop and counts as success. When the process
    // survives, its pid file is kept so that a later attempt can find it.
    const auto pid = readPid(pidPath(copy));
    if (pid && !DetachedProcess::stop(*pid, programPath(copy))) {
        Logger::log(QStringLiteral("camera extension (build ") + copy.build + QStringLiteral(", pid ")
                    + QString::number(*pid) + QStringLiteral(") outlived SIGKILL"));
        return false;
    }
    QFile::remove(pidPath(copy));
    return true;
}

// Called after stopCopy has succeeded, since the folder holds the program that was running.
void SystemExtensionInstaller::removeFiles(const Copy &copy)
{
    QDir(copyFolder(copy)).removeRecursively();
    QFile::remove(pidPath(copy));
}

// The bundle's version must be present and a plain name, which activate checks, because it becomes
// a folder name. Build 42 is assembled in ".42.partial" and then renamed to "42", so an
// interrupted copy does not pass for an installed one.
bool SystemExtensionInstaller::installFiles(const SystemExtensionBundle &bundle, QString *error)
{
    const QString build = *bundle.version;
    const QString target = m_paths.copiesFolder + u'/' + build;
    const QString staging = m_paths.copiesFolder + QStringLiteral("/.") + build + QStringLiteral(".partial");
    // Leftovers of an interrupted install would make copyFile fail.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        *error = QStringLiteral("Cannot create ") + staging;
        return false;
    }
    const QString manifest = QLatin1String(SystemExtensionBundle::manifestName);
    // These sets are modes 0755 and 0644: everyone may read, the owner alone may write.
    const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const auto readable
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!copyFile(bundle.programPath(), staging + u'/' + bundle.executable, executable, error)
        || !copyFile(bundle.path + u'/' + manifest, staging + u'/' + manifest, readable, error)) {
        QDir(staging).removeRecursively();
        return false;
    }
    // A folder already in place would make the rename fail. If the work is cut short between the
    // two steps, isIntact is false for this build and the next activation installs it again.
    QDir(target).removeRecursively();
    if (!QDir().rename(staging, target)) {
        *error = QStringLiteral("Cannot move ") + staging + QStringLiteral(" to ") + target;
        QDir(staging).removeRecursively();
        return false;
    }
    return true;
}

// Needs the lock, because an unreadable record is replaced here. The rebuilt list is returned even
// if it cannot be written.
QList<SystemExtensionInstaller::Copy> SystemExtensionInstaller::load()
{
    QString problem;
    if (auto copies = m_records.read(&problem))
        return *copies;
    const QList<Copy> rebuilt = rebuildFromDisk();
    Logger::log(QStringLiteral("system extension record ") + m_records.path() + QStringLiteral(" is unreadable (")
                + problem + QStringLiteral("); rewritten from the ") + QString::number(rebuilt.size())
                + QStringLiteral(" installed copies"));
    QString error;
    if (!m_records.write(rebuilt, &error))
        Logger::log(error);
    return rebuilt;
}

bool SystemExtensionInstaller::save(const QList<Copy> &copies, QString *error)
{
    return m_records.write(copies, error);
}

QList<SystemExtensionInstaller::Copy> SystemExtensionInstaller::rebuildFromDisk()
{
    QList<Copy> copies;
    const QDir dir(m_paths.copiesFolder);
    for (const QString &build : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Dot names are skipped because installFiles stages its work under them.
        if (!SystemExtensionBundle::isPlainName(build) || build.startsWith(u'.'))
            continue;
        const SystemExtensionBundle bundle = SystemExtensionBundle::read(dir.filePath(build));
        if (!bundle.identifier || !SystemExtensionBundle::isPlainName(*bundle.identifier)
            || bundle.executable.isEmpty())
            continue;
        Copy copy;
        copy.identifier = *bundle.identifier;
        // The folder's name counts, not the manifest's version, because copyFolder builds its path
        // from this field.
        copy.build = build;
        copy.executable = bundle.executable;
        // unitName reads the executable and the build, so both must be set by now. An existing
        // unit file shows that the copy was installed for systemd.
        copy.systemd = QFileInfo::exists(m_paths.unitFolder + u'/' + unitName(copy));
        copies.append(copy);
    }
    return copies;
}

// An empty identifier selects the marked copies of every extension. Going backwards lets removeAt
// shift only entries already visited. The list is changed in memory; writing it is left to the
// caller.
void SystemExtensionInstaller::finishRemovals(QList<Copy> &copies, const QString &identifier)
{
    for (qsizetype i = copies.size() - 1; i >= 0; --i) {
        const Copy &copy = copies[i];
        if (!copy.uninstalling || (!identifier.isEmpty() && copy.identifier != identifier))
            continue;
        if (stopCopy(copy)) {
            removeFiles(copy);
            copies.removeAt(i);
        }
    }
}

SystemExtensionProperties SystemExtensionInstaller::describe(const Copy &copy) const
{
    SystemExtensionProperties properties;
    properties.bundleVersion = copy.build;
    properties.isUninstalling = copy.uninstalling;
    // Enabled means running at this moment, so an installed copy that has stopped reports false.
    properties.isEnabled = !copy.uninstalling && isRunning(copy);
    return properties;
}

SystemExtensionInstaller::Outcome SystemExtensionInstaller::activate(const QString &identifier,
                                                                     bool replacementApproved)
{
    const auto bundle = SystemExtensionBundle::find(m_paths.bundlesFolder, identifier);
    if (!bundle)
        return Outcome::failed(SystemExtensionErrorCode::extensionNotFound,
                               QStringLiteral("No extension bundle with the identifier ") + identifier
                                   + QStringLiteral(" in ") + m_paths.bundlesFolder);
    if (!bundle->hasProgram())
        return Outcome::failed(SystemExtensionErrorCode::extensionNotFound,
                               QStringLiteral("The extension bundle ") + bundle->path
                                   + QStringLiteral(" holds no program to run"));
    // The version names the copy's folder, pid file and unit, so it has to be safe as one path
    // component.
    if (!bundle->version || !SystemExtensionBundle::isPlainName(*bundle->version))
        return Outcome::failed(SystemExtensionErrorCode::extensionNotFound,
                               QStringLiteral("The extension bundle ") + bundle->path
                                   + QStringLiteral(" has no usable build number"));
    const QString build = *bundle->version;

    SystemExtensionRecords::Lock lock(m_paths.lockPath());
    if (!lock.isHeld())
        return Outcome::failed(SystemExtensionErrorCode::unknown, lock.error());
    QList<Copy> copies = load();
    // A process that refused to stop earlier may be gone by now, which frees its build for a new
    // install.
    finishRemovals(copies, identifier);

    // `same` is the index of the wanted build, or -1; `others` holds the indices of other live
    // builds in ascending order. Copies of other builds that are marked for removal are passed
    // over and do not call for an approval.
    qsizetype same = -1;
    QList<qsizetype> others;
    bool stuckSameBuild = false;
    for (qsizetype i = 0; i < copies.size(); ++i) {
        const Copy &copy = copies[i];
        if (copy.identifier != identifier)
            continue;
        if (copy.build == build) {
            if (copy.uninstalling)
                stuckSameBuild = true;
            else
                same = i;
        } else if (!copy.uninstalling) {
            others.append(i);
        }
    }
    QString error;
    if (stuckSameBuild) {
        // The folder of this build still belongs to a process that will not die.
        save(copies, &error);
        return Outcome::finished(SystemExtensionResult::willCompleteAfterReboot);
    }
    // Activating a build that already runs does not restart it. Since isIntact compares no
    // contents, a bundle changed under the same build number is not copied again here.
    if (same >= 0 && others.isEmpty() && isIntact(copies[same]) && isRunning(copies[same]))
        return Outcome::finished(SystemExtensionResult::completed);

    // Returns before any live copy is stopped, so a refusal leaves the installed one as it was.
    // The first other build is described, but approval replaces all of them. The lock is released
    // meanwhile, and the approved call starts over from a freshly loaded list.
    if (!others.isEmpty() && !replacementApproved) {
        Outcome outcome;
        outcome.kind = Outcome::Kind::replacementNeeded;
        outcome.existing = describe(copies[others.first()]);
        outcome.extension.bundleVersion = build;
        return outcome;
    }

    bool afterReboot = false;
    // Descending order keeps the remaining indices valid, while `same` follows each removal below
    // it. With others 0 and 1 and same 2, removing 1 makes same 1 and removing 0 makes it 0.
    for (qsizetype k = others.size() - 1; k >= 0; --k) {
        const qsizetype i = others[k];
        if (stopCopy(copies[i])) {
            removeFiles(copies[i]);
            copies.removeAt(i);
            if (same > i)
                --same;
        } else {
            // The surviving process keeps its files and its entry. The new build is still
            // installed and started, and the result reports that a restart is needed to complete
            // the change.
            copies[i].uninstalling = true;
            afterReboot = true;
        }
    }

    // An intact copy that has merely stopped skips this block and is started below.
    if (same < 0 || !isIntact(copies[same])) {
        // A damaged copy may still be running; it has to stop before installFiles deletes its
        // folder.
        if (same >= 0 && isRunning(copies[same]) && !stopCopy(copies[same])) {
            copies[same].uninstalling = true;
            save(copies, &error);
            return Outcome::finished(SystemExtensionResult::willCompleteAfterReboot);
        }
        if (!installFiles(*bundle, &error)) {
            save(copies, &error);
            return Outcome::failed(SystemExtensionErrorCode::unknown, error);
        }
        Copy copy;
        copy.identifier = identifier;
        copy.build = build;
        copy.executable = bundle->executable;
        copy.systemd = useSystemd();
        if (same >= 0) {
            // A repaired copy keeps its way of running, so its existing unit or pid file still
            // belongs to it.
            copy.systemd = copies[same].systemd;
            copies[same] = copy;
        } else {
            copies.append(copy);
            same = copies.size() - 1;
        }
    }
    // Written before the start: if the start fails or the application ends here, the copy is on
    // record and recover can start it later.
    if (!save(copies, &error))
        return Outcome::failed(SystemExtensionErrorCode::unknown, error);
    const Copy copy = copies[same];
    if (!isRunning(copy) && !startCopy(copy, &error))
        return Outcome::failed(SystemExtensionErrorCode::unknown, error);
    // An explicit activation clears the restart history, so a copy that watch had given up on gets
    // its full number of attempts again.
    m_restarts.remove(build);
    m_gaveUp.remove(build);
    return Outcome::finished(afterReboot ? SystemExtensionResult::willCompleteAfterReboot
                                         : SystemExtensionResult::completed);
}

// Removes every build of the identifier, and reports completed when none was installed. A copy
// that will not stop stays on record, marked, for a later attempt.
SystemExtensionInstaller::Outcome SystemExtensionInstaller::deactivate(const QString &identifier)
{
    SystemExtensionRecords::Lock lock(m_paths.lockPath());
    if (!lock.isHeld())
        return Outcome::failed(SystemExtensionErrorCode::unknown, lock.error());
    QList<Copy> copies = load();
    bool afterReboot = false;
    for (qsizetype i = copies.size() - 1; i >= 0; --i) {
        if (copies[i].identifier != identifier)
            continue;
        if (stopCopy(copies[i])) {
            removeFiles(copies[i]);
            copies.removeAt(i);
        } else {
            copies[i].uninstalling = true;
            afterReboot = true;
        }
    }
    QString error;
    if (!save(copies, &error))
        return Outcome::failed(SystemExtensionErrorCode::unknown, error);
    return Outcome::finished(afterReboot ? SystemExtensionResult::willCompleteAfterReboot
                                         : SystemExtensionResult::completed);
}

// Lists copies waiting for removal as well. An identifier without copies gives an empty list, not
// a failure.
SystemExtensionInstaller::Outcome SystemExtensionInstaller::properties(const QString &identifier)
{
    SystemExtensionRecords::Lock lock(m_paths.lockPath());
    if (!lock.isHeld())
        return Outcome::failed(SystemExtensionErrorCode::unknown, lock.error());
    Outcome outcome;
    outcome.kind = Outcome::Kind::properties;
    for (const Copy &copy : load())
        if (copy.identifier == identifier)
            outcome.properties.append(describe(copy));
    return outcome;
}

void SystemExtensionInstaller::recover()
{
    SystemExtensionRecords::Lock lock(m_paths.lockPath());
    if (!lock.isHeld()) {
        Logger::log(lock.error());
        return;
    }
    QList<Copy> copies = load();
    // Kept for comparison, so the record is written only when a removal went through.
    const QList<Copy> before = copies;
    finishRemovals(copies, QString());
    QString error;
    if (copies != before && !save(copies, &error))
        Logger::log(error);
    for (const Copy &copy : copies) {
        // Damaged copies are left alone here; the next activation installs their files again.
        if (copy.uninstalling || !isIntact(copy) || isRunning(copy))
            continue;
        if (!startCopy(copy, &error))
            Logger::log(QStringLiteral("camera extension (build ") + copy.build
                        + QStringLiteral(") could not be started: ") + error);
    }
}

void SystemExtensionInstaller::watch()
{
    SystemExtensionRecords::Lock lock(m_paths.lockPath());
    // No message here, because the host calls again about every second and would repeat it.
    if (!lock.isHeld())
        return;
    const double now = steadySeconds();
    for (const Copy &copy : load()) {
        if (copy.systemd || copy.uninstalling || isRunning(copy))
            continue;
        // A sliding window of 60 seconds. After restarts at 0, 10 and 20 seconds, a stop at 30
        // finds three entries and is refused; at 60 the first entry drops out and the copy is
        // started again.
        std::deque<double> &recent = m_restarts[copy.build];
        while (!recent.empty() && now - recent.front() >= 60.0)
            recent.pop_front();
        if (int(recent.size()) >= restartsPerMinute) {
            if (!m_gaveUp.contains(copy.build))
                Logger::log(QStringLiteral("camera extension (build ") + copy.build + QStringLiteral(") stopped ")
                            + QString::number(restartsPerMinute)
                            + QStringLiteral(" times within a minute; not starting it again for now"));
            // Remembering the build limits the message to one for each spell of waiting, although
            // this branch is reached on every tick.
            m_gaveUp.insert(copy.build);
            continue;
        }
        // Counted before the attempt, so a start that fails uses up one of the three as well.
        // Otherwise a copy that cannot start would be tried at every tick.
        recent.push_back(now);
        m_gaveUp.remove(copy.build);
        QString error;
        if (startCopy(copy, &error))
            Logger::log(QStringLiteral("camera extension (build ") + copy.build
                        + QStringLiteral(") stopped; started it again"));
        else
            Logger::log(QStringLiteral("camera extension (build ") + copy.build
                        + QStringLiteral(") stopped and could not be started again: ") + error);
    }
}

} // namespace quorvel
