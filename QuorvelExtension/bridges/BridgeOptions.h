#pragma once

#include "QuorvelExtension/bridges/BridgeFormat.h"

#include <QString>

#include <optional>

class QCommandLineParser;

namespace quorvel {

// How the extension publishes the camera to other programs, from its command line.
struct BridgeOptions {
    enum class Loopback { readers, always, off };

    bool pipeWire = true;
    Loopback loopback = Loopback::readers;
    QString loopbackDevice;
    BridgeFormat loopbackFormat{BridgeFormat::Pixels::yuy2, 1280, 720};
    QString loopbackFile; // a file stands in for the node (measurements)

    static void addTo(QCommandLineParser &parser);
    // The options given, or none with `error` saying which value is wrong.
    static std::optional<BridgeOptions> from(const QCommandLineParser &parser, QString *error);
};

} // namespace quorvel
