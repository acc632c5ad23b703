/*
 * Looks up a view and its fixture, builds the widget, lays it out without a visible window, grabs
 * it and, for renderToFile(), writes the PNG. Failures travel as error texts, with an empty text
 * meaning success. The fixture fills the context before the factory reads it, and the clock and
 * services in that context outlive the widget.
 */
#include "tools/screenshot/ScreenshotRenderer.h"

#include "tools/screenshot/FixedClock.h"
#include "tools/screenshot/ScreenshotOptions.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QApplication>
#include <QImageWriter>
#include <QLayout>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

namespace quorvel {

namespace {

void settle()
{
    // Posted layout requests and polish events, a few rounds for nested layouts.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Prefers a positive height-for-width, else the size hint, then raises it to the minimums. A hint
// of 300 with a minimum height of 320 gives 320; the 1 rules out an empty picture when the hints
// are invalid (-1).
int heightFor(QWidget &widget, int width)
{
    const int forWidth = widget.hasHeightForWidth() ? widget.heightForWidth(width) : -1;
    const int height = forWidth > 0 ? forWidth : widget.sizeHint().height();
    return std::max({height, widget.minimumSizeHint().height(), widget.minimumHeight(), 1});
}

} // namespace

ScreenshotRenderer::Result ScreenshotRenderer::render(const QString &viewName, int width, const QString &fixture)
{
    const std::optional<ScreenshotView> view = ScreenshotRegistry::view(viewName);
    if (!view)
        return {{}, QStringLiteral("no view named \"%1\" (see --list)").arg(viewName)};

    // Declared before the context and the widget, so it is destroyed after both; the context keeps
    // only a pointer to it.
    const FixedClock clock;
    ScreenshotContext context;
    context.clock = &clock;
    context.wallClock = QDateTime(QDate(2024, 5, 17), QTime(10, 30), Qt::UTC);
    context.width = width;
    context.scale = qApp ? qApp->devicePixelRatio() : 1.0;
    context.fixture = fixture.isEmpty() ? view->defaultFixture : fixture;
    if (!context.fixture.isEmpty()) {
        const std::optional<ScreenshotFixture> found = ScreenshotRegistry::fixture(context.fixture);
        if (!found)
            return {{}, QStringLiteral("no fixture named \"%1\" (see --list)").arg(context.fixture)};
        const QString error = found->setUp(context);
        if (!error.isEmpty())
            return {{}, QStringLiteral("fixture \"%1\" failed: %2").arg(context.fixture, error)};
    }

    std::unique_ptr<QWidget> widget = view->make(context);
    if (!widget)
        return {{}, QStringLiteral("view \"%1\" made no widget").arg(viewName)};
    // Must be set before show(), which then polishes and lays out the widget without putting a
    // window up.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->ensurePolished();
    if (QLayout *layout = widget->layout())
        layout->activate();
    // The request wins over the view's default, and that over the size hint, but none goes below
    // the minimum hint: request 0, default 640 and minimum 700 give 700.
    const int chosenWidth = std::max({width > 0                    ? width
                                          : view->defaultWidth > 0 ? view->defaultWidth
                                                                   : widget->sizeHint().width(),
                                      widget->minimumSizeHint().width(), 1});
    widget->resize(chosenWidth, heightFor(*widget, chosenWidth));
    widget->show();
    settle();
    // Showing polishes and lays out everything; measure once more.
    widget->resize(chosenWidth, heightFor(*widget, chosenWidth));
    settle();

    QImage image = widget->grab().toImage();
    // The view may still hold plain pointers obtained from the services, so it has to go first.
    widget.reset();
    context.services.clear();
    if (image.isNull())
        return {{}, QStringLiteral("view \"%1\" rendered nothing").arg(viewName)};
    return {image, {}};
}

QString ScreenshotRenderer::renderToFile(const ScreenshotOptions &options)
{
    const Result result = render(options.view, options.width, options.fixture);
    if (!result.error.isEmpty())
        return result.error;
    // Writes to a temporary file that replaces the target only in commit(), so a failed write
    // leaves an existing picture as it was.
    QSaveFile file(options.output);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(options.output, file.errorString());
    QImageWriter writer(&file, "png");
    if (!writer.write(result.image)) {
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(options.output, writer.errorString());
    }
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(options.output, file.errorString());
    return {};
}

} // namespace quorvel
