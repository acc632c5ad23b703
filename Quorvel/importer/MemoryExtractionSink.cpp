/*
 * Stores what an extraction writes in tables keyed by joined path, refusing a file where a folder
 * stands and a folder where a file stands. createFile makes the parent folders and hands out a
 * MemoryFile, which gathers its bytes by itself. They reach the sink's tables and total only in
 * commit, so a file dropped before that leaves just its folders behind.
 */
#include "Quorvel/importer/MemoryExtractionSink.h"

namespace quorvel {

class MemoryExtractionSink::MemoryFile final : public ExtractionSink::File {
public:
    MemoryFile(MemoryExtractionSink &sink, QString path) : m_sink(sink), m_path(std::move(path)) { }

    void write(const char *data, std::size_t size) override
    {
        if (m_sink.m_keepBytes)
            m_bytes.append(data, qsizetype(size));
        // Counted apart from m_bytes, which stays empty when bytes are not kept.
        m_size += size;
    }

    bool commit() override
    {
        // Asked again after createFile, as the path may have been taken while this file was open.
        if (m_sink.m_files.contains(m_path) || m_sink.m_folders.contains(m_path))
            return false;
        m_sink.m_files.insert(m_path, m_bytes);
        m_sink.m_sizes.insert(m_path, m_size);
        m_sink.m_total += m_size;
        return true;
    }

private:
    MemoryExtractionSink &m_sink;
    QString m_path;
    QByteArray m_bytes;
    std::uint64_t m_size = 0;
};

bool MemoryExtractionSink::makeParents(const QStringList &components, qsizetype count)
{
    QString path;
    for (qsizetype i = 0; i < count; ++i) {
        path += (i ? QStringLiteral("/") : QString()) + components[i];
        if (m_files.contains(path))
            return false;
        m_folders.insert(path);
    }
    return true;
}

bool MemoryExtractionSink::makeFolder(const QStringList &components)
{
    return makeParents(components, components.size());
}

std::unique_ptr<ExtractionSink::File> MemoryExtractionSink::createFile(const QStringList &components)
{
    if (!makeParents(components, components.size() - 1))
        return nullptr;
    const QString path = location(components);
    if (m_files.contains(path) || m_folders.contains(path))
        return nullptr;
    return std::make_unique<MemoryFile>(*this, path);
}

} // namespace quorvel
