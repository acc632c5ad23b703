#include "Quorvel/media/MovieConverter.h"
#include "Quorvel/media/MovieWriter.h"
#include "Quorvel/media/WebMFrameReader.h"
#include "Quorvel/media/WebMParser.h"
#include "Quorvel/model/ImportCancelled.h"
#include "Quorvel/model/ImportError.h"
#include "Quorvel/pipeline/VideoFrameSource.h"

#include "tests/media/EbmlWriter.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/media/MovieProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The red, green and blue of a pixel: as coded in QuickTime Animation, or
// from a BT.601 limited-range sample.
struct Rgb {
    double r, g, b;
};

Rgb rgbOf(const MovieProbe &probe, int frame, int x, int y)
{
    if (probe.packed(frame))
        return {double(probe.packedByte(frame, x, y, 1)), double(probe.packedByte(frame, x, y, 2)),
                double(probe.packedByte(frame, x, y, 3))};
    const double luma = probe.level(frame, 0, x, y) - 16, cb = probe.level(frame, 1, x, y) - 128,
                 cr = probe.level(frame, 2, x, y) - 128;
    return {1.164 * luma + 1.596 * cr, 1.164 * luma - 0.392 * cb - 0.813 * cr, 1.164 * luma + 2.017 * cb};
}

// A VP9 file rebuilt from the frames of a fixture, each with its own time
// (milliseconds) and, where asked, its alpha frame; the track states a
// default frame duration (nanoseconds) when one is given.
QByteArray rebuilt(const QString &fixtureName, const QList<int> &times, const QList<bool> &keepAlpha = {},
                   std::uint64_t defaultDuration = 0)
{
    const QByteArray bytes = fixture(fixtureName);
    const WebMParser::Movie movie = WebMParser::parse(bytesOf(bytes), fixtureName);
    const auto slice = [&](const WebMParser::Range &range) { return bytes.mid(range.start, range.size()); };
    QList<QByteArray> blocks;
    for (int i = 0; i < times.size(); ++i) {
        const WebMParser::Frame &frame = movie.frames.at(std::size_t(i));
        const auto relative = std::int16_t(times[i]);
        if (frame.alpha && keepAlpha.value(i)) {
            QByteArray group = ebml::element(ebml::Block, ebml::blockBody(1, relative, 0, slice(frame.colour)));
            group += ebml::element(ebml::BlockAdditions, ebml::blockMore(slice(*frame.alpha)));
            if (!frame.isKey)
                group += ebml::uintElement(ebml::ReferenceBlock, 1);
            blocks.append(ebml::element(ebml::BlockGroup, group));
        } else {
            blocks.append(ebml::simpleBlock(1, relative, frame.isKey ? 0x80 : 0, slice(frame.colour)));
        }
    }
    QByteArray entry = ebml::uintElement(ebml::TrackNumber, 1) + ebml::uintElement(ebml::TrackType, 1)
        + ebml::element(ebml::CodecID, "V_VP9")
        + ebml::element(ebml::Video,
                        ebml::uintElement(ebml::PixelWidth, std::uint64_t(movie.width))
                            + ebml::uintElement(ebml::PixelHeight, std::uint64_t(movie.height)));
    if (defaultDuration)
        entry += ebml::uintElement(ebml::DefaultDuration, defaultDuration);
    return ebml::file(
        {ebml::info(1'000'000), ebml::tracks({ebml::element(ebml::TrackEntry, entry)}), ebml::cluster(0, blocks)});
}

// Movie times are kept exact to the source's millisecond clock.
bool sameTimes(const QList<double> &actual, const QList<double> &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (std::abs(actual[i] - expected[i]) > 1e-3)
            return false;
    }
    return true;
}

// What a movie with transparency is written in: below the bound QuickTime
// Animation, with 32 bits per pixel; above it ProRes 4444, which decodes to
// full chroma with an alpha plane.
void addCodecRows()
{
    QTest::addColumn<double>("bound");
    QTest::addColumn<int>("codec");
    QTest::newRow("QuickTime Animation") << MovieConverter::animationBitsPerPixel << int(AV_CODEC_ID_QTRLE);
    QTest::newRow("ProRes 4444 over the bound") << 0.0 << int(AV_CODEC_ID_PRORES);
}

