#pragma once

#include "Quorvel/app/TemplateLens.h"
#include "Quorvel/controls/TemplateBinding.h"

#include <QUuid>

namespace quorvel {

class TemplateEdits;

// The editor's binding to one template of the application model, through
// its template lens: reads the draft, else the saved template, else an empty
// template (a new id on every read); a write is a recorded, undoable edit of
// the draft. A write for a template that is gone, or of another template,
// does nothing.
class ModelTemplateBinding final : public TemplateBinding {
    Q_OBJECT
public:
    ModelTemplateBinding(TemplateEdits &model, const QUuid &templateID, QObject *parent = nullptr);

    const QUuid &templateID() const { return m_lens.templateID(); }
    const TemplateLens &lens() const { return m_lens; }
    Template value() const override;
    void setValue(const Template &tpl) override;

    // What reading a template that is neither saved nor drafted gives.
    static Template emptyTemplate();

private:
    TemplateLens m_lens;
};

} // namespace quorvel
