#pragma once

#include "Quorvel/model/Template.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace quorvel {

class TemplateEdits;
class LayerLens;

// A view's handle on one template of the model, by id: it reads the
// editable version (the draft, else the saved template) and writes whole
// edits through TemplateEdits::recordEdit, so every write is an undo step and
// reaches the live output.
//
// It holds the template's id by value and the model weakly: copy it into
// work that finishes later (a picture decoded, a video converted) instead of
// a widget pointer. A write whose template (or model) is gone meanwhile does
// nothing. Main thread only: results from other threads hop there first.
class TemplateLens {
public:
    TemplateLens(TemplateEdits &model, const QUuid &templateID);

    const QUuid &templateID() const { return m_templateID; }
    // The editable template; none when it (or the model) is gone.
    std::optional<Template> read() const;
    bool exists() const { return read().has_value(); }

    // Changes the template as it is now and records the result. False (and
    // nothing changes) when the template is gone. A change that leaves it
    // equal records nothing.
    bool edit(const std::function<void(Template &)> &change) const;

    // One of its layers, by id.
    LayerLens layer(const QUuid &layerID) const;

private:
    QPointer<TemplateEdits> m_model;
    QUuid m_templateID;
};

} // namespace quorvel
