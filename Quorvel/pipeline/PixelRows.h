#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel::pixelrows {

// Row kernels over premultiplied BGRA, the inner loops of every full-frame
// pass of the output. Each runs on the widest vector unit the processor has
// and gives the same bytes on all of them.

// out = (top × (256 − weight) + bottom × weight + 128) >> 8, byte by byte;
// weight 0–256. `stream` writes past the caches, for rows not read again
// soon (a whole output frame).
void mix(const std::uint8_t *top, const std::uint8_t *bottom, std::uint8_t *out, std::size_t bytes,
         std::uint32_t weight, bool stream = false);

// `width` pixels (at least 2) to 2 × width: pixel 2k is ¼ of k − 1 and ¾ of
// k, pixel 2k + 1 is ¾ of k and ¼ of k + 1, rounded, edges clamped.
void doubleRow(const std::uint32_t *in, int width, std::uint32_t *out);

// A source pixel pair for one output pixel: `index` and `index + 1`, mixed
// as above. `index + 1` must lie in the row.
struct Sample {
    std::int32_t index = 0;
    std::uint32_t weight = 0; // of the second pixel, 0–256
};
void sampleRow(const std::uint32_t *in, const Sample *samples, int count, std::uint32_t *out);

// The same samples laid out for the vector units: runs of up to four output
// pixels whose source pixels lie among four neighbours, with the byte
// shuffles and 16-bit weights of each. Made once per geometry.
struct SampleGroups {
    std::vector<std::int32_t> outputs; // first output pixel of each group
    std::vector<std::int32_t> starts; // first of its four source pixels
    std::vector<std::uint8_t> firsts, seconds; // 16 shuffle bytes per group
    std::vector<std::int16_t> inverses, weights; // 16 per group: outputs 0, 1, then 2, 3
    // When every weight is even, halves of them fit byte multiplies and give
    // the same bytes: then instead of the four above, per group 16 shuffle
    // bytes that pair each output byte's two source bytes, and the pairs'
    // halved weights, for outputs 0, 1 (low) and 2, 3 (high).
    bool halved = false;
    std::vector<std::uint8_t> pairsLow, pairsHigh;
    std::vector<std::int8_t> halvesLow, halvesHigh;
    int covered = 0; // outputs before this one come from the groups
};
SampleGroups groupSamples(const Sample *samples, int count, int sourceWidth);
void sampleRow(const std::uint32_t *in, const Sample *samples, const SampleGroups &groups, int count,
               std::uint32_t *out);

// `out` = `in` in reverse order.
void reverseRow(const std::uint32_t *in, int count, std::uint32_t *out);

// A quarter of two rows each way, as bilinear sampling at pixel centres
// gives it: out[x] is the mean of pixels 4x + 1 and 4x + 2 of both rows
// (rows 4y + 1 and 4y + 2 of the whole), rounded.
void quarterRow(const std::uint32_t *a, const std::uint32_t *b, int outWidth, std::uint32_t *out);

// Source-over of `count` premultiplied pixels, the source first taken
// `opacity` / 255 (0–255): out = s + d × (255 − alpha(s)) / 255, each product
// rounded as the raster painter rounds it, so results match its own.
void over(const std::uint32_t *source, std::uint32_t *destination, int count, std::uint32_t opacity);

// over() of the row mix() makes of `top` and `bottom` (`count` pixels), in
// one pass: the same bytes without the mixed row in between.
void mixOver(const std::uint8_t *top, const std::uint8_t *bottom, std::uint32_t weight, std::uint32_t *destination,
             int count, std::uint32_t opacity);

// Each pixel times the alpha of the mask's pixel, / 255, rounded.
void multiplyByAlpha(std::uint32_t *pixels, const std::uint32_t *mask, int count);

// `count` 16-bit samples shifted right by `bits`.
void shiftRight(const std::uint16_t *in, std::uint16_t *out, int count, int bits);

// The first and last pixel that is not all zero; −1 when there is none.
int firstNonZero(const std::uint32_t *pixels, int count);
int lastNonZero(const std::uint32_t *pixels, int count);

// Whether every pixel has alpha 255.
bool opaque(const std::uint32_t *pixels, std::size_t count);

} // namespace quorvel::pixelrows
