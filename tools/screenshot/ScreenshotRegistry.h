#pragma once

#include "tools/screenshot/ScreenshotServices.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QWidget;

namespace quorvel {

class Clock;

// What a view is made with when it is rendered.
struct ScreenshotContext {
    QString fixture; // the fixture that was set up; empty for none
    int width = 0; // the width asked for; 0: the view's own
    double scale = 1; // device pixels per logical pixel
    const Clock *clock = nullptr; // a media clock that stands still
    QDateTime wallClock; // the fixed date and time, UTC
    ScreenshotServices services;
};

// One view to render. The factory builds a top-level widget for the
// context; the renderer sizes it, shows it offscreen and grabs it.
struct ScreenshotView {
    QString name;
    QString description;
    int defaultWidth = 0; // 0: the widget's size hint
    QString defaultFixture; // set up when --fixture is not given
    std::function<std::unique_ptr<QWidget>(ScreenshotContext &)> make;
};

// Builds what views need into the context (for example an application
// model over fixture templates). Returns an error text, empty on success.
struct ScreenshotFixture {
    QString name;
    QString description;
    std::function<QString(ScreenshotContext &)> setUp;
};

// Every view and fixture the program knows. Each folder with views adds its
// own, from a static ScreenshotRegistration in a source it lists with
// quorvel_add_screenshot_views in its CMakeLists.
class ScreenshotRegistry {
public:
    // False (and a problem noted) for an empty, taken or unusable name.
    static bool addView(ScreenshotView view);
    static bool addFixture(ScreenshotFixture fixture);

    // Sorted by name.
    static QList<ScreenshotView> views();
    static QList<ScreenshotFixture> fixtures();
    static std::optional<ScreenshotView> view(const QString &name);
    static std::optional<ScreenshotFixture> fixture(const QString &name);

    // Registrations that were refused.
    static QStringList problems();
};

// Registers views and fixtures while the program starts:
//   const ScreenshotRegistration views({ScreenshotView{...}, ...});
class ScreenshotRegistration {
public:
    ScreenshotRegistration(std::initializer_list<ScreenshotView> views,
                           std::initializer_list<ScreenshotFixture> fixtures = {});
};

} // namespace quorvel
