/*
 * Declares the command line options for the bridges and turns the parsed values into a
 * BridgeOptions. addTo has to run before the parser processes the arguments, since from looks the
 * options up by the same names and relies on the defaults declared there. Values are checked in
 * turn, and the first unknown one ends the reading with no options at all.
 */
#include "QuorvelExtension/bridges/BridgeOptions.h"

#include <QCommandLineParser>

namespace quorvel {

void BridgeOptions::addTo(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("no-pipewire"), QStringLiteral("Do not offer the camera to PipeWire programs.")});
    // The default given here is what value() returns when the option is absent, so from needs no
    // case for that; a default it does not accept would make every plain start fail.
    parser.addOption({QStringLiteral("loopback"),
                      QStringLiteral("Write the camera to the v4l2loopback device: while programs read it "
                                     "(readers, the default), always, or off."),
                      QStringLiteral("mode"), QStringLiteral("readers")});
    parser.addOption({QStringLiteral("loopback-device"),
                      QStringLiteral("The v4l2loopback node to write, instead of the one labelled Quorvel."),
                      QStringLiteral("path")});
    parser.addOption({QStringLiteral("loopback-format"),
                      QStringLiteral("Pixel format written to the v4l2loopback device: yuyv (default) or nv12."),
                      QStringLiteral("format"), QStringLiteral("yuyv")});
    parser.addOption({QStringLiteral("loopback-size"),
                      QStringLiteral("Picture size written to the v4l2loopback device: 1280x720 (default) or "
                                     "1920x1080."),
                      QStringLiteral("size"), QStringLiteral("1280x720")});
    // Left out of the help text but parsed like the others.
    QCommandLineOption file(QStringLiteral("loopback-file"), QString(), QStringLiteral("path"));
    file.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(file);
}

std::optional<BridgeOptions> BridgeOptions::from(const QCommandLineParser &parser, QString *error)
{
    BridgeOptions options;
    // Reports the value as the user typed it, before any lower-casing; `error` may be null.
    auto refuse = [&](const QString &option) {
        if (error)
            *error = QStringLiteral("Unknown value for --%1: %2").arg(option, parser.value(option));
        return std::nullopt;
    };
    options.pipeWire = !parser.isSet(QStringLiteral("no-pipewire"));
    const QString mode = parser.value(QStringLiteral("loopback"));
    if (mode == QLatin1String("readers"))
        options.loopback = Loopback::readers;
    else if (mode == QLatin1String("always"))
        options.loopback = Loopback::always;
    else if (mode == QLatin1String("off"))
        options.loopback = Loopback::off;
    else
        return refuse(QStringLiteral("loopback"));
    options.loopbackDevice = parser.value(QStringLiteral("loopback-device"));
    // Lower-cased first, so "NV12" passes; the mode and size are compared exactly, and "Always" is
    // refused.
    const QString format = parser.value(QStringLiteral("loopback-format")).toLower();
    if (format == QLatin1String("yuyv") || format == QLatin1String("yuy2"))
        options.loopbackFormat.pixels = BridgeFormat::Pixels::yuy2;
    else if (format == QLatin1String("nv12"))
        options.loopbackFormat.pixels = BridgeFormat::Pixels::nv12;
    else
        return refuse(QStringLiteral("loopback-format"));
    const QString size = parser.value(QStringLiteral("loopback-size"));
    // The height alone works as a short form: "720" gives 1280 × 720. Both sizes have even sides,
    // which BridgeFormat::isValid demands.
    if (size == QLatin1String("1280x720") || size == QLatin1String("720")) {
        options.loopbackFormat.width = 1280;
        options.loopbackFormat.height = 720;
    } else if (size == QLatin1String("1920x1080") || size == QLatin1String("1080")) {
        options.loopbackFormat.width = 1920;
        options.loopbackFormat.height = 1080;
    } else {
        return refuse(QStringLiteral("loopback-size"));
    }
    // Taken unchecked, like the device path; empty when not given.
    options.loopbackFile = parser.value(QStringLiteral("loopback-file"));
    return options;
}

} // namespace quorvel
