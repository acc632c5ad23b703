/*
 * Puts a cancellation check before each forwarded call that makes a folder, creates a file, writes
 * a chunk or commits. The check throws before the wrapped object is called, so that step is not
 * begun.
 */
#include "Quorvel/importer/CancellableExtractionSink.h"

#include "Quorvel/importer/CancellationToken.h"

namespace quorvel {

namespace {

class CancellableFile final : public ExtractionSink::File {
public:
    CancellableFile(std::unique_ptr<ExtractionSink::File> file, const CancellationToken &cancel)
        : m_file(std::move(file)), m_cancel(cancel)
    { }

    void write(const char *data, std::size_t size) override
    {
        m_cancel.throwIfCancelled();
        m_file->write(data, size);
    }

    bool commit() override
    {
        // A cancel that comes after the last chunk still keeps the file from being committed.
        m_cancel.throwIfCancelled();
        return m_file->commit();
    }

private:
    std::unique_ptr<ExtractionSink::File> m_file;
    // Held by reference, so the token must outlive each file created here.
    const CancellationToken &m_cancel;
};

} // namespace

bool CancellableExtractionSink::makeFolder(const QStringList &components)
{
    m_cancel.throwIfCancelled();
    return m_sink.makeFolder(components);
}

std::unique_ptr<ExtractionSink::File> CancellableExtractionSink::createFile(const QStringList &components)
{
    m_cancel.throwIfCancelled();
    std::unique_ptr<File> file = m_sink.createFile(components);
    if (!file)
        return nullptr;
    return std::make_unique<CancellableFile>(std::move(file), m_cancel);
}

} // namespace quorvel
