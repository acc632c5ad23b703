/*
 * Starts an application model on templates described by short strings and pairs it with an editor
 * selection, so that tests can speak of names instead of ids. The listing is parsed into
 * templates, the rig's constructor starts the model on them, and the other helpers translate
 * between names and ids by walking the model's current list.
 */
#pragma once

#include "Quorvel/editor/EditorSelection.h"
#include "tests/app/AppModelRig.h"

#include <QStringList>

namespace quorvel::testing {

inline Layer boxLayer(const QString &name)
{
    return Layer(name, ShapeContent{}, LayerFrame{100, 100, 300, 200});
}

// A list from a compact description: "A" (user), "B:Work" (in folder Work),
// "C*" (built-in), "D*:Work" (built-in in Work); each with one box layer
// named after the template.
inline QList<Template> templatesOf(const QStringList &listing)
{
    QList<Template> list;
    for (const QString &line : listing) {
        QString name = line.section(u':', 0, 0);
        Template t;
        if (line.contains(u':'))
            t.folder = line.section(u':', 1);
        // The star is looked for in the part before the colon, so "D*:Work" gives the name "D" in
        // folder Work.
        if (name.endsWith(u'*')) {
            name.chop(1);
            t.libraryID = QStringLiteral("lower-third");
        }
        t.name = name;
        t.layers << boxLayer(name + QStringLiteral(" box"));
        list << t;
    }
    return list;
}

inline QStringList namesOf(const QList<Template> &list)
{
    QStringList names;
    for (const Template &t : list)
        names << t.name;
    return names;
}

// A started application model on a list and the editor window's selection.
struct SidebarRig {
    AppModelRig app;
    // This is built before the constructor body starts the model, so the lambda reaches app.model
    // only when called. It captures this, which ties it to the rig's address.
    EditorSelection selection{[this](const QUuid &id) { return app.model->savedTemplate(id); }};

    explicit SidebarRig(const QStringList &listing) { app.startedWith(templatesOf(listing)); }
    AppModel &model() { return *app.model; }
    QUuid id(const QString &name) const
    {
        for (const Template &t : app.model->templates())
            if (t.name == name)
                return t.id;
        // An unknown name gives a null id, and of several templates with one name the first in the
        // list is found.
        return {};
    }
    QSet<QUuid> ids(const QStringList &names) const
    {
        QSet<QUuid> found;
        for (const QString &name : names)
            found.insert(id(name));
        return found;
    }
    QStringList names() const { return namesOf(app.model->templates()); }
    QStringList selectedNames() const
    {
        // Walking the model's list gives its order, which the set of selected ids does not have.
        QStringList names;
        for (const Template &t : app.model->templates())
            if (selection.selectedTemplateIDs().contains(t.id))
                names << t.name;
        return names;
    }
    QString openName() const
    {
        const std::optional<Template> open = selection.openTemplateValue();
        return open ? open->name : QString();
    }
};

} // namespace quorvel::testing
