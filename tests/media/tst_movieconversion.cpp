/*
 * Converts fixtures and hand-built WebM files with MovieConverter and checks the output from
 * several sides: MovieProbe decodes it with FFmpeg, WebMParser compares its coded frames, and
 * VideoStream and VideoFrameSource show what the player makes of it. Sources without alpha are
 * expected to come out as HEVC in a .mov, sources with alpha as a .webm that carries their coded
 * frames over. rebuilt() makes variants of a fixture with chosen times and alpha frames, because
 * the decoders need real VP9 data. Tests about leftover files use a folder of their own; the
 * others share one, so their file names have to differ.
 */
#include "Quorvel/media/MovieConverter.h"
#include "Quorvel/media/MovieWriter.h"
#include "Quorvel/media/WebMFrameReader.h"
#include "Quorvel/media/WebMParser.h"
#include "Quorvel/model/ImportCancelled.h"
#include "Quorvel/model/ImportError.h"
#include "Quorvel/pipeline/VideoFrameSource.h"
#include "Quorvel/pipeline/VideoStream.h"

#include "tests/media/EbmlWriter.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/media/MovieProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A VP9 file rebuilt from the frames of a fixture, each with its own time
// (milliseconds) and, where asked, its alpha frame; the track states a
// default frame duration (nanoseconds) when one is given.
QByteArray rebuilt(const QString &fixtureName, const QList<int> &times, const QList<bool> &keepAlpha = {},
                   std::uint64_t defaultDuration = 0)
{
    // The parsed ranges are offsets into these bytes, so both have to stay together until the
    // slices are copied out.
    const QByteArray bytes = fixture(fixtureName);
    const WebMParser::Movie movie = WebMParser::parse(bytesOf(bytes), fixtureName);
    const auto slice = [&](const WebMParser::Range &range) { return bytes.mid(range.start, range.size()); };
    QList<QByteArray> blocks;
    for (int i = 0; i < times.size(); ++i) {
        // at() throws when more times are asked for than the fixture has frames.
        const WebMParser::Frame &frame = movie.frames.at(std::size_t(i));
        // A block's time is a signed 16-bit offset from its cluster, and the one cluster starts at
        // 0, so times up to 32767 ms fit.
        const auto relative = std::int16_t(times[i]);
        // value() gives false past the end of the list, so the default empty list drops the alpha
        // frames.
        if (frame.alpha && keepAlpha.value(i)) {
            QByteArray group = ebml::element(ebml::Block, ebml::blockBody(1, relative, 0, slice(frame.colour)));
            group += ebml::element(ebml::BlockAdditions, ebml::blockMore(slice(*frame.alpha)));
            // A block in a group has no key flag of its own: a group without a ReferenceBlock
            // counts as a key frame, so the others need one. Its presence is what matters, not the
            // value.
            if (!frame.isKey)
                group += ebml::uintElement(ebml::ReferenceBlock, 1);
            blocks.append(ebml::element(ebml::BlockGroup, group));
        } else {
            // Without alpha a simple block is enough; there 0x80 in the flags marks a key frame.
            blocks.append(ebml::simpleBlock(1, relative, frame.isKey ? 0x80 : 0, slice(frame.colour)));
        }
    }
    // Built by hand because ebml::trackEntry() has no place for a default frame duration.
    QByteArray entry = ebml::uintElement(ebml::TrackNumber, 1) + ebml::uintElement(ebml::TrackType, 1)
        + ebml::element(ebml::CodecID, "V_VP9")
        + ebml::element(ebml::Video,
                        ebml::uintElement(ebml::PixelWidth, std::uint64_t(movie.width))
                            + ebml::uintElement(ebml::PixelHeight, std::uint64_t(movie.height)));
    if (defaultDuration)
        entry += ebml::uintElement(ebml::DefaultDuration, defaultDuration);
    // A scale of 1,000,000 ns makes one tick a millisecond, the unit of the given times.
    return ebml::file(
        {ebml::info(1'000'000), ebml::tracks({ebml::element(ebml::TrackEntry, entry)}), ebml::cluster(0, blocks)});
}

// Movie times are kept exact to the source's millisecond clock.
bool sameTimes(const QList<double> &actual, const QList<double> &expected)
{
    // The lengths are compared first, so the loop can index both lists.
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (std::abs(actual[i] - expected[i]) > 1e-3)
            return false;
    }
    return true;
}

