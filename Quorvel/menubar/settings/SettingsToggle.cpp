/*
 * Builds a switch row that keeps the regular track but takes its gap from the settings measures.
 */
#include "Quorvel/menubar/settings/SettingsToggle.h"

#include "Quorvel/menubar/settings/SettingsMetrics.h"

namespace quorvel {

SettingsToggle::SettingsToggle(const QString &title, const QString &help, QWidget *parent)
    : SwitchRow(title, help, SwitchRow::Metrics{SwitchRow::regular.track, SettingsMetrics::labelGap}, parent)
{ }

} // namespace quorvel
