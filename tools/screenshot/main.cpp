// quorvel-screenshot: renders one registered view to a PNG, offscreen, in a
// fixed environment. For looking at views, not for comparing pixels.

#include "tools/screenshot/ScreenshotEnvironment.h"
#include "tools/screenshot/ScreenshotOptions.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/ScreenshotRenderer.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

using namespace quorvel;

// Returns 2 for a bad command line, 1 when rendering or writing fails and 0 otherwise. Parsing
// comes before QApplication because the scale must be in the environment by then. Refused
// registrations are reported but do not change the exit code.
int main(int argc, char **argv)
{
    QStringList arguments;
    // Qt has not yet taken its own switches out of argv, so one such as -style counts as a
    // positional argument here.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ParsedScreenshotOptions parsed = ScreenshotOptions::parse(arguments);
    QTextStream err(stderr);
    QTextStream out(stdout);
    if (!parsed.options) {
        err << "quorvel-screenshot: " << parsed.error << "\n" << ScreenshotOptions::usage() << "\n";
        return 2;
    }
    const ScreenshotOptions &options = *parsed.options;

    ScreenshotEnvironment::prepareProcess(options.scale);
    QApplication app(argc, argv);
    ScreenshotEnvironment::prepareApplication(options.dark);

    for (const QString &problem : ScreenshotRegistry::problems())
        err << "quorvel-screenshot: " << problem << "\n";

    if (options.list) {
        for (const ScreenshotView &view : ScreenshotRegistry::views())
            out << view.name << "\t" << view.description << "\n";
        // The prefix tells fixtures from views and shows how to pass the name.
        for (const ScreenshotFixture &fixture : ScreenshotRegistry::fixtures())
            out << "--fixture " << fixture.name << "\t" << fixture.description << "\n";
        return 0;
    }

    const QString error = ScreenshotRenderer::renderToFile(options);
    if (!error.isEmpty()) {
        err << "quorvel-screenshot: " << error << "\n";
        return 1;
    }
    return 0;
}