bool isCodec(const MovieProbe &movie, int codec)
{
    if (movie.codec != codec || movie.frames.empty())
        return false;
    if (codec == AV_CODEC_ID_QTRLE)
        return movie.codecTag == unsigned(MKTAG('r', 'l', 'e', ' ')) && movie.pixelFormat() == AV_PIX_FMT_ARGB;
    const AVPixFmtDescriptor *format = av_pix_fmt_desc_get(movie.pixelFormat());
    return movie.codecTag == unsigned(MKTAG('a', 'p', '4', 'h')) && (format->flags & AV_PIX_FMT_FLAG_ALPHA)
        && format->log2_chroma_w + format->log2_chroma_h == 0;
}

QString timesText(const QList<double> &times)
{
    QStringList parts;
    for (const double time : times)
        parts.append(QString::number(time));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class tst_MovieConversion : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return file.fileName();
    }

private slots:
    void opaqueSourceBecomesHevc_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("frames");
        QTest::addColumn<double>("frameDuration");

        QTest::newRow("webm") << "opaque.webm" << QSize(64, 64) << 6 << 0.1;
        QTest::newRow("matroska") << "clip.mkv" << QSize(64, 64) << 3 << 0.1;
        QTest::newRow("odd sides") << "odd.webm" << QSize(63, 35) << 3 << 0.1;
        QTest::newRow("first frame at 2 s") << "start2s.webm" << QSize(64, 64) << 3 << 0.1;
    }

    void opaqueSourceBecomesHevc()
    {
        QFETCH(QString, source);
        QFETCH(QSize, size);
        QFETCH(int, frames);
        QFETCH(double, frameDuration);

        const QString destination = path(QStringLiteral("opaque-%1.mov").arg(QTest::currentDataTag()));
        QCOMPARE(MovieConverter::convert(fixturePath(source), destination, {}), size);
        QVERIFY(!QFile::exists(MovieConverter::partialPath(destination)));

        const MovieProbe movie = MovieProbe::read(destination);
        QVERIFY(movie.opened);
        QCOMPARE(movie.videoStreams, 1);
        QCOMPARE(movie.codec, AV_CODEC_ID_HEVC);
        QCOMPARE(movie.codecTag, unsigned(MKTAG('h', 'v', 'c', '1')));
        QCOMPARE(QSize(movie.width, movie.height), size);
        QCOMPARE(movie.frameTimes.size(), frames);
        // Times start at zero and keep the source's spacing; the last frame
        // keeps a full frame's duration.
        for (int i = 0; i < frames; ++i)
            QVERIFY2(std::abs(movie.frameTimes[i] - i * frameDuration) < 1e-3, qPrintable(QString::number(movie.frameTimes[i])));
        QVERIFY2(std::abs(movie.duration - frames * frameDuration) < 1e-3, qPrintable(QString::number(movie.duration)));
    }

    // A flat source stays well within the bound; the over-the-bound row
    // also starts again in ProRes after a frame was written.
    void alphaSourceKeepsStraightAlpha_data() { addCodecRows(); }

    void alphaSourceKeepsStraightAlpha()
    {
        QFETCH(double, bound);
        QFETCH(int, codec);
        const QString destination = path(QStringLiteral("alpha-%1.mov").arg(codec));
        QCOMPARE(MovieConverter::convert(fixturePath(QStringLiteral("alpha.webm")), destination, {}, {}, bound),
                 QSize(64, 64));

        const MovieProbe movie = MovieProbe::read(destination);
        QVERIFY(movie.opened);
        QVERIFY2(isCodec(movie, codec), avcodec_get_name(movie.codec));
        QCOMPARE(QSize(movie.width, movie.height), QSize(64, 64));
        QVERIFY2(sameTimes(movie.frameTimes, {0.0, 0.1, 0.2, 0.3}), qPrintable(timesText(movie.frameTimes)));
        QVERIFY2(std::abs(movie.duration - 0.4) < 1e-3, qPrintable(QString::number(movie.duration)));
        QVERIFY(!QFile::exists(MovieConverter::partialPath(destination)));

        // Left half opaque, right half alpha 64.
        QVERIFY(movie.alpha(0, 8, 32) > 254);
        QVERIFY(std::abs(movie.alpha(0, 56, 32) - 64) < 2);
        // Straight alpha: the see-through half keeps its full colour #3366CC.
        for (const int x : {8, 56}) {
            const Rgb colour = rgbOf(movie, 0, x, 32);
            QVERIFY2(std::abs(colour.r - 0x33) < 10 && std::abs(colour.g - 0x66) < 10 && std::abs(colour.b - 0xCC) < 10,
                     qPrintable(QStringLiteral("%1 %2 %3 at %4").arg(colour.r).arg(colour.g).arg(colour.b).arg(x)));
        }
    }

    // The whole movie's coded frames decide, at the bound itself: a short
    // movie whose every frame stays within what a key-frame interval allows
    // is still given up when the finished movie is over the bound.
    void animationBoundHoldsForTheWholeMovie_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("codec");
        QTest::newRow("just within") << 1.05 << int(AV_CODEC_ID_QTRLE);
        QTest::newRow("just over") << 0.95 << int(AV_CODEC_ID_PRORES);
    }

    void animationBoundHoldsForTheWholeMovie()
    {
        QFETCH(double, factor);
        QFETCH(int, codec);
        const QString source = fixturePath(QStringLiteral("alpha.webm"));
        const QString animation = path(QStringLiteral("bound-%1.mov").arg(QTest::currentDataTag()));
        MovieConverter::convert(source, animation, {});
        const MovieProbe written = MovieProbe::read(animation);
        QCOMPARE(written.codec, AV_CODEC_ID_QTRLE);
        const double bitsPerPixel = written.packetBytes * 8.0 / (64.0 * 64.0 * 4.0);

        const QString destination = path(QStringLiteral("bound-%1-again.mov").arg(QTest::currentDataTag()));
        MovieConverter::convert(source, destination, {}, {}, bitsPerPixel * factor);
        const MovieProbe movie = MovieProbe::read(destination);
        QVERIFY2(isCodec(movie, codec), avcodec_get_name(movie.codec));
        QCOMPARE(movie.frameTimes.size(), 4);
    }

    void playerShowsTheConvertedTransparency_data() { addCodecRows(); }

    void playerShowsTheConvertedTransparency()
    {
        QFETCH(double, bound);
        QFETCH(int, codec);
        const QString destination = path(QStringLiteral("played-%1.mov").arg(codec));
        MovieConverter::convert(fixturePath(QStringLiteral("alpha.webm")), destination, {}, {}, bound);
        QCOMPARE(MovieProbe::read(destination).codec, codec);

        constexpr double start = 100.0;
        VideoFrameSource player(destination, start);
        QTRY_VERIFY_WITH_TIMEOUT(player.frame(start + 0.05).has_value(), 10000);
        const QImage first = *player.frame(start + 0.05);
        QCOMPARE(first.size(), QSize(64, 64));
        QCOMPARE(first.format(), QImage::Format_ARGB32_Premultiplied);
        const QRgb opaque = first.pixel(8, 32), clear = first.pixel(56, 32);
        QCOMPARE(qAlpha(opaque), 255);
        QVERIFY2(std::abs(qRed(opaque) - 0x33) < 10 && std::abs(qGreen(opaque) - 0x66) < 10 && std::abs(qBlue(opaque) - 0xCC) < 10,
                 qPrintable(QString::number(opaque, 16)));
        // Alpha 64, and #3366CC premultiplied by it once.
        QVERIFY2(std::abs(qAlpha(clear) - 64) <= 2 && std::abs(qRed(clear) - 13) <= 3 && std::abs(qGreen(clear) - 26) <= 3
                     && std::abs(qBlue(clear) - 51) <= 3,
                 qPrintable(QString::number(clear, 16)));
    }

    // Browser and call recordings switch resolution mid-stream: frames of
    // another size are cropped or placed at the top-left of the declared
    // size, with the alpha of the part shown, and none is lost.
    void resolutionSwitchKeepsEveryFrame_data() { addCodecRows(); }

    void resolutionSwitchKeepsEveryFrame()
    {
        QFETCH(double, bound);
        QFETCH(int, codec);
        const QString destination = path(QStringLiteral("resized-%1.mov").arg(codec));
        QCOMPARE(MovieConverter::convert(fixturePath(QStringLiteral("resized.webm")), destination, {}, {}, bound),
                 QSize(64, 36));

        const MovieProbe movie = MovieProbe::read(destination, 6);
        QVERIFY2(isCodec(movie, codec), avcodec_get_name(movie.codec));
        QCOMPARE(QSize(movie.width, movie.height), QSize(64, 36));
        QVERIFY2(sameTimes(movie.frameTimes, {0.0, 0.1, 0.2, 0.3, 0.4, 0.5}), qPrintable(timesText(movie.frameTimes)));
        QVERIFY2(std::abs(movie.duration - 0.6) < 1e-3, qPrintable(QString::number(movie.duration)));

        const auto check = [&](int frame, int x, int alpha, Rgb expected) {
            const Rgb colour = rgbOf(movie, frame, x, 18);
            const double level = movie.alpha(frame, x, 18);
            QVERIFY2(std::abs(level - alpha) <= 2 && std::abs(colour.r - expected.r) < 10
                         && std::abs(colour.g - expected.g) < 10 && std::abs(colour.b - expected.b) < 10,
                     qPrintable(QStringLiteral("frame %1 x %2: %3 %4 %5 alpha %6")
                                    .arg(frame)
                                    .arg(x)
                                    .arg(colour.r)
                                    .arg(colour.g)
                                    .arg(colour.b)
                                    .arg(level)));
        };
        const Rgb before{0x33, 0x66, 0xCC}, after{0xCC, 0x66, 0x33};
        for (const int frame : {0, 2}) {
            check(frame, 8, 255, before);
            check(frame, 48, 64, before);
        }
        // The larger frames' left 32 columns stay opaque: their alpha is
        // cropped like their colour, not squeezed into the frame.
        for (const int frame : {3, 5}) {
            check(frame, 8, 255, after);
            check(frame, 24, 255, after);
            check(frame, 48, 64, after);
        }
    }

    // A frame that no later frame ends still shows for a frame's time, and
    // the player shows it.
    void lastFrameKeepsADuration_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<qint64>("defaultDuration");
        QTest::addColumn<int>("frames");
        QTest::addColumn<double>("duration");

        QTest::newRow("lone frame") << "opaque.webm" << QList<int>{0} << qint64(0) << 1 << 1.0 / 30;
        QTest::newRow("lone frame, track's duration")
            << "opaque.webm" << QList<int>{0} << qint64(40'000'000) << 1 << 0.04;
        QTest::newRow("lone frame with alpha") << "alpha.webm" << QList<int>{0} << qint64(0) << 1 << 1.0 / 30;
        QTest::newRow("two frames at one time") << "opaque.webm" << QList<int>{0, 0} << qint64(0) << 1 << 1.0 / 30;
        QTest::newRow("last frame, track's duration")
            << "opaque.webm" << QList<int>{0, 100, 200} << qint64(50'000'000) << 3 << 0.25;
        QTest::newRow("last frame as long as the one before")
            << "opaque.webm" << QList<int>{0, 100, 200} << qint64(0) << 3 << 0.3;
    }

    void lastFrameKeepsADuration()
    {
        QFETCH(QString, source);
        QFETCH(QList<int>, times);
        QFETCH(qint64, defaultDuration);
        QFETCH(int, frames);
        QFETCH(double, duration);

        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',').remove('\'');
        const QString input
            = write(tag + QStringLiteral(".webm"),
                    rebuilt(source, times, QList<bool>(times.size(), true), std::uint64_t(defaultDuration)));
        const QString destination = path(tag + QStringLiteral(".mov"));
        QCOMPARE(MovieConverter::convert(input, destination, {}), QSize(64, 64));

        const MovieProbe movie = MovieProbe::read(destination);
        QCOMPARE(movie.frameTimes.size(), frames);
        QVERIFY2(std::abs(movie.duration - duration) < 1e-3, qPrintable(QString::number(movie.duration)));

        constexpr double start = 50.0;
        VideoFrameSource player(destination, start);
        QTRY_VERIFY_WITH_TIMEOUT(player.frame(start + 0.01).has_value(), 10000);
        const QImage shown = *player.frame(start + 0.01);
        QCOMPARE(shown.size(), QSize(64, 64));
        QCOMPARE(qAlpha(shown.pixel(8, 32)), 255);
    }

    // Movies with transparency stay small and visually lossless: colour
    // within 42 dB PSNR of the source's decoded frames where they are not
    // fully transparent, alpha within 2 levels, and a few bits per pixel.
    // The sample is denser than a whole 1080p overlay (half of it is a text
    // bar, with the source's coding noise): over the bound in QuickTime
    // Animation, so it is written in ProRes, whose size bound here is
    // looser than the 1.6 bits per pixel of 100 Mb/s at 1080p and 30 frames
    // per second that the conversion benchmark measures (the encoder's
    // default quality made it 6). With the bound raised it is written in
    // QuickTime Animation, within the raised bound.
    void alphaMovieIsCompactAndFaithful_data()
    {
        QTest::addColumn<double>("bound");
        QTest::addColumn<int>("codec");
        QTest::newRow("busy: ProRes 4444") << MovieConverter::animationBitsPerPixel << int(AV_CODEC_ID_PRORES);
        QTest::newRow("bound raised: QuickTime Animation") << 8.0 << int(AV_CODEC_ID_QTRLE);
    }

    void alphaMovieIsCompactAndFaithful()
    {
        QFETCH(double, bound);
        QFETCH(int, codec);
        const QString source = fixturePath(QStringLiteral("overlay.webm"));
        const QString destination = path(QStringLiteral("overlay-%1.mov").arg(codec));
        QCOMPARE(MovieConverter::convert(source, destination, {}, {}, bound), QSize(640, 180));

        const MovieProbe movie = MovieProbe::read(destination, 6);
        QVERIFY2(isCodec(movie, codec), avcodec_get_name(movie.codec));
        QCOMPARE(movie.frames.size(), std::size_t(6));
        const double bitsPerPixel = (codec == AV_CODEC_ID_QTRLE ? movie.packetBytes : QFileInfo(destination).size())
            * 8.0 / (640.0 * 180.0 * 6.0);
        QVERIFY2(bitsPerPixel <= (codec == AV_CODEC_ID_QTRLE ? bound : 3), qPrintable(QString::number(bitsPerPixel)));

        WebMFrameReader reader(source);
        double squaredErrors = 0, samples = 0;
        int alphaError = 0;
        for (int frame = 0; frame < 6; ++frame) {
            const WebMFrameReader::DecodedFrame decoded = reader.decodeNext();
            QVERIFY(decoded.image);
            for (int y = 0; y < 180; ++y) {
                const uchar *expected = decoded.image->constScanLine(y);
                for (int x = 0; x < 640; ++x, expected += 4) {
                    const double alpha = movie.alpha(frame, x, y);
                    alphaError = std::max(alphaError, int(std::lround(std::abs(alpha - expected[3]))));
                    if (expected[3] == 0)
                        continue;
                    // What shows over black: the colour premultiplied by alpha.
                    const Rgb colour = rgbOf(movie, frame, x, y);
                    const double shown[3] = {colour.b, colour.g, colour.r};
                    for (int channel = 0; channel < 3; ++channel) {
                        const double value = std::clamp(shown[channel], 0.0, 255.0) * alpha / 255.0;
                        squaredErrors += (value - expected[channel]) * (value - expected[channel]);
                        samples += 1;
                    }
                }
            }
        }
        const double psnr = 10 * std::log10(255.0 * 255.0 * samples / squaredErrors);
        QVERIFY2(psnr >= 42, qPrintable(QString::number(psnr)));
        QVERIFY2(alphaError <= 2, qPrintable(QString::number(alphaError)));
    }

    void framesWithoutAlphaAreOpaque_data() { addCodecRows(); }

    void framesWithoutAlphaAreOpaque()
    {
        QFETCH(double, bound);
        QFETCH(int, codec);
        const QString source = write(QStringLiteral("some-alpha.webm"), rebuilt(QStringLiteral("alpha.webm"), {0, 100, 200, 300}, {true, false, false, false}));
        const QString destination = path(QStringLiteral("some-alpha-%1.mov").arg(codec));
        MovieConverter::convert(source, destination, {}, {}, bound);

        const MovieProbe movie = MovieProbe::read(destination, 2);
        QVERIFY2(isCodec(movie, codec), avcodec_get_name(movie.codec));
        QCOMPARE(movie.frames.size(), std::size_t(2));
        QVERIFY(std::abs(movie.alpha(0, 56, 32) - 64) < 2);
        QVERIFY(movie.alpha(1, 56, 32) > 254);
    }

    void framesWhoseTimeDoesNotIncreaseAreDropped()
    {
        const QString source = write(QStringLiteral("repeated.webm"), rebuilt(QStringLiteral("opaque.webm"), {0, 100, 100, 50, 300, 400}));
        const QString destination = path(QStringLiteral("repeated.mov"));
        MovieConverter::convert(source, destination, {});
        const QList<double> times = MovieProbe::read(destination).frameTimes;
        QVERIFY2(sameTimes(times, {0.0, 0.1, 0.3, 0.4}), qPrintable(timesText(times)));
    }

    void progressRisesToOne_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<double>("bound");
        QTest::addColumn<QList<double>>("expected");
        const double bound = MovieConverter::animationBitsPerPixel;
        QTest::newRow("6 frames") << "opaque.webm" << bound << QList<double>{1.0 / 6, 1.0};
        QTest::newRow("4 frames with alpha") << "alpha.webm" << bound << QList<double>{1.0 / 4, 1.0};
        // The second pass does not report the first's fractions again.
        QTest::newRow("4 frames, again in ProRes") << "alpha.webm" << 0.0 << QList<double>{1.0 / 4, 1.0};
    }

    void progressRisesToOne()
    {
        QFETCH(QString, source);
        QFETCH(double, bound);
        QFETCH(QList<double>, expected);
        QList<double> reported;
        const QString destination
            = path(QStringLiteral("progress-%1.mov").arg(QTest::currentDataTag()).replace(' ', '-'));
        QCOMPARE(MovieConverter::convert(
                     fixturePath(source), destination, [&](double f) { reported.append(f); }, {}, bound),
                 QSize(64, 64));
        QCOMPARE(reported, expected);
    }

    void tenthFramesReportProgress()
    {
        // 25 frames: after frames 1, 11 and 21, then the end.
        QList<int> times;
        for (int i = 0; i < 25; ++i)
            times.append(i * 40);
        QByteArray bytes = fixture(QStringLiteral("opaque.webm"));
        const WebMParser::Movie movie = WebMParser::parse(bytesOf(bytes), QStringLiteral("opaque.webm"));
        QList<QByteArray> blocks;
        for (int i = 0; i < 25; ++i) {
            const WebMParser::Frame &frame = movie.frames.at(std::size_t(i % 6));
            blocks.append(ebml::simpleBlock(1, std::int16_t(times[i]), frame.isKey ? 0x80 : 0,
                                            bytes.mid(frame.colour.start, frame.colour.size())));
        }
        const QString source = write(QStringLiteral("25.webm"),
                                     ebml::file({ebml::info(1'000'000), ebml::tracks({ebml::trackEntry(1, 1, "V_VP9", 64, 64)}),
                                                 ebml::cluster(0, blocks)}));
        QList<double> reported;
        MovieConverter::convert(source, path(QStringLiteral("25.mov")), [&](double fraction) { reported.append(fraction); });
        QCOMPARE(reported, (QList<double>{1.0 / 25, 11.0 / 25, 21.0 / 25, 1.0}));
    }

    void failureLeavesNoFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        QTest::newRow("not a webm") << QByteArray("this is not a video at all") << "“bad.webm” isn't a WebM video Quorvel can read.";
        QTest::newRow("vp8")
            << fixture(QStringLiteral("vp8.webm"))
            << "“bad.webm” uses the older VP8 video format, which Quorvel can't decode. Export it again as "
               "VP9 WebM, or as a MOV (ProRes 4444 or HEVC with transparency), and import that instead.";
        QTest::newRow("audio only") << fixture(QStringLiteral("audio.webm")) << "“bad.webm” isn't a WebM video Quorvel can read.";
        QTest::newRow("other codec")
            << ebml::file({ebml::info(1'000'000), ebml::tracks({ebml::trackEntry(1, 1, "V_AV1")}),
                           ebml::cluster(0, {ebml::simpleBlock(1, 0, 0x80, "frame")})})
            << "“bad.webm” uses a video format Quorvel can't convert (V_AV1). Export it as VP9 WebM or as a MOV and try again.";
        QTest::newRow("no frames") << ebml::file({ebml::info(1'000'000), ebml::vp9Tracks()})
                                   << "“bad.webm” doesn't contain any video frames.";
        QTest::newRow("no frame decodes")
            << ebml::file({ebml::info(1'000'000), ebml::vp9Tracks(),
                           ebml::cluster(0, {ebml::simpleBlock(1, 0, 0x80, QByteArray(40, '\x5a')),
                                             ebml::simpleBlock(1, 40, 0, QByteArray(40, '\x17'))})})
            << "Quorvel couldn't decode the video in “bad.webm”. Try exporting it again as VP9 WebM or as a MOV.";
    }

    void failureLeavesNoFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);

        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("bad.webm"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        const QString destination = dir.filePath(QStringLiteral("out.mov"));
        try {
            MovieConverter::convert(source, destination, {});
            QFAIL("the conversion succeeded");
        } catch (const ImportError &error) {
            QCOMPARE(error.message(), message);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("bad.webm")});
    }

    void existingDestinationIsReplacedOnlyByACompleteMovie()
    {
        QTemporaryDir dir;
        const QString destination = dir.filePath(QStringLiteral("out.mov"));
        QFile old(destination);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older movie");
        old.close();
        // A stale partial file of an earlier run does not get in the way.
        QFile stale(MovieConverter::partialPath(destination));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        QVERIFY_THROWS_EXCEPTION(ImportError, MovieConverter::convert(fixturePath(QStringLiteral("vp8.webm")), destination, {}));
        QCOMPARE(QFileInfo(destination).size(), qint64(14));

        MovieConverter::convert(fixturePath(QStringLiteral("opaque.webm")), destination, {});
        QCOMPARE(MovieProbe::read(destination).frameTimes.size(), 6);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.mov")});
    }

    // Stopped between frames: nothing is left, neither the movie nor its
    // partial file, and an existing destination stays as it was.
    void cancelledConversionLeavesNothing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<double>("bound");
        QTest::addColumn<int>("framesBeforeCancel");
        QTest::addColumn<int>("frames");
        const double bound = MovieConverter::animationBitsPerPixel;
        QTest::newRow("before the first frame") << "opaque.webm" << bound << 0 << 6;
        QTest::newRow("after three frames") << "opaque.webm" << bound << 3 << 6;
        QTest::newRow("at the last frame") << "opaque.webm" << bound << 5 << 6;
        QTest::newRow("with alpha, after two frames") << "alpha.webm" << bound << 2 << 4;
        // The first pass gives up after its first frame; the second is
        // stopped after its first.
        QTest::newRow("with alpha, in the ProRes pass") << "alpha.webm" << 0.0 << 2 << 4;
    }

    void cancelledConversionLeavesNothing()
    {
        QFETCH(QString, source);
        QFETCH(double, bound);
        QFETCH(int, framesBeforeCancel);
        QFETCH(int, frames);
        QTemporaryDir dir;
        const QString destination = dir.filePath(QStringLiteral("out.mov"));
        int asked = 0;
        QVERIFY_THROWS_EXCEPTION(
            ImportCancelled,
            MovieConverter::convert(
                fixturePath(source), destination, {}, [&] { return asked++ == framesBeforeCancel; }, bound));
        QCOMPARE(asked, framesBeforeCancel + 1);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::Dirs).isEmpty());

        // A check that never answers true changes nothing.
        QCOMPARE(MovieConverter::convert(
                     fixturePath(source), destination, {}, [] { return false; }, bound),
                 QSize(64, 64));
        QCOMPARE(MovieProbe::read(destination).frameTimes.size(), frames);
    }

    void unreadableSourceAndUnwritableDestinationFail()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(ImportError, MovieConverter::convert(dir.filePath(QStringLiteral("missing.webm")),
                                                                       dir.filePath(QStringLiteral("a.mov")), {}));
        try {
            MovieConverter::convert(fixturePath(QStringLiteral("opaque.webm")),
                                    dir.filePath(QStringLiteral("no/such/folder/a.mov")), {});
            QFAIL("the conversion succeeded");
        } catch (const ImportError &error) {
            QVERIFY(!error.message().isEmpty());
        }
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::Dirs).isEmpty());
    }

    void hevcBitRate_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<qint64>("bitRate");
        QTest::newRow("raised to the floor") << qint64(640) << qint64(360) << qint64(4'000'000);
        QTest::newRow("ten per pixel") << qint64(1920) << qint64(1080) << qint64(20'736'000);
        QTest::newRow("capped") << qint64(3840) << qint64(2160) << qint64(60'000'000);
        QTest::newRow("one pixel") << qint64(1) << qint64(1) << qint64(4'000'000);
        QTest::newRow("product past 64 bits") << (qint64(1) << 40) << (qint64(1) << 40) << qint64(60'000'000);
    }

    void hevcBitRate()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(qint64, bitRate);
        QCOMPARE(MovieWriter::hevcBitRate(width, height), bitRate);
    }
};

QTEST_GUILESS_MAIN(tst_MovieConversion)
#include "tst_movieconversion.moc"
