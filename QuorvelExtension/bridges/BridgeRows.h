#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel::bridgerows {

// Row kernels of the camera bridges over the device's BGRA. They round as
// libyuv's x86 rows do (byte averages that round up, BT.601 limited range
// with the chroma truncated), so scaling and converting in one pass gives
// the bytes that libyuv's scale and then its conversion give. Each runs on
// the widest vector unit the processor has and gives the same bytes on all.

// Whether the output goes past the caches: for pictures another process
// reads later. Takes effect where the output is 32-byte aligned; call
// fence() once the picture is complete.
enum class Store { cached, streamed };

// Half of two rows each way, `stride` bytes apart: out[x] =
// avg(avg(top[2x], bottom[2x]), avg(top[2x + 1], bottom[2x + 1])) byte by
// byte, avg rounding up. The two rows after the next two are asked for
// meanwhile, since a chunk's next output row reads the next two at once.
void halveRows(const std::uint8_t *top, std::size_t stride, int outWidth, std::uint8_t *out, Store store);

// Three quarters each way: four source rows, `stride` bytes apart, give
// three output rows. The rows are first mixed: avg(r0, avg(r0, r1)),
// avg(r1, r2) and avg(r3, avg(r3, r2)); then every four pixels give three:
// (3a + b + 2) >> 2, (b + c + 1) >> 1 and (c + 3d + 2) >> 2. `outWidth` is
// a multiple of 3, and each output row has room for two pixels more. The
// four rows after the next four are asked for meanwhile, since a chunk's
// next group reads the next four at once.
void threeQuarterRows(const std::uint8_t *source, std::size_t stride, int outWidth, std::uint8_t *const out[3]);

// BT.601 limited range: Y = (66 R + 129 G + 25 B + 0x1080) >> 8, and of
// the pixels averaged for chroma U = ((112 B − 74 G − 38 R) >> 8) + 128,
// V = ((112 R − 94 G − 18 B) >> 8) + 128. `width` is even.

// One row as YUY2 (Y0 U Y1 V), chroma of each pixel pair.
void toYuy2(const std::uint8_t *bgra, int width, std::uint8_t *out, Store store);

// Two rows as NV12: a luma row each and one row of interleaved U, V, chroma
// of each 2 × 2 block (the rows averaged first, then the pair).
void toNv12(const std::uint8_t *top, const std::uint8_t *bottom, int width, std::uint8_t *lumaTop,
            std::uint8_t *lumaBottom, std::uint8_t *chroma, Store store);

// `bytes` of `in` to `out`.
void copy(const std::uint8_t *in, std::size_t bytes, std::uint8_t *out, Store store);

// Orders the streamed rows before what follows (handing the picture over).
void fence();

// For tests: whether the plain forms run instead of the vector ones, which
// this processor may have.
void usePlainForms(bool plain);

} // namespace quorvel::bridgerows
