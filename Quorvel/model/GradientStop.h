#pragma once

#include "Quorvel/model/RGBA.h"

#include <QList>
#include <QUuid>

namespace quorvel {

struct GradientStop {
    QUuid id = QUuid::createUuid();
    RGBA color;
    double location = 0;

    bool operator==(const GradientStop &) const = default;
    void hashInto(Hasher &h) const { h.addAll(id, color, location); }

    // Stops in order of location; equal locations keep their list order.
    static QList<GradientStop> sortByLocation(const QList<GradientStop> &stops);
};

} // namespace quorvel
