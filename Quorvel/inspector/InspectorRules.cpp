/*
 * Answers the inspector's questions about a template from the saved list, the shortcut control and
 * the selection, without keeping state of its own. Shortcut checks and writes are passed straight
 * on to HotkeyControl and TemplateList.
 */
#include "Quorvel/inspector/InspectorRules.h"

#include "Quorvel/app/HotkeyControl.h"
#include "Quorvel/app/TemplateList.h"

namespace quorvel {

bool InspectorRules::isBuiltIn(const TemplateList &list, const QUuid &templateID)
{
    const std::optional<Template> saved = list.savedTemplate(templateID);
    // Having a library id is what marks a saved template as built in.
    return saved && saved->libraryID.has_value();
}

std::optional<Hotkey> InspectorRules::savedHotkey(const TemplateList &list, const QUuid &templateID)
{
    const std::optional<Template> saved = list.savedTemplate(templateID);
    // An unknown template and a saved one without a shortcut both give an empty result, so callers
    // cannot tell them apart.
    return saved ? saved->hotkey : std::nullopt;
}

std::optional<QString> InspectorRules::hotkeyConflict(const HotkeyControl &hotkeys, const QUuid &templateID,
                                                      const Hotkey &hotkey)
{
    return hotkeys.hotkeyConflict(hotkey.keyCode, hotkey.modifiers, templateID);
}

void InspectorRules::setHotkey(TemplateList &list, const QUuid &templateID, const std::optional<Hotkey> &hotkey)
{
    list.setTemplateHotkey(hotkey, templateID);
}

// Searches the layers in order by id. The first layer gives 0, so callers must test whether the
// optional holds a value, not whether the index is nonzero.
std::optional<qsizetype> InspectorRules::selectedLayerIndex(const Template &tpl, const std::optional<QUuid> &layerID)
{
    if (!layerID)
        return std::nullopt;
    for (qsizetype i = 0; i < tpl.layers.size(); ++i)
        if (tpl.layers[i].id == *layerID)
            return i;
    return std::nullopt;
}

QString InspectorRules::templateFooter(bool builtIn)
{
    return builtIn ? QStringLiteral("Built-in template: edit it freely, then use Save As\u2026 to keep your version. "
                                    "Shortcuts save straight away.")
                   : QStringLiteral("Shortcuts save straight away; everything else is saved when you click Save.");
}

} // namespace quorvel
