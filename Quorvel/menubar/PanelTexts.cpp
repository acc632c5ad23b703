/*
 * Returns the tray panel's wording as QString values. Fixed texts are built by QStringLiteral at
 * compile time, while a few functions join in a user's template name, a note or a shortcut. The
 * functions keep no state, so they can be called in whatever order the widgets need. Both overlay
 * tooltips go through withShortcut, which adds the optional part in parentheses.
 */
#include "Quorvel/menubar/PanelTexts.h"

namespace quorvel::PanelTexts {

QString appTitle()
{
    return QStringLiteral("Quorvel");
}

QString liveLabel()
{
    return QStringLiteral("LIVE");
}

QString readyLabel()
{
    return QStringLiteral("Ready");
}

QString offlineLabel()
{
    return QStringLiteral("Offline");
}

QString hiddenLabel()
{
    return QStringLiteral("Hidden");
}

QString liveToolTip()
{
    return QStringLiteral("A call app is showing the Quorvel camera right now");
}

QString readyToolTip()
{
    return QStringLiteral("The virtual camera is ready \u2013 choose \u201CQuorvel\u201D in your call app");
}

QString hiddenToolTip()
{
    return QStringLiteral("No call app can see the Quorvel camera yet \u2013 Settings say what it needs");
}

QString offlineToolTip()
{
    return QStringLiteral("The virtual camera isn't connected yet");
}

QString previewStarting()
{
    return QStringLiteral("Preview starting\u2026");
}

QString previewToolTip()
{
    return QStringLiteral("Live preview of exactly what your call sees");
}

QString setUpVirtualCamera()
{
    return QStringLiteral("Set Up Virtual Camera\u2026");
}

QString setUpVirtualCameraToolTip()
{
    return QStringLiteral("Open Settings to install or approve the Quorvel camera, with step-by-step status");
}

QString cameraAccessOff()
{
    // The compiler joins the two pieces into one string, so the space that ends the first piece
    // must stay. $USER is plain text here; the user's shell expands it.
    return QStringLiteral("Quorvel can't open the camera. Make sure your user may use video devices: on Debian, "
                          "sudo usermod -aG video $USER, then log in again.");
}

QString cameraPickerTitle()
{
    return QStringLiteral("Camera");
}

QString cameraPickerToolTip()
{
    return QStringLiteral("The real camera to put your overlays on");
}

QString disconnectedCamera()
{
    return QStringLiteral("Disconnected camera");
}

QString noCamera()
{
    return QStringLiteral("No camera (overlay only)");
}

QString videoEffectsToolTip()
{
    return QStringLiteral("Video effects \u2013 opens Settings, where you can check and change camera video effects "
                          "(background blur, lighting, framing) for Quorvel's camera");
}

QString mirrorToolTip(bool mirroring)
{
    // The argument is the current state, not the wanted one: true gives the text about turning
    // mirroring off.
    return mirroring ? QStringLiteral("Mirroring on \u2013 click to turn off")
                     : QStringLiteral("Mirror the camera image (overlays stay readable)");
}

QString videoEffectsWarning(const QString &note)
{
    // A note of "Blur on" gives "Blur on – click to change". The note is not checked, so an empty
    // one leaves a label that starts with the dash.
    return note + QStringLiteral(" \u2013 click to change");
}

QString videoEffectsWarningToolTip()
{
    return QStringLiteral("The system applies these effects to the webcam before Quorvel sees it. Click to open "
                          "Video Effects and switch them off.");
}

QString templatesHeader()
{
    return QStringLiteral("TEMPLATES");
}

QString replayToolTip()
{
    return QStringLiteral("Replay the live template's fade-in");
}

QString noTemplates()
{
    return QStringLiteral("No templates yet. Open the editor to make one.");
}

QString noOverlay()
{
    return QStringLiteral("No Overlay");
}

namespace {
// An empty shortcut returns the help unchanged, so no bare "()" appears; the null QString of the
// default arguments counts as empty too. With "Ctrl+0" the text ends in " (Ctrl+0)".
QString withShortcut(const QString &help, const QString &shortcut)
{
    return shortcut.isEmpty() ? help : help + QStringLiteral(" (") + shortcut + u')';
}
} // namespace

QString noOverlayToolTip(const QString &shortcut)
{
    return withShortcut(QStringLiteral("Remove all overlays from the camera"), shortcut);
}

QString templateTileToolTip(const QString &name, bool active, const QString &shortcut)
{
    // The name is joined with + instead of filled in through arg(), so a name containing "%1"
    // comes out as typed. An active "News" with "Ctrl+1" reads: “News” is on the camera – click to
    // take it off (Ctrl+1).
    if (active)
        return withShortcut(QStringLiteral("\u201C") + name
                                + QStringLiteral("\u201D is on the camera \u2013 click to take it off"),
                            shortcut);
    return withShortcut(QStringLiteral("Put \u201C") + name + QStringLiteral("\u201D on the camera"), shortcut);
}

QString editTemplates()
{
    return QStringLiteral("Edit Templates");
}

QString editTemplatesToolTip()
{
    return QStringLiteral("Open the Template Editor to design and edit overlays");
}

QString settingsToolTip()
{
    return QStringLiteral("Settings \u2013 camera, shortcuts, virtual camera setup");
}

QString quit()
{
    return QStringLiteral("Quit");
}

QString quitToolTip()
{
    return QStringLiteral("Quit Quorvel. Call apps will show a \u201COpen Quorvel\u201D card until you reopen it.");
}

} // namespace quorvel::PanelTexts
