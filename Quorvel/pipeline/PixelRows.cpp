/*
 * Mixes, doubles, quarters, reverses, fades and composites rows of 32-bit pixels whose alpha is in
 * the top byte. The functions at the end settle the edge cases, such as end weights and zero
 * opacity, before they hand the row to a vector or scalar form. On x86 a table chosen once per
 * process picks SSE2 or AVX2 for mixing, doubling and compositing, and the other operations have
 * one x86 form. A vector loop takes whole blocks and leaves its tail to a narrower form, down to
 * the scalar one, so all forms must round alike or a seam would show where they meet. Compositing
 * expects premultiplied pixels, with no channel above its alpha.
 */
#include "Quorvel/pipeline/PixelRows.h"
#include "Quorvel/pipeline/PixelRowsScalar.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The SSE2 forms carry no target attribute, so a 32-bit build must have SSE2 enabled by its flags;
// x86-64 has it by default. The AVX2 forms carry one and may run only after the check in
// kernels().
#define QUORVEL_PIXELROWS_X86 1
#endif

namespace quorvel::pixelrows {

namespace {

// The scalar forms (with PixelRowsScalar.h): the definition every vector
// form must match, and the tails the vector loops leave.

void mixScalar(const std::uint8_t *top, const std::uint8_t *bottom, std::uint8_t *out, std::size_t bytes,
               std::uint32_t weight)
{
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = mixByte(top[i], bottom[i], weight);
}

// Writes output pixels 2 × first to 2 × last − 1, so the vector loops can have just the ends of a
// row done here. The whole `width` is still needed, because the neighbour indices are clamped to
// it.
void doubleRange(const std::uint32_t *in, int width, int first, int last, std::uint32_t *out)
{
    for (int k = first; k < last; ++k) {
        const std::uint32_t c = in[k];
        // Each output pixel lies a quarter pixel off the centre of its input pixel, so it takes
        // three quarters of that one and one quarter of the nearer neighbour. A channel row of 0,
        // 100 becomes 0, 25, 75, 100.
        out[2 * k] = mixPixel(in[std::max(k - 1, 0)], c, 192);
        out[2 * k + 1] = mixPixel(c, in[std::min(k + 1, width - 1)], 64);
    }
}

// x × a / 255 per channel, rounded as the raster painter does.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a)
{
    // Spreads the four channels over four 16-bit lanes of one 64-bit word, in the order 0, 2, 1,
    // 3, so one multiplication does them all. A product is at most 255 × 255 = 65025 and cannot
    // spill into the next lane.
    std::uint64_t t = ((std::uint64_t(x) | (std::uint64_t(x) << 24)) & 0x00ff00ff00ff00ffull) * a;
    // t + (t >> 8) + 128, shifted down by 8, stands in for a rounded division by 255. For 200 ×
    // 128 = 25600 it is 25600 + 100 + 128 = 25828, which gives 100.
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
    t &= 0x00ff00ff00ff00ffull;
    // Channels 1 and 3 sit in the upper half of the word, and the shift by 24 puts them back
    // between channels 0 and 2.
    return std::uint32_t(t) | std::uint32_t(t >> 24);
}

// Source-over for premultiplied pixels: s + d × (255 − alpha) / 255. As no channel of s exceeds
// its alpha, the sum stays within 255 and no carry crosses into the next channel. With alpha 128,
// a source channel of 64 over 200 gives 64 + 100 = 164.
void overScalar(const std::uint32_t *source, std::uint32_t *destination, int count, std::uint32_t opacity)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t s = source[i];
        // Fading scales alpha along with the colours, so the pixel stays premultiplied, and the
        // tests below must look at the faded value.
        if (opacity != 255)
            s = byteMul(s, opacity);
        // An alpha of 255 makes the whole word at least 0xff000000, whatever the colours are, so
        // one comparison finds opaque pixels.
        if (s >= 0xff000000u)
            destination[i] = s;
        else if (s != 0)
            destination[i] = s + byteMul(destination[i], 255 - (s >> 24));
    }
}

// Only the alpha of the mask counts; its colours are ignored.
void multiplyScalar(std::uint32_t *pixels, const std::uint32_t *mask, int count)
{
    for (int i = 0; i < count; ++i)
        pixels[i] = byteMul(pixels[i], mask[i] >> 24);
}

