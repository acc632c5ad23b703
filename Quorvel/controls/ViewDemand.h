#pragma once

#include "Quorvel/controls/OpenWindowCount.h"
#include "Quorvel/controls/ViewPresence.h"
#include "Quorvel/pipeline/PreviewDemand.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace quorvel {

// What a root view asks of the application while it is in front of the user,
// given back exactly once when it leaves (hidden, minimised, closed or
// destroyed):
// - the panel: one unit of preview demand;
// - the settings window: a counted window, one unit of preview demand, and
//   whatever else it wants done each time it comes in front;
// - the editor window: one unit of preview demand with camera snapshots, and
//   a counted window.
// A root view makes one for itself; hosts and windows do not count again.
class ViewDemand final : public QObject {
    Q_OBJECT
public:
    enum class Kind { panel, settings, editor };

    // `whenShown` runs after the demand is taken, each time the view comes in
    // front (the settings window has the camera extension looked at again).
    ViewDemand(QWidget *view, PreviewDemand &demand, Kind kind, std::function<void()> whenShown = {},
               OpenWindowCount &windows = OpenWindowCount::shared());
    ~ViewDemand() override;

    Kind kind() const { return m_kind; }
    bool isActive() const;

private:
    void shown();
    void hidden();

    QPointer<PreviewDemand> m_demand;
    Kind m_kind;
    std::function<void()> m_whenShown;
    WindowPresence m_window;
    QPointer<ViewPresence> m_presence;
};

} // namespace quorvel
