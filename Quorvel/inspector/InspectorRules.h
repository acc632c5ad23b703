#pragma once

#include "Quorvel/model/Template.h"

#include <optional>

namespace quorvel {

class HotkeyControl;
class TemplateList;

// What the inspector column derives from the model and the selection, read
// afresh on every refresh; no widgets.
class InspectorRules {
public:
    // The saved template of that id came from the built-in library (drafts
    // are not consulted); false when no saved template has the id.
    static bool isBuiltIn(const TemplateList &list, const QUuid &templateID);
    // The saved template's shortcut, never the draft's.
    static std::optional<Hotkey> savedHotkey(const TemplateList &list, const QUuid &templateID);
    // What else uses the keys, the template itself left out.
    static std::optional<QString> hotkeyConflict(const HotkeyControl &hotkeys, const QUuid &templateID,
                                                 const Hotkey &hotkey);
    // Stored in the saved template (and its draft) at once, not as an edit.
    static void setHotkey(TemplateList &list, const QUuid &templateID, const std::optional<Hotkey> &hotkey);

    // The first layer with the selected id; none for no selection or an id
    // the template does not have.
    static std::optional<qsizetype> selectedLayerIndex(const Template &tpl, const std::optional<QUuid> &layerID);

    static QString templateFooter(bool builtIn);

    static inline const QString templateHeader = QStringLiteral("Template");
    static inline const QString nameTitle = QStringLiteral("Name");
    static inline const QString nameHelp = QStringLiteral("The name shown in the panel and the template list");
    static inline const QString lockedNameHelp = QStringLiteral(
        "Built-in templates keep their name. Use Save As\u2026 to make your own copy with a new name.");
    static inline const QString shortcutTitle = QStringLiteral("Shortcut");
    static inline const QString shortcutHelp
        = QStringLiteral("A system-wide shortcut that puts this template on (or takes it off) the camera");
    static inline const QString crossFadeTitle = QStringLiteral("Cross-fade");
    static inline const QString crossFadeHelp
        = QStringLiteral("How long the switch from the previous template takes. 0 switches instantly.");
    static inline const QString layersHeader = QStringLiteral("Layers");
    static inline const QString layersFooter
        = QStringLiteral("Top of the list is drawn in front. Drag layers to reorder them. Right-click a layer to copy "
                         "it to another template, or use Ctrl+C and Ctrl+V.");
    static inline const QString noLayerSelected
        = QStringLiteral("Select a layer on the canvas or in the list to edit it.");
};

} // namespace quorvel
