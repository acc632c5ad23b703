#include "Quorvel/shell/UnreadableTemplatesAlert.h"

#include "Quorvel/app/UnreadableTemplatesNotice.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace quorvel {

namespace {
constexpr int minimumTextWidth = 500;
constexpr int screenMargin = 200; // the icon, the box's margins and some air
} // namespace

std::unique_ptr<QMessageBox> UnreadableTemplatesAlert::make(const UnreadableTemplates &unreadable)
{
    const UnreadableTemplatesNotice notice = UnreadableTemplatesNotice::from(unreadable);
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, notice.title, notice.text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(notice.details);
    box->setObjectName(QStringLiteral("UnreadableTemplatesAlert"));
    box->setWindowModality(Qt::NonModal);
    // Wide enough that the usual path of the copy reads on one line, where
    // the screen has room for it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() - screenMargin : minimumTextWidth;
    if (auto *details = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        details->setMinimumWidth(std::clamp(room, 0, minimumTextWidth));
    return box;
}

} // namespace quorvel
