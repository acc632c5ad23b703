/*
 * Keeps the process-wide lists of views and fixtures, which ScreenshotRegistration constructors
 * fill and readers get as sorted copies or by exact name. One function-local Registry holds the
 * lists and the mutex that guards them. A refused entry yields false and a text in the problem
 * list; since the constructor drops the return value, that text is the only trace of a failed
 * static registration.
 */
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QWidget>

#include <algorithm>
#include <mutex>

namespace quorvel {

namespace {

// The mutex covers all three lists. It is not recursive, so a function holding it must not call
// another one that locks.
struct Registry {
    std::mutex mutex;
    QList<ScreenshotView> views;
    QList<ScreenshotFixture> fixtures;
    QStringList problems;
};

// Made on first use: registrations run from static initialisers in any order.
Registry &registry()
{
    static Registry instance;
    return instance;
}

// Letters and digits are Unicode ones, so "é" passes while spaces and slashes do not. A leading
// '-' is refused because names are typed on a command line where "--" starts an option.
bool usableName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('_');
    });
}

} // namespace

bool ScreenshotRegistry::addView(ScreenshotView view)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    if (!usableName(view.name) || !view.make) {
        r.problems << QStringLiteral("view \"%1\" refused: a name of letters, digits, '-', '.', '_' and a "
                                     "factory are needed")
                          .arg(view.name);
        return false;
    }
    // Check and append share one lock, so two threads cannot both find the name free. The first
    // registration keeps it.
    const bool taken
        = std::any_of(r.views.begin(), r.views.end(), [&](const ScreenshotView &v) { return v.name == view.name; });
    if (taken) {
        r.problems << QStringLiteral("view \"%1\" registered twice").arg(view.name);
        return false;
    }
    r.views.append(std::move(view));
    return true;
}

bool ScreenshotRegistry::addFixture(ScreenshotFixture fixture)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    if (!usableName(fixture.name) || !fixture.setUp) {
        r.problems << QStringLiteral("fixture \"%1\" refused: a usable name and a set-up are needed").arg(fixture.name);
        return false;
    }
    const bool taken = std::any_of(r.fixtures.begin(), r.fixtures.end(),
                                   [&](const ScreenshotFixture &f) { return f.name == fixture.name; });
    if (taken) {
        r.problems << QStringLiteral("fixture \"%1\" registered twice").arg(fixture.name);
        return false;
    }
    r.fixtures.append(std::move(fixture));
    return true;
}

QList<ScreenshotView> ScreenshotRegistry::views()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    // Sorting a copy leaves the stored order alone and lets the caller use the list after the lock
    // is gone.
    QList<ScreenshotView> sorted = r.views;
    std::sort(sorted.begin(), sorted.end(),
              [](const ScreenshotView &a, const ScreenshotView &b) { return a.name < b.name; });
    return sorted;
}

QList<ScreenshotFixture> ScreenshotRegistry::fixtures()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    QList<ScreenshotFixture> sorted = r.fixtures;
    std::sort(sorted.begin(), sorted.end(),
              [](const ScreenshotFixture &a, const ScreenshotFixture &b) { return a.name < b.name; });
    return sorted;
}

// Searches the snapshot from views(), which does its own locking; holding the mutex here as well
// would deadlock. The match is case-sensitive.
std::optional<ScreenshotView> ScreenshotRegistry::view(const QString &name)
{
    for (const ScreenshotView &v : views()) {
        if (v.name == name)
            return v;
    }
    return std::nullopt;
}

std::optional<ScreenshotFixture> ScreenshotRegistry::fixture(const QString &name)
{
    for (const ScreenshotFixture &f : fixtures()) {
        if (f.name == name)
            return f;
    }
    return std::nullopt;
}

QStringList ScreenshotRegistry::problems()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return r.problems;
}

ScreenshotRegistration::ScreenshotRegistration(std::initializer_list<ScreenshotView> views,
                                               std::initializer_list<ScreenshotFixture> fixtures)
{
    // A refused entry does not stop the ones after it. Elements of an initializer list are const,
    // so each is copied, not moved.
    for (const ScreenshotView &view : views)
        ScreenshotRegistry::addView(view);
    for (const ScreenshotFixture &fixture : fixtures)
        ScreenshotRegistry::addFixture(fixture);
}

} // namespace quorvel