// Output pixel x is the mean of the middle two columns, 4x + 1 and 4x + 2, of each group of four
// in rows a and b. The last index read is 4 × last − 2, so that much of both rows must exist.
void quarterScalar(const std::uint32_t *a, const std::uint32_t *b, int first, int last, std::uint32_t *out)
{
    for (int x = first; x < last; ++x) {
        std::uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // Starting at 2 rounds the division by 4 to nearest: 10 + 11 + 12 + 12 = 45 gives 47
            // >> 2 = 11.
            std::uint32_t sum = 2;
            for (int i = 1; i <= 2; ++i)
                sum += ((a[4 * x + i] >> shift) & 0xff) + ((b[4 * x + i] >> shift) & 0xff);
            result |= (sum >> 2) << shift;
        }
        out[x] = result;
    }
}

#ifdef QUORVEL_PIXELROWS_X86

// (a + b) >> 1 per byte: the rounding average less the carried bit.
inline __m128i floorAverage(__m128i a, __m128i b)
{
    // The byte average rounds up when the sum is odd, which is when the lowest bits of a and b
    // differ. For 5 and 8 it gives 7, the xor has its low bit set, and 6 is left.
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// (3a + b + 2) >> 2 per byte, exactly: the average of a with the floored
// average of a and b.
inline __m128i threeQuarters(__m128i a, __m128i b)
{
    // The inner average must be the floored one, as rounding up twice would come out too high for
    // some inputs. For a = 10 and b = 5 it is 7, then (10 + 7 + 1) >> 1 = 9, the same as (30 + 5 +
    // 2) >> 2.
    return _mm_avg_epu8(a, floorAverage(a, b));
}

// (a × inverse + b × weight + 128) >> 8 per byte, with inverse + weight = 256. The largest sum is
// 255 × 256 + 128 = 65408, so unsigned 16-bit lanes are just wide enough.
inline __m128i mix16(__m128i a, __m128i b, __m128i inverse, __m128i weight)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), inverse),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), weight));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), inverse),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), weight));
    return _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(lo, half), 8), _mm_srli_epi16(_mm_add_epi16(hi, half), 8));
}

// The unnamed last parameter is the stream flag, ignored here. It gives this form the same
// signature as mixAVX2, so that either fits Kernels::mix.
void mixSSE2(const std::uint8_t *top, const std::uint8_t *bottom, std::uint8_t *out, std::size_t bytes,
             std::uint32_t weight, bool = false)
{
    std::size_t i = 0;
    if (weight == 64 || weight == 192) {
        // The weights of doubling; byte averages give the same rounding.
        const std::uint8_t *major = weight == 64 ? top : bottom;
        // `weight` is the share of the bottom row out of 256, so at 64 the top row counts three
        // quarters and at 192 the bottom row does.
        const std::uint8_t *minor = weight == 64 ? bottom : top;
        for (; i + 16 <= bytes; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(major + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(minor + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), threeQuarters(a, b));
        }
    } else if (weight == 128) {
        for (; i + 16 <= bytes; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(top + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bottom + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_avg_epu8(a, b));
        }
    } else {
        const __m128i inverse = _mm_set1_epi16(short(256 - weight)), w = _mm_set1_epi16(short(weight));
        for (; i + 16 <= bytes; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(top + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bottom + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), mix16(a, b, inverse, w));
        }
    }
    // At most 15 bytes are left here, and with a short row it may be all of them.
    mixScalar(top + i, bottom + i, out + i, bytes - i, weight);
}

__attribute__((target("avx2"))) inline __m256i floorAverage256(__m256i a, __m256i b)
{
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

__attribute__((target("avx2"))) inline __m256i threeQuarters256(__m256i a, __m256i b)
{
    return _mm256_avg_epu8(a, floorAverage256(a, b));
}

// The 32-byte form of mix16, with the same bound on its lanes. It serves the odd weights, which
// mixHalved256 cannot express.
__attribute__((target("avx2"))) inline __m256i mix256(__m256i a, __m256i b, __m256i inverse, __m256i weight)
{
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128);
    // Unpacking and packing work within each 128-bit half, so the bytes
    // come back in their places.
    const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), inverse),
                                        _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), weight));
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), inverse),
                                        _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), weight));
    return _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, half), 8),
                               _mm256_srli_epi16(_mm256_add_epi16(hi, half), 8));
}

