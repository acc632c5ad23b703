#pragma once

#include "Quorvel/importer/ExtractionSink.h"

namespace quorvel {

class CancellationToken;

// Passes entries on to another sink and stops the extraction with
// ImportCancelled at the next entry, folder or chunk once the token is
// cancelled; the entry being written then leaves nothing.
class CancellableExtractionSink final : public ExtractionSink {
public:
    CancellableExtractionSink(ExtractionSink &sink, const CancellationToken &cancel)
        : m_sink(sink), m_cancel(cancel) { }

    bool makeFolder(const QStringList &components) override;
    std::unique_ptr<File> createFile(const QStringList &components) override;
    QString location(const QStringList &components) const override { return m_sink.location(components); }
    std::optional<std::uint64_t> freeBytes() const override { return m_sink.freeBytes(); }

private:
    ExtractionSink &m_sink;
    const CancellationToken &m_cancel;
};

} // namespace quorvel
