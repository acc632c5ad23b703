#pragma once

#include "Quorvel/editor/CanvasGridSettings.h"

#include <QObject>

namespace quorvel {

class ISettings;

// The editor's five user settings, read from the user's settings (a missing
// or unreadable value reads as its default) and written at once on change.
// One per editor window; the toolbar writes them, the canvas and the window
// read them.
class EditorSettings : public QObject {
    Q_OBJECT
public:
    static constexpr const char *showGridKey = "editor.showGrid";
    static constexpr const char *snapToGridKey = "editor.snapToGrid";
    static constexpr const char *gridSizeKey = "editor.gridSize";
    static constexpr const char *smartGuidesKey = "editor.smartGuides";
    static constexpr const char *showInspectorKey = "editor.showInspector";

    static constexpr bool defaultShowGrid = false;
    static constexpr bool defaultSnapToGrid = false;
    static constexpr double defaultGridSize = 40;
    static constexpr bool defaultSmartGuides = true;
    static constexpr bool defaultShowInspector = true;

    explicit EditorSettings(ISettings &settings, QObject *parent = nullptr);

    bool showGrid() const;
    bool snapToGrid() const;
    double gridSize() const;
    bool smartGuides() const;
    bool showInspector() const;

    void setShowGrid(bool show);
    void setSnapToGrid(bool snap);
    void setGridSize(double size);
    void setSmartGuides(bool on);
    void setShowInspector(bool show);

    // The four the canvas reads, as one value.
    CanvasGridSettings gridSettings() const;

signals:
    void gridSettingsChanged();
    void showInspectorChanged(bool show);

private:
    bool boolean(const char *key, bool fallback) const;
    void writeBoolean(const char *key, bool value, bool current);

    ISettings &m_settings;
};

} // namespace quorvel
