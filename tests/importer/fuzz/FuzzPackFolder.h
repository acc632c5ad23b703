#pragma once

// What the fuzz targets of the pack readers share: a pack folder with a few
// files a collection may name (pictures, a text file), the reader's input
// written into it, and the checks every scan must pass. Each target includes
// it from its one source, which then only reads the input.

#include "Quorvel/importer/FileIndex.h"
#include "Quorvel/importer/PackScan.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace quorvel::fuzz {

class PackFolder {
public:
    // Text items are measured with fonts, which need the application.
    static PackFolder &instance(int *argc = nullptr, char ***argv = nullptr)
    {
        static int noArguments = 0;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc ? *argc : noArguments, argv ? *argv : nullptr);
        static PackFolder folder;
        return folder;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    const FileIndex &index() const { return *m_index; }

    // The input as the file the reader opens.
    QString write(const QString &name, const std::uint8_t *data, std::size_t size) const
    {
        const QString file = path(name);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size));
        return file;
    }

    // Every number finite and every file named inside the pack folder.
    void check(const PackScan &scan) const
    {
        if (!finite(scan.canvas.width()) || !finite(scan.canvas.height()))
            std::abort();
        for (const PackScene &scene : scan.scenes) {
            for (const PackItem &item : scene.items) {
                if (!finite(item.center.x()) || !finite(item.center.y()) || !finite(item.size.width())
                    || !finite(item.size.height()) || !finite(item.rotation))
                    std::abort();
                if (item.crop
                    && (!finite(item.crop->x()) || !finite(item.crop->y()) || !finite(item.crop->width())
                        || !finite(item.crop->height())))
                    std::abort();
                if (const auto *image = std::get_if<PackItem::Image>(&item.kind))
                    checkInside(image->file);
                else if (const auto *video = std::get_if<PackItem::Video>(&item.kind))
                    checkInside(video->file);
                else if (const auto *text = std::get_if<PackItem::Text>(&item.kind))
                    if (!finite(text->content.style.fontSize) || !finite(text->content.padding))
                        std::abort();
            }
        }
    }

private:
    PackFolder()
    {
        if (!m_dir.isValid())
            std::abort();
        QImage logo(8, 6, QImage::Format_ARGB32);
        logo.fill(Qt::red);
        logo.save(path(QStringLiteral("logo.png")));
        QFile notes(path(QStringLiteral("notes.txt")));
        if (notes.open(QIODevice::WriteOnly))
            notes.write("Hello from the pack\n");
        QDir(m_dir.path()).mkpath(QStringLiteral("images"));
        logo.save(path(QStringLiteral("images/badge.png")));
        m_index = std::make_unique<FileIndex>(m_dir.path());
    }

    static bool finite(double value) { return std::isfinite(value); }
    void checkInside(const QString &file) const
    {
        if (!file.startsWith(m_dir.path() + u'/') || file.contains(QStringLiteral("/../")))
            std::abort();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<FileIndex> m_index;
};

} // namespace quorvel::fuzz

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    quorvel::fuzz::PackFolder::instance(argc, argv);
    return 0;
}
