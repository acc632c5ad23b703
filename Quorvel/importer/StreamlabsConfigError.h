#pragma once

#include "Quorvel/model/ImportError.h"

namespace quorvel {

// A "config.json" that is Streamlabs' own but cannot be read as an overlay:
// too large or nested too deeply to read whole, or a Streamlabs Desktop scene
// collection. The scan tells it from some other program's "config.json": in
// an .overlay it says why the overlay cannot be read.
class StreamlabsConfigError : public ImportError {
public:
    using ImportError::ImportError;
};

} // namespace quorvel
