// libFuzzer entry for the OBS scene-collection reader: any collection ends in
// pack scenes or the reader's error; every number of what it reads is finite
// and every file it names lies inside the pack folder.

#include "Quorvel/importer/OBSReader.h"
#include "Quorvel/model/ImportError.h"
#include "tests/importer/fuzz/FuzzPackFolder.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const fuzz::PackFolder &folder = fuzz::PackFolder::instance();
    const QString collection = folder.write(QStringLiteral("collection.json"), data, size);
    try {
        folder.check(OBSReader::read(collection, folder.index()));
    } catch (const ImportError &) { }
    return 0;
}
