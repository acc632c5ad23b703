#pragma once

#include "Quorvel/model/LayerContent.h"
#include "Quorvel/model/LayerFrame.h"
#include "Quorvel/model/ShadowStyle.h"

namespace quorvel {

// One layer of a template, identified by its id.
struct Layer {
    QUuid id = QUuid::createUuid();
    QString name;
    LayerContent content;
    LayerFrame frame;
    double rotation = 0; // degrees clockwise about the frame's centre
    double opacity = 1;
    bool isHidden = false;
    double fadeIn = 0;
    double fadeDelay = 0;
    ShadowStyle shadow;

    Layer() = default;
    Layer(QString name, LayerContent content, LayerFrame frame)
        : name(std::move(name)), content(std::move(content)), frame(frame)
    { }

    bool operator==(const Layer &) const = default;
    void hashInto(Hasher &h) const
    {
        h.addAll(id, name, content, frame, rotation, opacity, isHidden, fadeIn, fadeDelay, shadow);
    }
};

} // namespace quorvel
