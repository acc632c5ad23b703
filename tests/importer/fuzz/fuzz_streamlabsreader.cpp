// libFuzzer entry for the Streamlabs overlay reader: any configuration ends
// in pack scenes or the reader's error; every number of what it reads is
// finite and every file it names lies inside the overlay's folder.

#include "Quorvel/importer/StreamlabsReader.h"
#include "Quorvel/model/ImportError.h"
#include "tests/importer/fuzz/FuzzPackFolder.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const fuzz::PackFolder &folder = fuzz::PackFolder::instance();
    const QString config = folder.write(QStringLiteral("config.json"), data, size);
    try {
        folder.check(StreamlabsReader::open(config).read(folder.index()));
    } catch (const ImportError &) { }
    return 0;
}
