#pragma once

#include <exception>

namespace quorvel {

// Thrown where a cancelled scan, import or conversion stops. It is no failure
// the user reads, so it is kept apart from ImportError.
class ImportCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "cancelled"; }
};

} // namespace quorvel
