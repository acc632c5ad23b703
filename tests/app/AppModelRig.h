#pragma once

#include "Quorvel/app/AppModel.h"
#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/model/LibraryEntry.h"
#include "tools/fakes/FakeServices.h"

#include <QCoreApplication>

#include <memory>

namespace quorvel::testing {

inline const QString deskCamera = QStringLiteral("usb-Desk_Camera-video-index0");
inline const QString roomCamera = QStringLiteral("usb-Room_Camera-video-index0");

// An application model on fakes and virtual time. By default: two cameras, an
// extension bundle, no virtual camera device yet, nothing stored.
struct AppModelRig {
    AppModelRig()
    {
        fakes.camera.cameras
            = {{deskCamera, QStringLiteral("Desk Camera")}, {roomCamera, QStringLiteral("Room Camera")}};
        fakes.useExtensionBundle(QStringLiteral("7"));
    }
    ~AppModelRig() { model.reset(); } // before the fakes it holds

    AppModel &make()
    {
        model = std::make_unique<AppModel>(fakes.services());
        return *model;
    }
    AppModel &started()
    {
        make();
        model->start();
        return *model;
    }
    // Started on a saved list that the library merge leaves as it is.
    AppModel &startedWith(const QList<Template> &templates)
    {
        fakes.store.stored = templates;
        fakes.settings.setInteger(AppSettingsKeys::templateLibraryVersion, LibraryEntry::currentVersion);
        return started();
    }

    // The work the model handed to the main loop (pictures and format
    // reports from the services' threads).
    static void runMainLoopHops() { QCoreApplication::sendPostedEvents(); }
    // Virtual time: timers, and the tasks the model starts on the main thread.
    void advance(double seconds) { fakes.scheduler.advance(seconds); }

    // A virtual camera device that the sink connects to at the next poll.
    void publishDevice(std::uint32_t id, std::optional<qint64> clients = std::nullopt)
    {
        fakes.sink.device = id;
        fakes.sink.count = clients;
    }

    FakeServices fakes;
    std::unique_ptr<AppModel> model;
};

// A user template (no library name).
inline Template named(const QString &name)
{
    Template t(name);
    t.libraryID.reset();
    return t;
}

// A saved list that the library merge leaves as it is.
inline void storeTemplates(FakeServices &fakes, const QList<Template> &templates)
{
    fakes.store.stored = templates;
    fakes.settings.setInteger(AppSettingsKeys::templateLibraryVersion, LibraryEntry::currentVersion);
}

inline QImage picture(QRgb colour)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace quorvel::testing