// mix256 for an even weight: its half and the rest of 128 fit signed
// bytes, so each pair of bytes is mixed by one multiply-add, and
// (x × 2 + 128) >> 8 is (x + 64) >> 7, which the rounding multiply by 256
// gives. `halves` holds 128 − weight / 2 and weight / 2 in each 16-bit lane.
__attribute__((target("avx2"))) inline __m256i mixHalved256(__m256i a, __m256i b, __m256i halves)
{
    // The rounding multiply gives (x × 256 + 16384) >> 15, which equals (x + 64) >> 7. The
    // multiply-add before it reaches at most 255 × 128 = 32640, so it never saturates a signed
    // lane.
    const __m256i round = _mm256_set1_epi16(256);
    const __m256i lo = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), halves), round);
    const __m256i hi = _mm256_mulhrs_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), halves), round);
    return _mm256_packus_epi16(lo, hi);
}

// The low byte goes with a and the high byte with b, in the order mixHalved256 interleaves them. A
// weight of 64 gives 96 and 32. A weight of 0 would need 128, which a signed byte reads as −128,
// so mixing relies on mix() and mixOver() to keep that weight away.
__attribute__((target("avx2"))) inline __m256i halvesOf(std::uint32_t weight)
{
    return _mm256_set1_epi16(short((weight / 2) << 8 | (128 - weight / 2)));
}

// The ways streamMix can compute a block, picked at compile time so that the loop has no branch on
// the weight. The first three are bottom weights of 64, 192 and 128, `halved` is for the other
// even weights and `any` for the odd ones.
enum class Weighting { quarter, threeQuarters, half, halved, any };

// Rows of the output are written once and read next by another pass or
// process, so they are streamed past the caches: no line is read in first.
// `out` is 32-byte aligned; returns the bytes done.
template<Weighting kind>
__attribute__((target("avx2"))) std::size_t streamMix(const std::uint8_t *top, const std::uint8_t *bottom,
                                                      std::uint8_t *out, std::size_t bytes, std::uint32_t weight)
{
    const __m256i inverse = _mm256_set1_epi16(short(256 - weight)), w = _mm256_set1_epi16(short(weight));
    const __m256i halves = halvesOf(weight);
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(top + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bottom + i));
        __m256i mixed;
        if constexpr (kind == Weighting::quarter)
            mixed = threeQuarters256(a, b);
        else if constexpr (kind == Weighting::threeQuarters)
            mixed = threeQuarters256(b, a);
        else if constexpr (kind == Weighting::half)
            mixed = _mm256_avg_epu8(a, b);
        else if constexpr (kind == Weighting::halved)
            mixed = mixHalved256(a, b, halves);
        else
            mixed = mix256(a, b, inverse, w);
        _mm256_stream_si256(reinterpret_cast<__m256i *>(out + i), mixed);
    }
    // Streamed stores are weakly ordered. The fence makes them visible before any later store,
    // such as a flag that tells another thread the row is ready.
    _mm_sfence();
    return i;
}

