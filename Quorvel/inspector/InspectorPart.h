#pragma once

#include <QWidget>

namespace quorvel {

// A piece of the inspector that shows part of the edited template: a
// section, an editor, a content inspector. It keeps no copy of the model:
// refresh() reads through its lenses and shows what it reads under the
// refresh rule (InspectorKit), and its controls write through the same
// lenses from the user's own signals only. Its owner calls refresh() after
// it is built and after every change of the model; a part never listens to
// the model itself, so there is one refresh path.
class InspectorPart : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void refresh() = 0;
};

} // namespace quorvel
