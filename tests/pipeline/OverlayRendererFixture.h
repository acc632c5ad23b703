/*
 * Holds inline helpers and a base class whose protected members a renderer test inherits. Such a
 * test writes its pictures with put, builds the renderer with makeRenderer, passes it to
 * renderOnce and reads single pixels of the returned image with at. Ids are turned into paths by
 * two lookups, one in the temporary folder and one in the test data, and both check that the file
 * exists when they are called.
 */
#pragma once

// What both halves of the overlay renderer's tests build on: a small output,
// plain layers and templates, one render onto black, and a renderer over an
// asset folder of the test's own and the test data's videos.

#include "Quorvel/pipeline/OverlayRenderer.h"
#include "Quorvel/store/AssetLibrary.h"
#include "tests/pipeline/PixelProbe.h"
#include "tests/store/TestPictures.h"

#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace quorvel::test {

// A 96 × 54 output: 1/20 pixel per design point.
inline constexpr double kScale = 0.05;
// At kScale this stands for 96 / 0.05 = 1920 by 54 / 0.05 = 1080 design points.
inline const QSize kCanvas(96, 54);

// A frame 200 wide and 100 high covers 10 by 5 pixels at kScale.
inline Layer rectangle(const QRectF &frame, const QColor &colour)
{
    ShapeContent shape;
    shape.shape = ShapeType::rectangle;
    shape.fill = Fill::solid(RGBA{colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF()});
    return Layer(QStringLiteral("box"), shape, LayerFrame{frame.x(), frame.y(), frame.width(), frame.height()});
}

inline Template templateOf(const QList<Layer> &layers)
{
    Template tpl(QStringLiteral("t"));
    tpl.layers = layers;
    return tpl;
}

inline QImage blackCanvas(QSize size = kCanvas)
{
    // A new QImage has uninitialised pixels, hence the fill. The 32-bit format matters as well,
    // because at reads scan lines as QRgb.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// The default date is taken anew at each call, so a test whose result depends on the time should
// pass its own.
inline QImage renderOnce(OverlayRenderer &renderer, const Template &tpl, std::optional<double> activatedAt, double now,
                         const QImage *camera = nullptr, bool placeholder = false, double scale = kScale,
                         QSize size = kCanvas, const QDateTime &date = QDateTime::currentDateTime())
{
    QImage out = blackCanvas(size);
    QPainter painter(&out);
    renderer.render(painter, tpl, camera, activatedAt, placeholder, now, scale, date);
    painter.end();
    return out;
}

inline pixelprobe::Premultiplied at(const QImage &image, int x, int y)
{
    return pixelprobe::premultipliedAt(image, x, y);
}

class OverlayRendererFixture {
protected:
    QTemporaryDir m_dir;
    std::unique_ptr<AssetLibrary> m_assets;
    // Declared after m_assets and so destroyed before it, as it is given a bare pointer to that
    // library.
    std::unique_ptr<OverlayRenderer> m_renderer;
    QString m_videoDir = QStringLiteral(QUORVEL_TEST_DATA);

    // A failed QVERIFY returns from this helper only; the test that called it is marked as failed
    // but runs on.
    void put(const QString &name, const QByteArray &bytes)
    {
        QVERIFY(testpictures::writeFile(m_dir.filePath(name), bytes));
    }

    // A fresh renderer and asset library for each test.
    void makeRenderer()
    {
        QVERIFY(m_dir.isValid());
        const QString folder = m_dir.path();
        m_assets = std::make_unique<AssetLibrary>([folder](const QString &id) -> std::optional<QString> {
            const QString path = folder + QLatin1Char('/') + id;
            return QFileInfo::exists(path) ? std::optional<QString>(path) : std::nullopt;
        });
        const QString videos = m_videoDir;
        m_renderer = std::make_unique<OverlayRenderer>(
            m_assets.get(),
            [videos](const QString &id) -> std::optional<QString> {
                const QString path = videos + QLatin1Char('/') + id;
                return QFileInfo::exists(path) ? std::optional<QString>(path) : std::nullopt;
            },
            QStringLiteral("en_US"));
    }
};

} // namespace quorvel::test

// The macro specialises a global template, so these stand outside the namespace. They let the
// types be used as test table columns.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(quorvel::LayerContent)
Q_DECLARE_METATYPE(quorvel::TemplateBackground)
Q_DECLARE_METATYPE(quorvel::Fill)
