/*
 * Reads and writes the editor's preferences straight through to the settings store, keeping no
 * copy of its own. A getter falls back to its default when the store has no usable value; a setter
 * compares with the value read before the write and signals just a real change. The grid settings
 * share one signal, while the inspector has its own that carries the new state.
 */
#include "Quorvel/editor/EditorSettings.h"

#include "Quorvel/app/services/ISettings.h"

#include <cmath>

namespace quorvel {

EditorSettings::EditorSettings(ISettings &settings, QObject *parent) : QObject(parent), m_settings(settings)
{ }

bool EditorSettings::boolean(const char *key, bool fallback) const
{
    return m_settings.boolean(QLatin1String(key)).value_or(fallback);
}

bool EditorSettings::showGrid() const
{
    return boolean(showGridKey, defaultShowGrid);
}

bool EditorSettings::snapToGrid() const
{
    return boolean(snapToGridKey, defaultSnapToGrid);
}

double EditorSettings::gridSize() const
{
    // Kept as decimal text: the settings store numbers as text anyway.
    const QString key = QLatin1String(gridSizeKey);
    // Text is tried first, then a whole number, then the default. " 12.5 " reads as 12.5; "abc"
    // fails the conversion and "inf" converts but is not finite, so both fall through.
    if (const auto text = m_settings.string(key)) {
        bool ok = false;
        const double value = text->trimmed().toDouble(&ok);
        if (ok && std::isfinite(value))
            return value;
    }
    if (const auto whole = m_settings.integer(key))
        return double(*whole);
    return defaultGridSize;
}

bool EditorSettings::smartGuides() const
{
    return boolean(smartGuidesKey, defaultSmartGuides);
}

bool EditorSettings::showInspector() const
{
    return boolean(showInspectorKey, defaultShowInspector);
}

void EditorSettings::writeBoolean(const char *key, bool value, bool current)
{
    // Stored even when equal to the current value, so a default once chosen is written out.
    m_settings.setBoolean(QLatin1String(key), value);
    if (value != current)
        emit gridSettingsChanged();
}

void EditorSettings::setShowGrid(bool show)
{
    writeBoolean(showGridKey, show, showGrid());
}

void EditorSettings::setSnapToGrid(bool snap)
{
    writeBoolean(snapToGridKey, snap, snapToGrid());
}

void EditorSettings::setSmartGuides(bool on)
{
    writeBoolean(smartGuidesKey, on, smartGuides());
}

void EditorSettings::setGridSize(double size)
{
    // A size that is not a finite number would only ever read back as the
    // default; it is not stored.
    if (!std::isfinite(size))
        return;
    const bool changed = size != gridSize();
    // Seventeen significant digits are enough for a double to read back exactly, so setting the
    // same size again compares as unchanged.
    m_settings.setString(QLatin1String(gridSizeKey), QString::number(size, 'g', 17));
    if (changed)
        emit gridSettingsChanged();
}

void EditorSettings::setShowInspector(bool show)
{
    const bool changed = show != showInspector();
    m_settings.setBoolean(QLatin1String(showInspectorKey), show);
    if (changed)
        emit showInspectorChanged(show);
}

CanvasGridSettings EditorSettings::gridSettings() const
{
    return {showGrid(), snapToGrid(), gridSize(), smartGuides()};
}

} // namespace quorvel
