#pragma once

#include "Quorvel/controls/ShortcutKeycaps.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/model/Template.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// What one template row shows beside its name.
struct TemplateRowDecoration {
    // The status symbol: live, else a user template's, else a built-in's.
    QString symbol;
    UiColorRole symbolRole = UiColorRole::secondaryLabel;
    // The open template's name is semibold.
    bool semibold = false;
    // The pencil marks the open template while the selection is elsewhere.
    bool pencil = false;
    bool unsavedDot = false;
    // The shortcut in the names users read; none without one.
    std::optional<ShortcutLabel> shortcut;

    bool operator==(const TemplateRowDecoration &) const = default;

    static TemplateRowDecoration of(const Template &tpl, bool live, const std::optional<QUuid> &openTemplateID,
                                    const QSet<QUuid> &selection, bool hasUnsavedChanges,
                                    const std::optional<ShortcutLabel> &shortcut);

    static QString pencilHelp();
    static QString unsavedHelp();
    static QString shortcutHelp();
};

} // namespace quorvel
