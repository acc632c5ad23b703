#pragma once

#include "Quorvel/controls/TemplateBinding.h"

#include <QUuid>

#include <optional>

namespace quorvel {

class AppModel;

// The edited template of one id in the application model: reads its draft,
// else the saved template, else an empty template (a new id on every read);
// a write is a recorded, undoable edit of the draft. A write for a template
// that is gone, or of another template, does nothing.
class TemplateLens final : public TemplateBinding {
    Q_OBJECT
public:
    // The model outlives the lens.
    TemplateLens(AppModel &model, const QUuid &templateID, QObject *parent = nullptr);

    const QUuid &templateID() const { return m_templateID; }
    Template value() const override;
    void setValue(const Template &tpl) override;

    // What reading a template that is neither saved nor drafted gives.
    static Template emptyTemplate();

private:
    AppModel &m_model;
    QUuid m_templateID;
};

// One layer of the edited template, found by id: reads it (none when the
// template or the layer is gone) and writes it back as an edit of the
// template; a write for a layer that is gone does nothing.
class LayerLens final : public QObject {
    Q_OBJECT
public:
    LayerLens(AppModel &model, const QUuid &templateID, const QUuid &layerID, QObject *parent = nullptr);

    const QUuid &layerID() const { return m_layerID; }
    std::optional<Layer> value() const;
    void setValue(const Layer &layer);

signals:
    void valueChanged();

private:
    AppModel &m_model;
    QUuid m_templateID;
    QUuid m_layerID;
};

} // namespace quorvel
