#pragma once

#include "Quorvel/controls/UiColors.h"

#include <QString>

#include <optional>

namespace quorvel {

// What the template editor's status header shows: the pill and the four
// buttons, from the open template's state. Pure, so tables test it.
class TemplateEditorStatus {
public:
    struct State {
        QString name; // the edited template's name (the draft's while there is one)
        bool builtIn = false; // the saved template exists and comes from the library
        bool unsavedChanges = false;
        bool live = false;
    };

    struct Pill {
        QString symbol;
        UiColorRole color = UiColorRole::accent;
        QString text;
        QString help;
    };

    struct Button {
        bool shown = true;
        QString title;
        QString symbol;
        bool enabled = true;
        bool prominent = false;
        std::optional<UiColorRole> tint;
        QString help;
    };

    static Pill pill(const State &state);
    static Button revert(const State &state);
    static Button save(const State &state);
    static Button saveAs(const State &state);
    static Button goLive(const State &state);

    // The Save As sheet's first name: "My <name>" for a built-in template,
    // else "<name> Copy". Neither trimmed nor made unique here.
    static QString proposedName(const QString &name, bool builtIn);
    // The name the sheet commits: white space and line breaks cut from both
    // ends; empty means nothing may be made.
    static QString committedName(const QString &typed);
};

} // namespace quorvel
