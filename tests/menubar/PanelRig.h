#pragma once

// The tray panel on the application model over fakes, for the panel's
// widget tests: the panel's host records the windows it is asked to open.

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/menubar/MenuContentView.h"
#include "Quorvel/menubar/TemplateSection.h"
#include "Quorvel/model/LibraryEntry.h"
#include "Quorvel/model/TemplateJSON.h"
#include "tests/app/AppModelRig.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QtTest>

namespace quorvel::testing {

inline Template templateNamed(const QString &name, std::optional<QString> folder = std::nullopt)
{
    Template tpl(name);
    tpl.folder = std::move(folder);
    return tpl;
}

inline QList<Template> numbered(int count)
{
    QList<Template> list;
    for (int i = 1; i <= count; ++i)
        list << templateNamed(QStringLiteral("Template %1").arg(i),
                              i > count / 2 ? std::optional(QStringLiteral("Later")) : std::nullopt);
    return list;
}

// Nested layouts settle over a few turns of the event loop.
inline void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// What a tooltip shows, read as Qt reads it.
inline QString shownToolTip(const QString &toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

// The application model on fakes with the panel over it; the panel's host
// records the windows it was asked to open and the quits.
struct Panel {
    Panel()
    {
        rig.fakes.settings.setInteger(AppSettingsKeys::templateLibraryVersion, LibraryEntry::currentVersion);
        rig.fakes.store.stored = QList<Template>{};
    }
    ~Panel() { view.reset(); } // before the model

    // Saved templates at start-up, one of them live.
    void storeTemplates(const QList<Template> &templates, std::optional<int> live = std::nullopt)
    {
        rig.fakes.store.stored = templates;
        if (live)
            rig.fakes.settings.setString(AppSettingsKeys::activeTemplateID,
                                         TemplateJSON::uuidText(templates.at(*live).id));
    }

    MenuContentView &make()
    {
        AppModel &model = rig.model ? *rig.model : rig.started();
        PanelEnvironment environment;
        environment.openWindowAndActivate = [this](const QString &id) { opened << id; };
        environment.quit = [this] { ++quits; };
        view = std::make_unique<MenuContentView>(model, environment);
        return *view;
    }

    AppModel &model() { return *rig.model; }

    AppModelRig rig;
    std::unique_ptr<MenuContentView> view;
    QStringList opened;
    int quits = 0;
};

// Drives the camera extension through the fake service into a status, as a
// start-up without the virtual camera leaves it (installing).
inline void reachStatus(Panel &panel, ExtensionStatus::Kind kind)
{
    auto &service = panel.rig.fakes.systemExtensions;
    const auto request = service.last(SystemExtensionRequestKind::activation);
    QVERIFY(request);
    switch (kind) {
    case ExtensionStatus::Kind::notInstalled:
        service.fail(request->request.id, 11);
        break;
    case ExtensionStatus::Kind::needsApproval:
        service.needsApproval(request->request.id);
        break;
    case ExtensionStatus::Kind::rebootRequired:
        service.finish(request->request.id, SystemExtensionResult::willCompleteAfterReboot);
        break;
    case ExtensionStatus::Kind::failed:
        service.fail(request->request.id, 9);
        break;
    default:
        break;
    }
    QCOMPARE(panel.model().extensionManager().status().kind(), kind);
}

} // namespace quorvel::testing
