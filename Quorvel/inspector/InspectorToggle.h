#pragma once

#include "Quorvel/controls/SwitchRow.h"

namespace quorvel {

// The inspector's switch row: compact, and taking focus only by click so that
// Space and Return never reach it from the canvas. Its user signal is
// clicked(bool); setChecked (through InspectorKit) is silent.
class InspectorToggle : public SwitchRow {
    Q_OBJECT
public:
    explicit InspectorToggle(const QString &title, const QString &help = {}, QWidget *parent = nullptr);
};

} // namespace quorvel
