#pragma once

#include <QFont>
#include <QStringList>

class QRegularExpression;

namespace quorvel {

// Fits text into at most a number of lines of a width, with an ellipsis
// ("…") where text had to go: at the end, at the start, or in the middle.
// Text that fits is wrapped at word boundaries (anywhere in a word longer
// than a line) and returned whole. A command or a path that fits on a line
// is never broken.
class TextElision {
public:
    static QStringList fit(const QString &text, const QFont &font, double width, int maxLines, Qt::TextElideMode mode);
    // The text wrapped to lines of the width, no line limit.
    static QStringList wrap(const QString &text, const QFont &font, double width);
    // What is kept on one line: commands ("sudo usermod -aG video $USER",
    // "systemctl --user start pipewire") and words with a slash, a hyphen,
    // an underscore or an equals sign (./run.sh, xdg-desktop-portal).
    static const QRegularExpression &keptTogether();
};

} // namespace quorvel
