#pragma once

#include "Quorvel/app/AppModel.h"
#include "Quorvel/controls/ViewPresence.h"
#include "Quorvel/controls/OpenWindowCount.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace quorvel {

// What a root view asks of the application while it is in front of the user,
// given back exactly once when it leaves (hidden, minimised, closed or
// destroyed):
// - the panel: one unit of preview demand;
// - the settings window: a counted window, one unit of preview demand, and a
//   fresh look at the camera extension;
// - the editor window: one unit of preview demand with camera snapshots, and
//   a counted window.
// A root view makes one for itself; hosts and windows do not count again.
class ViewDemand final : public QObject {
    Q_OBJECT
public:
    enum class Kind { panel, settings, editor };

    ViewDemand(QWidget *view, AppModel &model, Kind kind, OpenWindowCount &windows = OpenWindowCount::shared());
    ~ViewDemand() override;

    Kind kind() const { return m_kind; }
    bool isActive() const;

private:
    void shown();
    void hidden();

    QPointer<AppModel> m_model;
    Kind m_kind;
    WindowPresence m_window;
    QPointer<ViewPresence> m_presence;
};

} // namespace quorvel