// Without `stream` it uses plain unaligned stores. With it the row is done in three parts: a head
// up to alignment, the streamed blocks, and a tail. The split may fall inside a pixel, which does
// no harm because the mix works on single bytes.
__attribute__((target("avx2"))) void mixAVX2(const std::uint8_t *top, const std::uint8_t *bottom, std::uint8_t *out,
                                             std::size_t bytes, std::uint32_t weight, bool stream)
{
    if (!stream) {
        const __m256i inverse = _mm256_set1_epi16(short(256 - weight)), w = _mm256_set1_epi16(short(weight));
        const __m256i halves = halvesOf(weight);
        const bool even = weight % 2 == 0;
        std::size_t i = 0;
        for (; i + 32 <= bytes; i += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(top + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bottom + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i),
                                even ? mixHalved256(a, b, halves) : mix256(a, b, inverse, w));
        }
        mixSSE2(top + i, bottom + i, out + i, bytes - i, weight);
        return;
    }
    // Up to the first 32-byte boundary of the output the narrow form.
    std::size_t i = std::min(bytes, (32 - (reinterpret_cast<std::uintptr_t>(out) & 31)) & 31);
    // `i` is now the length of the head. An output address 8 bytes past a boundary needs 24 bytes,
    // and an aligned one needs none, since the outer mask turns 32 into 0. Skipping this step
    // would make the aligned streaming store fault.
    mixSSE2(top, bottom, out, i, weight);
    switch (weight) {
    case 64:
        i += streamMix<Weighting::quarter>(top + i, bottom + i, out + i, bytes - i, weight);
        break;
    case 192:
        i += streamMix<Weighting::threeQuarters>(top + i, bottom + i, out + i, bytes - i, weight);
        break;
    case 128:
        i += streamMix<Weighting::half>(top + i, bottom + i, out + i, bytes - i, weight);
        break;
    default:
        if (weight % 2 == 0)
            i += streamMix<Weighting::halved>(top + i, bottom + i, out + i, bytes - i, weight);
        else
            i += streamMix<Weighting::any>(top + i, bottom + i, out + i, bytes - i, weight);
    }
    // Fewer than 32 bytes are left, or none when the head already took the whole row.
    mixSSE2(top + i, bottom + i, out + i, bytes - i, weight);
}

// Writes 2 × width pixels to `out`. The width must be at least 1, since pixel 0 is always written.
void doubleSSE2(const std::uint32_t *in, int width, std::uint32_t *out)
{
    // Pixels 1 … width − 2 have both neighbours; the ends are clamped.
    int k = 1;
    // The load of right neighbours reaches in[k + 4], so that must still be inside the row. With a
    // width of 6 the loop runs once for pixels 1 to 4 and leaves pixels 0 and 5 to the scalar
    // calls.
    for (; k + 4 <= width - 1; k += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + k));
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + k - 1));
        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + k + 1));
        const __m128i even = threeQuarters(c, p), odd = threeQuarters(c, n);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 2 * k), _mm_unpacklo_epi32(even, odd));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 2 * k + 4), _mm_unpackhi_epi32(even, odd));
    }
    doubleRange(in, width, 0, 1, out);
    // `k` is the first pixel not yet done. For a width of 1 it equals the width and the range is
    // empty, so pixel 0 is not written twice.
    doubleRange(in, width, k, width, out);
}

__attribute__((target("avx2"))) void doubleAVX2(const std::uint32_t *in, int width, std::uint32_t *out)
{
    int k = 1;
    // The same bound as in doubleSSE2 for eight pixels: a row narrower than 10 never enters the
    // loop and is done by doubleRange alone.
    for (; k + 8 <= width - 1; k += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + k));
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + k - 1));
        const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + k + 1));
        const __m256i even = threeQuarters256(c, p), odd = threeQuarters256(c, n);
        // Interleaving works per 128-bit half: lo = pixels 0, 1 | 4, 5 of
        // each, hi = 2, 3 | 6, 7; the halves are put in order after.
        const __m256i lo = _mm256_unpacklo_epi32(even, odd), hi = _mm256_unpackhi_epi32(even, odd);
        // 0x20 joins the low halves of lo and hi, the doubled pixels k to k + 3, and 0x31 joins
        // the high halves, k + 4 to k + 7.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 2 * k), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 2 * k + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    doubleRange(in, width, 0, 1, out);
    doubleRange(in, width, k, width, out);
}

// x × a / 255 rounded, in 16-bit lanes: (t + (t >> 8) + 128) >> 8.
inline __m128i byteMul16(__m128i x, __m128i a)
{
    // The sum below is at most 65025 + 254 + 128 = 65407, so it fits an unsigned 16-bit lane.
    const __m128i t = _mm_mullo_epi16(x, a);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(128)), 8);
}

// Four pixels times four per-pixel factors (0–255, one per 32-bit lane).
inline __m128i byteMulPixels(__m128i pixels, __m128i factors)
{
    const __m128i zero = _mm_setzero_si128();
    // Copies each factor into both 16-bit halves of its lane. Unpacking `spread` with itself then
    // doubles that again, so all four channels of a pixel meet the same factor.
    const __m128i spread = _mm_or_si128(factors, _mm_slli_epi32(factors, 16));
    const __m128i lo = byteMul16(_mm_unpacklo_epi8(pixels, zero), _mm_unpacklo_epi32(spread, spread));
    const __m128i hi = byteMul16(_mm_unpackhi_epi8(pixels, zero), _mm_unpackhi_epi32(spread, spread));
    return _mm_packus_epi16(lo, hi);
}

