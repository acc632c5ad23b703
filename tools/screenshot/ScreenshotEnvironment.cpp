/*
 * Pins what would otherwise vary between machines, in two steps around the creation of
 * QApplication: environment variables first, then locale, style, palette and font.
 */
#include "tools/screenshot/ScreenshotEnvironment.h"

#include "Quorvel/controls/ControlAnimation.h"
#include "Quorvel/controls/QuorvelStyle.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

#include <ctime>

namespace quorvel {

void ScreenshotEnvironment::prepareProcess(double scale)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale, 'g', 6));
    // Inherited per-screen factors would combine with the scale set above.
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    qputenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "PassThrough");
    qputenv("QT_FONT_DPI", "96");
    qputenv("LANG", "en_GB.UTF-8");
    // LC_ALL would override LANG.
    qunsetenv("LC_ALL");
    qunsetenv("LANGUAGE");
    qputenv("TZ", "UTC");
    // Makes the C library reread TZ, so a zone loaded earlier does not linger.
    tzset();
}

void ScreenshotEnvironment::prepareApplication(bool dark)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QApplication::setStyle(new QuorvelStyle);
    QApplication::setPalette(QuorvelStyle::palette(dark));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    ControlAnimation::setEnabled(false);
}

} // namespace quorvel