// A premultiplied pixel within `tolerance` of blue, green, red, alpha.
bool near(QRgb pixel, std::array<int, 4> bgra, int tolerance)
{
    // Blue comes first, so an expected #3166CC at full opacity is listed as 204, 102, 49, 255.
    const int actual[4] = {qBlue(pixel), qGreen(pixel), qRed(pixel), qAlpha(pixel)};
    for (int i = 0; i < 4; ++i) {
        if (std::abs(actual[i] - bgra[std::size_t(i)]) > tolerance)
            return false;
    }
    return true;
}

// The frames a player's stream of `path` shows, in order.
QList<VideoStream::Frame> playedFrames(const QString &path)
{
    QList<VideoStream::Frame> frames;
    // A file that cannot be opened gives an empty list, which the callers' checks on frame count
    // or times turn into a failure.
    const std::unique_ptr<VideoStream> stream = VideoStream::open(path);
    if (!stream)
        return frames;
    // QImage does not clear a new image, so pixels the stream leaves unwritten hold arbitrary
    // values.
    const VideoStream::Buffers buffers = [](QSize size) { return QImage(size, QImage::Format_ARGB32_Premultiplied); };
    while (std::optional<VideoStream::Frame> frame = stream->next(buffers)) {
        // Only the part that shows is written; the rest is made clear here.
        if (frame->shown) {
            QImage whole(frame->image.size(), QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::transparent);
            // QRect's bottom() is the last row inside, hence the <=. Pixels take 4 bytes, which
            // turns columns into byte offsets.
            for (int y = frame->shown->top(); y <= frame->shown->bottom(); ++y)
                std::copy_n(frame->image.constScanLine(y) + frame->shown->left() * 4, frame->shown->width() * 4,
                            whole.scanLine(y) + frame->shown->left() * 4);
            frame->image = whole;
        }
        frames.append(*frame);
    }
    return frames;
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
    // Shared by the tests of one run and deleted with the object, so two rows writing the same
    // name would overwrite each other.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Converts into the temporary folder as `base` with the extension the
    // converter chooses; the movie's path.
    QString convert(const QString &source, const QString &base, const MovieConverter::Progress &progress = {},
                    const MovieConverter::CancelCheck &cancelled = {}, QSize *size = nullptr) const
    {
        // Filled in by the callback below: the converter chooses the extension from the source, so
        // the path is not known before the call.
        QString destination;
        const QSize converted = MovieConverter::convert(
            source,
            [&](const QString &extension) {
                destination = path(base + u'.' + extension);
                return destination;
            },
            progress, cancelled);
        if (size)
            *size = converted;
        return destination;
    }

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
        // Chroma is halved in 4:2:0 video, so odd sides are the case where a size might get
        // rounded to even; 63 × 35 has to survive.
        QTest::newRow("odd sides") << "odd.webm" << QSize(63, 35) << 3 << 0.1;
        // The source's first frame is at 2 s, but the expected times below still start at 0.
        QTest::newRow("first frame at 2 s") << "start2s.webm" << QSize(64, 64) << 3 << 0.1;
    }

    void opaqueSourceBecomesHevc()
    {
        QFETCH(QString, source);
        QFETCH(QSize, size);
        QFETCH(int, frames);
        QFETCH(double, frameDuration);

        QSize converted;
        const QString destination = convert(
            fixturePath(source), QStringLiteral("opaque-%1").arg(QTest::currentDataTag()), {}, {}, &converted);
        QCOMPARE(converted, size);
        QVERIFY(destination.endsWith(QLatin1String(".mov")));
        // A finished conversion leaves only the movie, not the partial file it was written to.
        QVERIFY(!QFile::exists(MovieConverter::partialPath(destination)));

        const MovieProbe movie = MovieProbe::read(destination);
        QVERIFY(movie.opened);
        QCOMPARE(movie.videoStreams, 1);
        QCOMPARE(movie.codec, AV_CODEC_ID_HEVC);
        // HEVC in a .mov may also be tagged hev1, which some players refuse, so the codec id alone
        // is not enough.
        QCOMPARE(movie.codecTag, unsigned(MKTAG('h', 'v', 'c', '1')));
        QCOMPARE(QSize(movie.width, movie.height), size);
        QCOMPARE(movie.frameTimes.size(), frames);
        // Times start at zero and keep the source's spacing; the last frame
        // keeps a full frame's duration.
        for (int i = 0; i < frames; ++i)
            QVERIFY2(std::abs(movie.frameTimes[i] - i * frameDuration) < 1e-3,
                     qPrintable(QString::number(movie.frameTimes[i])));
        // Six frames 0.1 s apart must last 0.6 s; counting only up to the last frame's start would
        // give 0.5 s.
        QVERIFY2(std::abs(movie.duration - frames * frameDuration) < 1e-3, qPrintable(QString::number(movie.duration)));
    }

    // The WebM written for a source with alpha holds the source's coded
    // frames unchanged, colour and alpha, with their key flags, times from
    // zero and the last frame's duration; it is about the source's size,
    // and FFmpeg's libvpx reads it with its alpha as any WebM with alpha.
    void alphaSourceKeepsItsStream_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QSize>("size");
        QTest::newRow("flat") << "alpha.webm" << QSize(64, 64);
        QTest::newRow("busy overlay") << "overlay.webm" << QSize(640, 180);
        QTest::newRow("first frame at 2 s") << "start2s-alpha.webm" << QSize(64, 64);
    }

    void alphaSourceKeepsItsStream()
    {
        QFETCH(QString, source);
        QFETCH(QSize, size);
        // A clip that starts late: the alpha fixture's frames at 2 s on.
        const QString input = source == QLatin1String("start2s-alpha.webm")
            ? write(source, rebuilt(QStringLiteral("alpha.webm"), {2000, 2100, 2200, 2300}, {true, true, true, true}))
            : fixturePath(source);
        QSize converted;
        const QString destination
            = convert(input, QStringLiteral("kept-%1").arg(QTest::currentDataTag()), {}, {}, &converted);
        QCOMPARE(converted, size);
        QVERIFY(destination.endsWith(QLatin1String(".webm")));
        QVERIFY(!QFile::exists(MovieConverter::partialPath(destination)));

        QFile sourceFile(input);
        QVERIFY(sourceFile.open(QIODevice::ReadOnly));
        const QByteArray from = sourceFile.readAll();
        QFile keptFile(destination);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        const QByteArray kept = keptFile.readAll();
        // Headers and cues take a few hundred bytes at most.
        QVERIFY2(kept.size() <= from.size() * 21 / 20 + 300,
                 qPrintable(QStringLiteral("%1 of %2").arg(kept.size()).arg(from.size())));

        const WebMParser::Movie original = WebMParser::parse(bytesOf(from), source);
        const WebMParser::Movie written = WebMParser::parse(bytesOf(kept), QStringLiteral("kept.webm"));
        QCOMPARE(written.codecID, QStringLiteral("V_VP9"));
        QCOMPARE(QSize(int(written.width), int(written.height)), size);
        QCOMPARE(written.frames.size(), original.frames.size());
        const auto slice = [](const QByteArray &bytes, const WebMParser::Range &range) {
            return bytes.mid(range.start, range.size());
        };
        for (std::size_t i = 0; i < original.frames.size(); ++i) {
            const WebMParser::Frame &a = original.frames[i], &b = written.frames[i];
            // The ranges of the two files differ, so the bytes behind them are compared, each cut
            // from its own file.
            QCOMPARE(slice(kept, b.colour), slice(from, a.colour));
            QVERIFY(a.alpha && b.alpha);
            QCOMPARE(slice(kept, *b.alpha), slice(from, *a.alpha));
            QCOMPARE(b.isKey, a.isKey);
            // Only the offset goes: frames at 2000, 2100, 2200 and 2300 ms become 0, 100, 200 and
            // 300 ms.
            QCOMPARE(b.time, a.time - original.frames.front().time);
        }
        const WebMFrameReader reader(input);
        // No later frame ends the last one, so its length travels as the track's default duration;
        // the reader gives the length the source's last frame should have.
        QCOMPARE(written.defaultDuration, reader.frameDuration(reader.frameCount() - 1));

        const MovieProbe movie = MovieProbe::read(destination);
        QVERIFY(movie.opened);
        QCOMPARE(movie.codec, AV_CODEC_ID_VP9);
        QCOMPARE(movie.frameTimes.size(), qsizetype(original.frames.size()));
        // The overlay runs at 30 frames a second, and WebM's millisecond clock cannot hold 33.3 ms
        // steps exactly, hence the wider tolerance.
        QVERIFY2(std::abs(movie.duration
                          - original.frames.size() * (source == QLatin1String("overlay.webm") ? 1.0 / 30 : 0.1))
                     < 2e-3,
                 qPrintable(QString::number(movie.duration)));
        // The A in the format means the decoder found the alpha frames; without them it would give
        // plain YUV420P.
        QCOMPARE(movie.pixelFormat(), AV_PIX_FMT_YUVA420P);
    }

    // The player shows every frame of a kept stream with its alpha,
    // premultiplied: the left half opaque, the right half alpha 64.
    void playerShowsTheKeptTransparency()
    {
        const QString destination = convert(fixturePath(QStringLiteral("alpha.webm")), QStringLiteral("played"));
        const QList<VideoStream::Frame> frames = playedFrames(destination);
        QCOMPARE(frames.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const QImage &image = frames[i].image;
            QVERIFY2(std::abs(frames[i].time - 0.1 * i) < 1e-9, qPrintable(QString::number(frames[i].time)));
            QVERIFY2(std::abs(frames[i].end - 0.1 * (i + 1)) < 1e-9, qPrintable(QString::number(frames[i].end)));
            QCOMPARE(image.size(), QSize(64, 64));
            QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
            // #3166CC decoded back from limited-range BT.601; then alpha 64
            // and that colour premultiplied by it once.
            QVERIFY2(near(image.pixel(8, 32), {201, 100, 49, 255}, 4),
                     qPrintable(QString::number(image.pixel(8, 32), 16)));
            // 64/255 of 201, 100 and 49 is about 50, 25 and 12. Multiplying twice would leave blue
            // near 13, well outside the tolerance.
            QVERIFY2(near(image.pixel(56, 32), {50, 25, 12, 64}, 3),
                     qPrintable(QString::number(image.pixel(56, 32), 16)));
        }

        // The video layer's player, in time.
        constexpr double start = 100.0;
        // The second argument is the moment frame 0 is due, so frame 2 shows from 100.2 to 100.3.
        VideoFrameSource player(destination, start);
        for (int i = 0; i < 4; ++i) {
            // The middle of each frame's span, so rounding at a boundary cannot pick a neighbour.
            const double at = start + 0.1 * i + 0.05;
            // Frames may not be ready when first asked for, so the same moment is asked again for
            // up to 10 s.
            QTRY_VERIFY_WITH_TIMEOUT(player.frame(at).has_value() && qAlpha(player.frame(at)->pixel(56, 32)) == 64,
                                     10000);
            QVERIFY(near(player.frame(at)->pixel(8, 32), {201, 100, 49, 255}, 4));
        }
    }

    // Browser and call recordings switch resolution mid-stream: the kept
    // stream plays every frame at the declared size, frames of another size
    // cropped or placed at the top-left with the alpha of the part shown.
    void resolutionSwitchKeepsEveryFrame()
    {
        QSize size;
        const QString destination
            = convert(fixturePath(QStringLiteral("resized.webm")), QStringLiteral("resized"), {}, {}, &size);
        // The size in the file's track, which the second half of the frames exceeds.
        QCOMPARE(size, QSize(64, 36));
        const QList<VideoStream::Frame> frames = playedFrames(destination);
        QCOMPARE(frames.size(), 6);
        for (int i = 0; i < 6; ++i) {
            const QImage &image = frames[i].image;
            QCOMPARE(image.size(), QSize(64, 36));
            QVERIFY(std::abs(frames[i].time - 0.1 * i) < 1e-9);
            if (i < 3) {
                QVERIFY(near(image.pixel(8, 18), {201, 100, 49, 255}, 4));
                QVERIFY(near(image.pixel(48, 18), {50, 25, 12, 64}, 3));
            } else {
                // #CC6633 from the 128 × 72 frames: opaque left of x = 32,
                // cropped rather than squeezed.
                QVERIFY2(near(image.pixel(8, 18), {51, 102, 204, 255}, 6), qPrintable(QString::number(i)));
                // The decisive point for cropping: the 128 × 72 frame squeezed to half would move
                // its edge from x = 32 to 16, and x = 24 would be translucent.
                QVERIFY(near(image.pixel(24, 30), {51, 102, 204, 255}, 6));
                QVERIFY(near(image.pixel(48, 18), {13, 25, 51, 64}, 3));
            }
        }
    }

    // The player shows the frames a conversion would keep, at their times:
    // frames whose time does not increase are dropped, a frame that does not
    // decode too, and its decoders still meet every frame, so the frames
    // after a dropped one decode.
    void keptStreamShowsTheFramesAConversionKeeps_data()
    {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<double>>("shown");
        QTest::newRow("in order") << QList<int>{0, 100, 200, 300} << QList<double>{0, 0.1, 0.2, 0.3};
        // The third frame repeats 100 ms and the fourth steps back to 50 ms; neither is later than
        // the last one shown, so two frames remain.
        QTest::newRow("a repeated and an earlier time") << QList<int>{0, 100, 100, 50} << QList<double>{0, 0.1};
        QTest::newRow("first frame at 2 s") << QList<int>{2000, 2100, 2200, 2300} << QList<double>{0, 0.1, 0.2, 0.3};
    }

    void keptStreamShowsTheFramesAConversionKeeps()
    {
        QFETCH(QList<int>, times);
        QFETCH(QList<double>, shown);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        const QString input = write(tag + QStringLiteral("-in.webm"),
                                    rebuilt(QStringLiteral("alpha.webm"), times, QList<bool>(times.size(), true)));
        const QString destination = convert(input, tag);
        QList<double> played;
        for (const VideoStream::Frame &frame : playedFrames(destination)) {
            played.append(frame.time);
            // The right half keeps alpha 64 in each frame played, so no frame may lose its alpha
            // when a neighbour is dropped.
            QCOMPARE(qAlpha(frame.image.pixel(56, 32)), 64);
        }
        QVERIFY2(sameTimes(played, shown), qPrintable(timesText(played)));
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

        // With neither a following frame nor a track duration, a frame lasts 1/30 s.
        QTest::newRow("lone frame") << "opaque.webm" << QList<int>{0} << qint64(0) << 1 << 1.0 / 30;
        QTest::newRow("lone frame, track's duration")
            << "opaque.webm" << QList<int>{0} << qint64(40'000'000) << 1 << 0.04;
        QTest::newRow("lone frame with alpha") << "alpha.webm" << QList<int>{0} << qint64(0) << 1 << 1.0 / 30;
        // The second frame is dropped because its time does not increase, which leaves the
        // lone-frame case.
        QTest::newRow("two frames at one time") << "opaque.webm" << QList<int>{0, 0} << qint64(0) << 1 << 1.0 / 30;
        // The last frame starts at 0.2 s and takes the track's 50 ms, not the 100 ms before it:
        // 0.25 s in all.
        QTest::newRow("last frame, track's duration")
            << "opaque.webm" << QList<int>{0, 100, 200} << qint64(50'000'000) << 3 << 0.25;
        // Without a track duration the last gap is repeated: 0.2 s plus 0.1 s.
        QTest::newRow("last frame as long as the one before")
            << "opaque.webm" << QList<int>{0, 100, 200} << qint64(0) << 3 << 0.3;
        QTest::newRow("last frame with alpha as long as the one before")
            << "alpha.webm" << QList<int>{0, 100, 200} << qint64(0) << 3 << 0.3;
    }

    void lastFrameKeepsADuration()
    {
        QFETCH(QString, source);
        QFETCH(QList<int>, times);
        QFETCH(qint64, defaultDuration);
        QFETCH(int, frames);
        QFETCH(double, duration);

        // The row names become file names, so spaces and punctuation are taken out.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',').remove('\'');
        const QString input
            = write(tag + QStringLiteral(".webm"),
                    rebuilt(source, times, QList<bool>(times.size(), true), std::uint64_t(defaultDuration)));
        QSize size;
        const QString destination = convert(input, tag + QStringLiteral("-out"), {}, {}, &size);
        QCOMPARE(size, QSize(64, 64));

        const MovieProbe movie = MovieProbe::read(destination);
        QVERIFY(movie.opened);
        // Counted for re-encoded movies, where a dropped frame is absent from the file; the row
        // with two frames at one time expects 1.
        if (destination.endsWith(QLatin1String(".mov")))
            QCOMPARE(movie.frameTimes.size(), frames);
        QVERIFY2(std::abs(movie.duration - duration) < 1e-3, qPrintable(QString::number(movie.duration)));

        constexpr double start = 50.0;
        VideoFrameSource player(destination, start);
        // 0.01 s lies inside the first frame in each row, since the shortest one lasts 1/30 s.
        QTRY_VERIFY_WITH_TIMEOUT(player.frame(start + 0.01).has_value(), 10000);
        const QImage shown = *player.frame(start + 0.01);
        QCOMPARE(shown.size(), QSize(64, 64));
        // x = 8 is in the opaque half of the alpha fixture, so both kinds of source expect 255.
        QCOMPARE(qAlpha(shown.pixel(8, 32)), 255);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(player.duration() - duration) < 1e-3, 10000);
    }

    // Frames without an alpha frame in a file with alpha show opaque.
    void framesWithoutAlphaAreOpaque()
    {
        // One frame with alpha is enough to make the file count as having alpha, and the output is
        // a .webm.
        const QString source
            = write(QStringLiteral("some-alpha.webm"),
                    rebuilt(QStringLiteral("alpha.webm"), {0, 100, 200, 300}, {true, false, false, false}));
        const QString destination = convert(source, QStringLiteral("some-alpha"));
        QVERIFY(destination.endsWith(QLatin1String(".webm")));
        const QList<VideoStream::Frame> frames = playedFrames(destination);
        QCOMPARE(frames.size(), 4);
        QCOMPARE(qAlpha(frames[0].image.pixel(56, 32)), 64);
        // These must fall back to 255 and not keep the 64 decoded for frame 0.
        for (int i = 1; i < 4; ++i)
            QCOMPARE(qAlpha(frames[i].image.pixel(56, 32)), 255);
    }

    void framesWhoseTimeDoesNotIncreaseAreDropped()
    {
        // After 100 ms, a second 100 and then 50 are dropped, while 300 and 400 stay. The frames
        // after the gap can depend on the dropped ones, which therefore still have to be decoded.
        const QString source = write(QStringLiteral("repeated.webm"),
                                     rebuilt(QStringLiteral("opaque.webm"), {0, 100, 100, 50, 300, 400}));
        const QString destination = convert(source, QStringLiteral("repeated"));
        const QList<double> times = MovieProbe::read(destination).frameTimes;
        QVERIFY2(sameTimes(times, {0.0, 0.1, 0.3, 0.4}), qPrintable(timesText(times)));
    }

    void progressRisesToOne_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QList<double>>("expected");
        // Progress comes after frames 1, 11, 21 and so on, and at the end, so short clips report
        // twice.
        QTest::newRow("6 frames") << "opaque.webm" << QList<double>{1.0 / 6, 1.0};
        QTest::newRow("4 frames with alpha") << "alpha.webm" << QList<double>{1.0 / 4, 1.0};
    }

    void progressRisesToOne()
    {
        QFETCH(QString, source);
        QFETCH(QList<double>, expected);
        QList<double> reported;
        QSize size;
        convert(
            fixturePath(source), QStringLiteral("progress-%1").arg(QTest::currentDataTag()).replace(' ', '-'),
            [&](double f) { reported.append(f); }, {}, &size);
        QCOMPARE(size, QSize(64, 64));
        // Comparing whole lists also rules out a second 1.0 at the end.
        QCOMPARE(reported, expected);
    }

    void tenthFramesReportProgress()
    {
        // 25 frames: after frames 1, 11 and 21, then the end.
        QList<int> times;
        // 40 ms steps end at 960 ms, well inside a block's 16-bit time.
        for (int i = 0; i < 25; ++i)
            times.append(i * 40);
        QByteArray bytes = fixture(QStringLiteral("opaque.webm"));
        const WebMParser::Movie movie = WebMParser::parse(bytesOf(bytes), QStringLiteral("opaque.webm"));
        QList<QByteArray> blocks;
        for (int i = 0; i < 25; ++i) {
            // The fixture's six frames are used in turn. Each round starts again at its first
            // frame, which depends on no earlier one, so the long clip decodes.
            const WebMParser::Frame &frame = movie.frames.at(std::size_t(i % 6));
            blocks.append(ebml::simpleBlock(1, std::int16_t(times[i]), frame.isKey ? 0x80 : 0,
                                            bytes.mid(frame.colour.start, frame.colour.size())));
        }
        const QString source
            = write(QStringLiteral("25.webm"),
                    ebml::file({ebml::info(1'000'000), ebml::tracks({ebml::trackEntry(1, 1, "V_VP9", 64, 64)}),
                                ebml::cluster(0, blocks)}));
        QList<double> reported;
        convert(source, QStringLiteral("25"), [&](double fraction) { reported.append(fraction); });
        QCOMPARE(reported, (QList<double>{1.0 / 25, 11.0 / 25, 21.0 / 25, 1.0}));
    }

    // The messages name bad.webm, the file name under which the test writes the bytes, so the two
    // belong together.
    void failureLeavesNoFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        QTest::newRow("not a webm") << QByteArray("this is not a video at all")
                                    << "“bad.webm” isn't a WebM video Quorvel can read.";
        QTest::newRow("vp8")
            << fixture(QStringLiteral("vp8.webm"))
            << "“bad.webm” uses the older VP8 video format, which Quorvel can't decode. Export it again as "
               "VP9 WebM, or as a MOV (ProRes 4444 or HEVC with transparency), and import that instead.";
        QTest::newRow("audio only") << fixture(QStringLiteral("audio.webm"))
                                    << "“bad.webm” isn't a WebM video Quorvel can read.";
        // The codec is turned down by its id, so the block's content never has to be valid.
        QTest::newRow("other codec") << ebml::file({ebml::info(1'000'000),
                                                    ebml::tracks({ebml::trackEntry(1, 1, "V_AV1")}),
                                                    ebml::cluster(0, {ebml::simpleBlock(1, 0, 0x80, "frame")})})
                                     << "“bad.webm” uses a video format Quorvel can't convert (V_AV1). Export it as "
                                        "VP9 WebM or as a MOV and try again.";
        QTest::newRow("no frames") << ebml::file({ebml::info(1'000'000), ebml::vp9Tracks()})
                                   << "“bad.webm” doesn't contain any video frames.";
        // The structure is valid and the codec is right, so parsing succeeds and the failure comes
        // only from the decoder.
        QTest::newRow("no frame decodes")
            << ebml::file({ebml::info(1'000'000), ebml::vp9Tracks(),
                           ebml::cluster(0,
                                         {ebml::simpleBlock(1, 0, 0x80, QByteArray(40, '\x5a')),
                                          ebml::simpleBlock(1, 40, 0, QByteArray(40, '\x17'))})})
            << "Quorvel couldn't decode the video in “bad.webm”. Try exporting it again as VP9 WebM or as a MOV.";
        // A real alpha frame beside an undecodable colour frame sends the file down the route that
        // keeps the stream, which has to notice that nothing decodes as well.
        const QByteArray alpha = fixture(QStringLiteral("alpha.webm"));
        const WebMParser::Movie movie = WebMParser::parse(bytesOf(alpha), QStringLiteral("alpha.webm"));
        const WebMParser::Frame &first = movie.frames.front();
        QTest::newRow("no frame with alpha decodes")
            << ebml::file(
                   {ebml::info(1'000'000), ebml::vp9Tracks(),
                    ebml::cluster(
                        0,
                        {ebml::element(ebml::BlockGroup,
                                       ebml::element(ebml::Block, ebml::blockBody(1, 0, 0, QByteArray(40, '\x5a')))
                                           + ebml::element(
                                               ebml::BlockAdditions,
                                               ebml::blockMore(alpha.mid(first.alpha->start, first.alpha->size()))))})})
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

        try {
            MovieConverter::convert(source, [&](const QString &extension) { return dir.filePath("out." + extension); },
                                    {});
            // QFAIL returns from the test, so the folder check below runs only after the expected
            // error.
            QFAIL("the conversion succeeded");
        } catch (const ImportError &error) {
            QCOMPARE(error.message(), message);
        }
        // Hidden files are listed too, so a partial file with a dot name would be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("bad.webm")});
    }

    void existingDestinationIsReplacedOnlyByACompleteMovie_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("frames");
        QTest::newRow("movie") << "opaque.webm"
                               << "out.mov" << 6;
        QTest::newRow("kept stream") << "alpha.webm"
                                     << "out.webm" << 4;
    }

    void existingDestinationIsReplacedOnlyByACompleteMovie()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(int, frames);
        QTemporaryDir dir;
        const QString destination = dir.filePath(name);
        // Ignores the extension it is offered, so the failing and the succeeding conversion aim at
        // the same path.
        const MovieConverter::Destination there = [&](const QString &) { return destination; };
        QFile old(destination);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older movie");
        old.close();
        // A stale partial file of an earlier run does not get in the way.
        QFile stale(MovieConverter::partialPath(destination));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        QVERIFY_THROWS_EXCEPTION(ImportError,
                                 MovieConverter::convert(fixturePath(QStringLiteral("vp8.webm")), there, {}));
        // The VP8 file is refused, and the 14 bytes of "an older movie" must still be there.
        QCOMPARE(QFileInfo(destination).size(), qint64(14));

        MovieConverter::convert(fixturePath(source), there, {});
        QCOMPARE(MovieProbe::read(destination).frameTimes.size(), frames);
        // The stale partial file must be gone as well, leaving the movie alone in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    // Stopped between frames: nothing is left, neither the movie nor its
    // partial file, and an existing destination stays as it was.
    void cancelledConversionLeavesNothing_data()
    {
        // framesBeforeCancel is how often the check answers false before it answers true; 5 of 6
        // stops at the last frame, when almost all is written.
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("framesBeforeCancel");
        QTest::addColumn<int>("frames");
        QTest::newRow("before the first frame") << "opaque.webm" << 0 << 6;
        QTest::newRow("after three frames") << "opaque.webm" << 3 << 6;
        QTest::newRow("at the last frame") << "opaque.webm" << 5 << 6;
        QTest::newRow("with alpha, after two frames") << "alpha.webm" << 2 << 4;
        QTest::newRow("with alpha, at the last frame") << "alpha.webm" << 3 << 4;
    }

    void cancelledConversionLeavesNothing()
    {
        QFETCH(QString, source);
        QFETCH(int, framesBeforeCancel);
        QFETCH(int, frames);
        QTemporaryDir dir;
        const MovieConverter::Destination there
            = [&](const QString &extension) { return dir.filePath("out." + extension); };
        int asked = 0;
        // The check is asked once before each frame: with 3, the calls numbered 0 to 2 answer
        // false and the fourth true. The count of 4 below shows that it is not asked again after
        // that.
        QVERIFY_THROWS_EXCEPTION(ImportCancelled, MovieConverter::convert(fixturePath(source), there, {}, [&] {
                                     return asked++ == framesBeforeCancel;
                                 }));
        QCOMPARE(asked, framesBeforeCancel + 1);
        // Folders are listed too, and NoDotAndDotDot keeps the entries . and .. from making the
        // list look full.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::Dirs).isEmpty());

        // A check that never answers true changes nothing.
        QCOMPARE(MovieConverter::convert(fixturePath(source), there, {}, [] { return false; }), QSize(64, 64));
        const QStringList written = QDir(dir.path()).entryList(QDir::Files);
        // Both runs use the same folder, so exactly one file means the cancelled one left nothing
        // behind.
        QCOMPARE(written.size(), 1);
        QCOMPARE(MovieProbe::read(dir.filePath(written.first())).frameTimes.size(), frames);
    }

    void unreadableSourceAndUnwritableDestinationFail()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(
            ImportError,
            MovieConverter::convert(dir.filePath(QStringLiteral("missing.webm")),
                                    [&](const QString &extension) { return dir.filePath("a." + extension); }, {}));
        // One source for each writer: opaque.webm is encoded anew, alpha.webm keeps its stream.
        // Both have to report the missing folder as an ImportError and must not create it.
        for (const QString source : {"opaque.webm", "alpha.webm"}) {
            try {
                MovieConverter::convert(
                    fixturePath(source),
                    [&](const QString &extension) { return dir.filePath("no/such/folder/a." + extension); }, {});
                QFAIL("the conversion succeeded");
            } catch (const ImportError &error) {
                QVERIFY(!error.message().isEmpty());
            }
        }
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::Dirs).isEmpty());
    }

    void hevcBitRate_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<qint64>("bitRate");
        // 640 × 360 × 10 is 2,304,000, below the least rate of 4,000,000.
        QTest::newRow("raised to the floor") << qint64(640) << qint64(360) << qint64(4'000'000);
        QTest::newRow("ten per pixel") << qint64(1920) << qint64(1080) << qint64(20'736'000);
        // 3840 × 2160 × 10 would be 82,944,000.
        QTest::newRow("capped") << qint64(3840) << qint64(2160) << qint64(60'000'000);
        QTest::newRow("one pixel") << qint64(1) << qint64(1) << qint64(4'000'000);
        // 2^40 × 2^40 is 2^80, which no 64-bit integer holds; the result still has to be the cap,
        // so the limit has to be found without forming that product in qint64.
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

// Only images and files are used, no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_MovieConversion)
#include "tst_movieconversion.moc"