// Works like overScalar, but a shortcut is taken only when all four pixels agree. A mixed group
// goes through the full formula, which is exact at both ends: a factor of 255 returns the
// destination unchanged and a factor of 0 leaves only the source.
void overSSE2(const std::uint32_t *source, std::uint32_t *destination, int count, std::uint32_t opacity)
{
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u)), zero = _mm_setzero_si128();
    const __m128i constant = _mm_set1_epi32(int(opacity));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + i));
        if (opacity != 255)
            s = byteMulPixels(s, constant);
        // Taken after the fade, so an opaque source at reduced opacity is blended and not stored
        // as it is.
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff)
            continue; // nothing shows
        auto *d = reinterpret_cast<__m128i *>(destination + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xffff) {
            _mm_storeu_si128(d, s);
            continue;
        }
        const __m128i inverse = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
        _mm_storeu_si128(d, _mm_add_epi8(s, byteMulPixels(_mm_loadu_si128(d), inverse)));
    }
    overScalar(source + i, destination + i, count - i, opacity);
}

// Scales `pixels` in place by the alpha of `mask`, skipping the groups that the multiplication
// would not change.
void multiplySSE2(std::uint32_t *pixels, const std::uint32_t *mask, int count)
{
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u)), zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        auto *p = reinterpret_cast<__m128i *>(pixels + i);
        const __m128i m = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(mask + i)), alphaMask);
        // A full mask keeps the pixels as they are (x × 255 / 255 is x).
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(m, alphaMask)) == 0xffff)
            continue;
        // Zero pixels stay zero under any mask, so the write can be spared.
        const __m128i v = _mm_loadu_si128(p);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) == 0xffff)
            continue;
        _mm_storeu_si128(p, byteMulPixels(v, _mm_srli_epi32(m, 24)));
    }
    multiplyScalar(pixels + i, mask + i, count - i);
}

__attribute__((target("avx2"))) inline __m256i byteMul16x16(__m256i x, __m256i a)
{
    const __m256i t = _mm256_mullo_epi16(x, a);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(128)), 8);
}

// The eight-pixel form of byteMulPixels. Unpacking and packing both stay within the 128-bit
// halves, so the pixels keep their order.
__attribute__((target("avx2"))) inline __m256i byteMulPixels256(__m256i pixels, __m256i factors)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i spread = _mm256_or_si256(factors, _mm256_slli_epi32(factors, 16));
    const __m256i lo = byteMul16x16(_mm256_unpacklo_epi8(pixels, zero), _mm256_unpacklo_epi32(spread, spread));
    const __m256i hi = byteMul16x16(_mm256_unpackhi_epi8(pixels, zero), _mm256_unpackhi_epi32(spread, spread));
    return _mm256_packus_epi16(lo, hi);
}

// s + d × (255 − alpha(s)) / 255, the factor taken to each channel of d
// straight from the inverted source by byte shuffles.
__attribute__((target("avx2"))) inline __m256i blend256(__m256i s, __m256i d)
{
    const __m256i zero = _mm256_setzero_si256();
    // Inverting a byte is the same as taking it from 255, so the top byte of each pixel here is
    // 255 − alpha.
    const __m256i inverse = _mm256_xor_si256(s, _mm256_set1_epi32(-1));
    // The alpha bytes of pixels 0, 1 (low) and 2, 3 (high) of each half, as
    // 16-bit lanes for the channels of each.
    const __m256i low = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3, -1, 3,
                                         -1, 7, -1, 7, -1, 7, -1, 7, -1);
    // An index of −1 makes the shuffle write a zero byte, which clears the upper half of each
    // 16-bit factor.
    const __m256i high = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                                          -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    const __m256i lo = byteMul16x16(_mm256_unpacklo_epi8(d, zero), _mm256_shuffle_epi8(inverse, low));
    const __m256i hi = byteMul16x16(_mm256_unpackhi_epi8(d, zero), _mm256_shuffle_epi8(inverse, high));
    return _mm256_add_epi8(s, _mm256_packus_epi16(lo, hi));
}

