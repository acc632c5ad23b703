#pragma once

#include "Quorvel/model/Template.h"

#include <QObject>

namespace quorvel {

// The template being edited, read and written whole. The editor's views
// (canvas, toolbar, key commands, inspector) change the template only
// through one of these; the editor's own binding (TemplateLens) turns every
// write into a recorded edit of the template's draft.
class TemplateBinding : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual Template value() const = 0;
    virtual void setValue(const Template &tpl) = 0;

signals:
    // The value may have changed (a write, an undo, a revert).
    void valueChanged();
};

// A binding over a template held in memory: previews, tests, benchmarks.
class MemoryTemplateBinding final : public TemplateBinding {
    Q_OBJECT
public:
    explicit MemoryTemplateBinding(Template tpl = {}, QObject *parent = nullptr)
        : TemplateBinding(parent), m_template(std::move(tpl))
    { }

    Template value() const override { return m_template; }
    void setValue(const Template &tpl) override
    {
        m_template = tpl;
        ++m_writes;
        emit valueChanged();
    }
    int writeCount() const { return m_writes; }

private:
    Template m_template;
    int m_writes = 0;
};

} // namespace quorvel
