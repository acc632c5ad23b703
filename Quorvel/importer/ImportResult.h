#pragma once

#include "Quorvel/model/Template.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// What an import run made. The templates are not in the template list yet:
// the caller adds them all in one step, then lets the held assets go with
// PackImporter::releaseAssets (or, adding nothing, removes them with
// PackImporter::discardAssets).
struct ImportResult {
    // One per chosen scene that got a layer, or the loose-file templates.
    QList<Template> templates;
    // WebM and Matroska videos converted.
    int videosConverted = 0;
    // The installed font files' names without extension, in the pack's order.
    QStringList fontsInstalled;
    // One line per picture or video that could not be imported, and one for
    // an error that stopped the run.
    QStringList problems;
    // Every asset the run wrote, each held in the store so that no sweep of
    // unused assets takes it before the templates that use it are saved.
    QStringList heldAssets;
    // The run was cancelled: no templates, and every asset it wrote is gone.
    bool cancelled = false;
};

} // namespace quorvel