// Eight pixels source-over `destination`: where no alpha bit is set nothing
// shows, where all are they are opaque and replace it.
__attribute__((target("avx2"))) inline void overEight(__m256i s, std::uint32_t *destination)
{
    const __m256i alphaMask = _mm256_set1_epi32(int(0xff000000u));
    // testz is true when no alpha bit is set in any of the eight pixels, and testc below when all
    // of them are. A mixed group is blended as a whole.
    if (_mm256_testz_si256(s, alphaMask))
        return;
    auto *d = reinterpret_cast<__m256i *>(destination);
    _mm256_storeu_si256(d, _mm256_testc_si256(s, alphaMask) ? s : blend256(s, _mm256_loadu_si256(d)));
}

__attribute__((target("avx2"))) void overAVX2(const std::uint32_t *source, std::uint32_t *destination, int count,
                                              std::uint32_t opacity)
{
    const __m256i constant = _mm256_set1_epi32(int(opacity));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source + i));
        if (opacity != 255)
            s = byteMulPixels256(s, constant);
        overEight(s, destination + i);
    }
    // Up to seven pixels are left: overSSE2 takes four of them if it can and overScalar the rest.
    overSSE2(source + i, destination + i, count - i, opacity);
}

// over() of mixed pixels, eight at a time, kept in registers between the
// two; one loop for each kind of mix and of opacity.
template<bool halved, bool faded>
__attribute__((target("avx2"))) void mixOverLoop(const std::uint8_t *top, const std::uint8_t *bottom,
                                                 std::uint32_t weight, std::uint32_t *destination, int count,
                                                 std::uint32_t opacity)
{
    const __m256i inverse = _mm256_set1_epi16(short(256 - weight)), w = _mm256_set1_epi16(short(weight));
    const __m256i halves = halvesOf(weight);
    const __m256i constant = _mm256_set1_epi32(int(opacity));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(top + 4 * i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bottom + 4 * i));
        __m256i s;
        if constexpr (halved)
            s = mixHalved256(a, b, halves);
        else
            s = mix256(a, b, inverse, w);
        if constexpr (faded)
            s = byteMulPixels256(s, constant);
        overEight(s, destination + i);
    }
    // Fewer than eight pixels are left when the loop ends, so this always holds them. `count` must
    // not be negative, as it would turn into a huge byte count; mixOver() returns early for that.
    std::uint32_t rest[8];
    const int left = count - i;
    mixScalar(top + 4 * i, bottom + 4 * i, reinterpret_cast<std::uint8_t *>(rest), std::size_t(left) * 4, weight);
    overScalar(rest, destination + i, left, opacity);
}

// Turns the two run-time choices into one of four loops, so neither is tested again for each
// block. The weight must lie between 1 and 255 and the opacity between 1 and 255, as mixOver()
// ensures.
__attribute__((target("avx2"))) void mixOverAVX2(const std::uint8_t *top, const std::uint8_t *bottom,
                                                 std::uint32_t weight, std::uint32_t *destination, int count,
                                                 std::uint32_t opacity)
{
    const bool halved = weight % 2 == 0, faded = opacity != 255;
    if (halved)
        (faded ? mixOverLoop<true, true> : mixOverLoop<true, false>)(top, bottom, weight, destination, count, opacity);
    else
        (faded ? mixOverLoop<false, true> : mixOverLoop<false, false>)(top, bottom, weight, destination, count,
                                                                       opacity);
}

// Groups are read from the front and stored from the back, each with its four pixels turned round.
// For a count of 5 the first group fills out[1] to out[4] and the last pixel goes to out[0]. The
// rows must not overlap, or pixels would be overwritten before they are read.
void reverseSSE2(const std::uint32_t *in, int count, std::uint32_t *out)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + count - 4 - i), _mm_shuffle_epi32(v, 0x1b));
    }
    for (; i < count; ++i)
        out[count - 1 - i] = in[i];
}

