#pragma once

#include <QString>

namespace quorvel::PackNames {

// Names that come from a pack (scene, layer and file names, kinds of source)
// as they may be shown: line breaks, tabs and every other control character
// become spaces, and the direction overrides, embeddings and isolates that
// could make a name read as something else are dropped.
QString shown(const QString &name);

// shown, cut to at most `length` characters with an ellipsis at the end.
QString shortened(const QString &name, qsizetype length);

} // namespace quorvel::PackNames
