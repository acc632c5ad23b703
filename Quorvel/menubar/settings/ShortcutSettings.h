#pragma once

#include "Quorvel/model/Hotkey.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

class HotkeyControl;

// The three fixed global shortcuts of the settings window: which model
// property each row binds, its texts, and the conflict rule its recorder
// applies. Main thread only.
class ShortcutSettings {
public:
    enum class Row { clear, next, previous };

    struct RowInfo {
        Row row = Row::clear;
        QString label;
        QString help;
    };
    // In the window's order.
    static QList<RowInfo> rows();

    static std::optional<Hotkey> value(const HotkeyControl &model, Row row);
    // Through the model's setter: stored, and every shortcut registered again.
    static void setValue(HotkeyControl &model, Row row, const std::optional<Hotkey> &hotkey);
    // The model's notice for the row's property.
    static void (HotkeyControl::*changedSignal(Row row))();

    // What already uses the candidate, for the recorder of a row: nothing when
    // the row holds the same keys already (pressing its own shortcut again),
    // else the model's answer with no template left out.
    static std::optional<QString> conflict(const HotkeyControl &model, Row row, const Hotkey &candidate);

    // The warning under the rows, naming the failed shortcuts as this
    // session's keyboard shows them; none when every shortcut registered.
    static std::optional<QString> failureWarning(HotkeyControl &model);
};

} // namespace quorvel