void quarterSSE2(const std::uint32_t *a, const std::uint32_t *b, int outWidth, std::uint32_t *out)
{
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(2);
    // Pixels 4x + 1 and 4x + 2 of both rows, summed per channel.
    const auto sum = [&](int x) {
        // Loads just 8 bytes, the two middle pixels, so nothing past 4x + 2 is touched at the end
        // of a row.
        const __m128i pa = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(a + 4 * x + 1));
        const __m128i pb = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(b + 4 * x + 1));
        const __m128i both = _mm_add_epi16(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
        // Adds the second pixel, in the upper 8 bytes, to the first. Only the low four lanes are
        // meaningful, and those are what the loop below joins.
        return _mm_add_epi16(both, _mm_srli_si128(both, 8));
    };
    int x = 0;
    for (; x + 2 <= outWidth; x += 2) {
        const __m128i two = _mm_unpacklo_epi64(sum(x), sum(x + 1));
        const __m128i mean = _mm_srli_epi16(_mm_add_epi16(two, round), 2);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(mean, zero));
    }
    quarterScalar(a, b, x, outWidth, out);
}

// ANDs all the pixels together: an alpha bit that is clear anywhere is clear in the result. An
// empty range counts as opaque, because it starts from all ones.
bool opaqueSSE2(const std::uint32_t *pixels, std::size_t count)
{
    __m128i all = _mm_set1_epi32(-1);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        all = _mm_and_si128(all, _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + i)));
    std::uint32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), all);
    std::uint32_t rest = lanes[0] & lanes[1] & lanes[2] & lanes[3];
    for (; i < count; ++i)
        rest &= pixels[i];
    return (rest & 0xff000000u) == 0xff000000u;
}

// The forms chosen for this processor. The defaults need no more than SSE2, and a null mixOver
// tells the caller to mix and composite in separate steps.
struct Kernels {
    decltype(&mixSSE2) mix = mixSSE2;
    decltype(&doubleSSE2) doubling = doubleSSE2;
    decltype(&overSSE2) over = overSSE2;
    decltype(&mixOverAVX2) mixOver = nullptr;
};

const Kernels &kernels()
{
    // A local static is initialized once even when several threads arrive together, and the table
    // is constant after that, so rows can be worked on in parallel without a lock.
    static const Kernels chosen = [] {
        Kernels k;
        // Needed before the query below in case this runs ahead of the static constructors that
        // would otherwise set up the processor data.
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2")) {
            k.mix = mixAVX2;
            k.doubling = doubleAVX2;
            k.over = overAVX2;
            k.mixOver = mixOverAVX2;
        }
        return k;
    }();
    return chosen;
}

#endif

} // namespace

// `weight` is the share of `bottom` out of 256. The two ends are plain copies, which keeps the
// kernels within 1 to 255, and because they use memcpy `out` must not overlap the row it copies.
void mix(const std::uint8_t *top, const std::uint8_t *bottom, std::uint8_t *out, std::size_t bytes,
         std::uint32_t weight, bool stream)
{
    if (weight == 0) {
        std::memcpy(out, top, bytes);
        return;
    }
    if (weight >= 256) {
        std::memcpy(out, bottom, bytes);
        return;
    }
#ifdef QUORVEL_PIXELROWS_X86
    kernels().mix(top, bottom, out, bytes, weight, stream);
#else
    (void)stream;
    mixScalar(top, bottom, out, bytes, weight);
#endif
}

void doubleRow(const std::uint32_t *in, int width, std::uint32_t *out)
{
#ifdef QUORVEL_PIXELROWS_X86
    kernels().doubling(in, width, out);
#else
    doubleRange(in, width, 0, width, out);
#endif
}

void reverseRow(const std::uint32_t *in, int count, std::uint32_t *out)
{
#ifdef QUORVEL_PIXELROWS_X86
    reverseSSE2(in, count, out);
#else
    for (int i = 0; i < count; ++i)
        out[count - 1 - i] = in[i];
#endif
}

// `out` gets outWidth pixels, and each input row must hold at least 4 × outWidth − 1.
void quarterRow(const std::uint32_t *a, const std::uint32_t *b, int outWidth, std::uint32_t *out)
{
#ifdef QUORVEL_PIXELROWS_X86
    quarterSSE2(a, b, outWidth, out);
#else
    quarterScalar(a, b, 0, outWidth, out);
#endif
}

