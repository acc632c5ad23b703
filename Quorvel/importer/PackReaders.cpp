/*
 * Wraps the two readers as functions that hold the cancellation token by reference.
 */
#include "Quorvel/importer/PackReaders.h"

#include "Quorvel/importer/OBSReader.h"
#include "Quorvel/importer/StreamlabsReader.h"

namespace quorvel {

PackReaders PackReaders::standard(const CancellationToken &cancel)
{
    PackReaders readers;
    readers.openStreamlabs = [&cancel](const QString &configPath) -> StreamlabsRead {
        const StreamlabsReader reader = StreamlabsReader::open(configPath);
        // The opened reader is captured by copy, because the returned function runs after the
        // local one is gone.
        return [reader, &cancel](const FileIndex &index) { return reader.read(index, &cancel); };
    };
    readers.readOBS = [&cancel](const QString &collectionPath, const FileIndex &index) {
        return OBSReader::read(collectionPath, index, &cancel);
    };
    return readers;
}

} // namespace quorvel
