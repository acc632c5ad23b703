#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace quorvel {

// A picture format a bridge offers to its consumers.
struct BridgeFormat {
    enum class Pixels { bgrx, yuy2, nv12 };

    Pixels pixels = Pixels::yuy2;
    int width = 1280;
    int height = 720;

    // Bytes per row of the first plane; NV12's second plane has the same stride.
    int stride() const { return pixels == Pixels::bgrx ? width * 4 : pixels == Pixels::yuy2 ? width * 2 : width; }
    std::size_t frameBytes() const
    {
        const std::size_t plane = std::size_t(stride()) * std::size_t(height);
        return pixels == Pixels::nv12 ? plane + plane / 2 : plane;
    }
    bool isValid() const { return width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0; }
    QString text() const;

    friend bool operator==(const BridgeFormat &, const BridgeFormat &) = default;
};

} // namespace quorvel