// An opacity above 255 is cut to 255, since a larger factor could overflow the 16-bit lanes of the
// multiplication.
void over(const std::uint32_t *source, std::uint32_t *destination, int count, std::uint32_t opacity)
{
    if (opacity == 0)
        return;
#ifdef QUORVEL_PIXELROWS_X86
    kernels().over(source, destination, count, std::min(opacity, 255u));
#else
    overScalar(source, destination, count, std::min(opacity, 255u));
#endif
}

// Gives the same pixels as mix() into a spare row followed by over(), but needs no row from the
// caller. `count` is in pixels while `top` and `bottom` are byte pointers, hence the factor of 4
// in the offsets.
void mixOver(const std::uint8_t *top, const std::uint8_t *bottom, std::uint32_t weight, std::uint32_t *destination,
             int count, std::uint32_t opacity)
{
    if (opacity == 0 || count <= 0)
        return;
    opacity = std::min(opacity, 255u);
    // A weight at either end is one row alone.
    if (weight == 0 || weight >= 256) {
        over(reinterpret_cast<const std::uint32_t *>(weight == 0 ? top : bottom), destination, count, opacity);
        return;
    }
#ifdef QUORVEL_PIXELROWS_X86
    if (kernels().mixOver) {
        kernels().mixOver(top, bottom, weight, destination, count, opacity);
        return;
    }
#endif
    // Elsewhere through a short row that stays in the cache.
    constexpr int chunk = 256;
    // A fixed buffer handles rows of any length: 600 pixels go through as 256, 256 and 88.
    std::uint32_t mixed[chunk];
    for (int i = 0; i < count; i += chunk) {
        const int n = std::min(chunk, count - i);
        mix(top + 4 * std::size_t(i), bottom + 4 * std::size_t(i), reinterpret_cast<std::uint8_t *>(mixed),
            std::size_t(n) * 4, weight);
        over(mixed, destination + i, n, opacity);
    }
}

void multiplyByAlpha(std::uint32_t *pixels, const std::uint32_t *mask, int count)
{
#ifdef QUORVEL_PIXELROWS_X86
    multiplySSE2(pixels, mask, count);
#else
    multiplyScalar(pixels, mask, count);
#endif
}

// Shifts unsigned samples, filling with zeros, so 10-bit samples go to 8 bits with `bits` at 2 and
// 1023 becomes 255. `bits` must be from 0 to 31, the range in which the scalar shift is defined.
void shiftRight(const std::uint16_t *in, std::uint16_t *out, int count, int bits)
{
    int i = 0;
#ifdef QUORVEL_PIXELROWS_X86
    const __m128i shift = _mm_cvtsi32_si128(bits);
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                         _mm_srl_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i)), shift));
#endif
    for (; i < count; ++i)
        out[i] = std::uint16_t(in[i] >> bits);
}

// Index of the first pixel with any bit set, colour or alpha, or −1 when there is none or the row
// is empty.
int firstNonZero(const std::uint32_t *pixels, int count)
{
    int i = 0;
#ifdef QUORVEL_PIXELROWS_X86
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + i));
        // Stops without moving `i`, so the scalar loop below searches this group again for the
        // exact pixel. If pixel 6 is the first one set, it resumes at 4.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) != 0xffff)
            break;
    }
#endif
    for (; i < count; ++i) {
        if (pixels[i] != 0)
            return i;
    }
    return -1;
}

// The mirror of firstNonZero: `i` is one past the pixels still to search. A count of 10 tests
// pixels 6 to 9, then 2 to 5, and leaves 0 and 1 to the scalar loop.
int lastNonZero(const std::uint32_t *pixels, int count)
{
    int i = count;
#ifdef QUORVEL_PIXELROWS_X86
    const __m128i zero = _mm_setzero_si128();
    for (; i >= 4; i -= 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + i - 4));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) != 0xffff)
            break;
    }
#endif
    while (i > 0) {
        --i;
        if (pixels[i] != 0)
            return i;
    }
    return -1;
}

bool opaque(const std::uint32_t *pixels, std::size_t count)
{
#ifdef QUORVEL_PIXELROWS_X86
    return opaqueSSE2(pixels, count);
#else
    std::uint32_t all = 0xffffffffu;
    for (std::size_t i = 0; i < count; ++i)
        all &= pixels[i];
    return (all & 0xff000000u) == 0xff000000u;
#endif
}

} // namespace quorvel::pixelrows
