#pragma once

#include "Quorvel/model/GradientStop.h"

#include <QWidget>

class QSlider;

namespace quorvel {

class ColourWell;
class ElidedLabel;
class IconButton;

// One colour stop of the fill editor: its colour, its place along the
// gradient (with the percentage), and a remove button. It shows a stop and
// reports what the user does; the editor writes.
class FillStopRow : public QWidget {
    Q_OBJECT
public:
    explicit FillStopRow(const QUuid &id, QWidget *parent = nullptr);

    QUuid stopId() const { return m_id; }
    // Silent; leaves a slider under the user's drag alone.
    void showStop(const GradientStop &stop, bool removable);

    ColourWell *well() const { return m_well; }
    QSlider *slider() const { return m_slider; }
    ElidedLabel *percent() const { return m_percent; }
    IconButton *removeButton() const { return m_remove; }

    static constexpr int percentWidth = 36;

signals:
    void colourPicked(const QUuid &id, const QColor &colour);
    void locationEdited(const QUuid &id, double location);
    void removeClicked(const QUuid &id);

private:
    QUuid m_id;
    ColourWell *m_well;
    QSlider *m_slider;
    ElidedLabel *m_percent;
    IconButton *m_remove;
};

} // namespace quorvel
