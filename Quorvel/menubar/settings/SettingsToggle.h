#pragma once

#include "Quorvel/controls/SwitchRow.h"

namespace quorvel {

// The settings form's switch row, reached with Tab; a click does not take
// the focus.
class SettingsToggle : public SwitchRow {
    Q_OBJECT
public:
    explicit SettingsToggle(const QString &title, const QString &help = {}, QWidget *parent = nullptr);
};

} // namespace quorvel
