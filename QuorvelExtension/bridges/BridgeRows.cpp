#include "QuorvelExtension/bridges/BridgeRows.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORVEL_BRIDGEROWS_X86 1
#endif

namespace quorvel::bridgerows {

namespace {

// The scalar forms: the definition every vector form must match, and the
// tails the vector loops leave.

inline unsigned average(unsigned a, unsigned b)
{
    return (a + b + 1) >> 1;
}

inline std::uint8_t lumaOf(const std::uint8_t *bgra)
{
    return std::uint8_t((66 * bgra[2] + 129 * bgra[1] + 25 * bgra[0] + 0x1080) >> 8);
}

// Chroma of averaged B, G, R: U into [0], V into [1].
inline void chromaOf(int b, int g, int r, std::uint8_t *uv)
{
    uv[0] = std::uint8_t(((112 * b - 74 * g - 38 * r) >> 8) + 128);
    uv[1] = std::uint8_t(((112 * r - 94 * g - 18 * b) >> 8) + 128);
}

void halveScalar(const std::uint8_t *top, std::size_t stride, int first, int last, std::uint8_t *out)
{
    const std::uint8_t *bottom = top + stride;
    for (int x = first; x < last; ++x)
        for (int c = 0; c < 4; ++c) {
            const int i = 8 * x + c;
            out[4 * x + c] = std::uint8_t(average(average(top[i], bottom[i]), average(top[i + 4], bottom[i + 4])));
        }
}

// Groups of four source pixels, three outputs each.
void threeQuarterScalar(const std::uint8_t *source, std::size_t stride, int firstGroup, int lastGroup,
                        std::uint8_t *const out[3])
{
    for (int group = firstGroup; group < lastGroup; ++group)
        for (int c = 0; c < 4; ++c) {
            unsigned v[3][4];
            for (int k = 0; k < 4; ++k) {
                const std::uint8_t *p = source + 16 * group + 4 * k + c;
                const unsigned r0 = p[0], r1 = p[stride], r2 = p[2 * stride], r3 = p[3 * stride];
                v[0][k] = average(r0, average(r0, r1));
                v[1][k] = average(r1, r2);
                v[2][k] = average(r3, average(r3, r2));
            }
            for (int row = 0; row < 3; ++row) {
                std::uint8_t *o = out[row] + 12 * group + c;
                o[0] = std::uint8_t((3 * v[row][0] + v[row][1] + 2) >> 2);
                o[4] = std::uint8_t((v[row][1] + v[row][2] + 1) >> 1);
                o[8] = std::uint8_t((v[row][2] + 3 * v[row][3] + 2) >> 2);
            }
        }
}

void yuy2Scalar(const std::uint8_t *bgra, int firstPair, int lastPair, std::uint8_t *out)
{
    for (int pair = firstPair; pair < lastPair; ++pair) {
        const std::uint8_t *a = bgra + 8 * pair;
        const std::uint8_t *b = a + 4;
        std::uint8_t uv[2];
        chromaOf(int(average(a[0], b[0])), int(average(a[1], b[1])), int(average(a[2], b[2])), uv);
        std::uint8_t *o = out + 4 * pair;
        o[0] = lumaOf(a);
        o[1] = uv[0];
        o[2] = lumaOf(b);
        o[3] = uv[1];
    }
}

void nv12Scalar(const std::uint8_t *top, const std::uint8_t *bottom, int firstPair, int lastPair, std::uint8_t *lumaTop,
                std::uint8_t *lumaBottom, std::uint8_t *chroma)
{
    for (int pair = firstPair; pair < lastPair; ++pair) {
        const std::uint8_t *a = top + 8 * pair;
        const std::uint8_t *b = bottom + 8 * pair;
        lumaTop[2 * pair] = lumaOf(a);
        lumaTop[2 * pair + 1] = lumaOf(a + 4);
        lumaBottom[2 * pair] = lumaOf(b);
        lumaBottom[2 * pair + 1] = lumaOf(b + 4);
        int mean[3];
        for (int c = 0; c < 3; ++c)
            mean[c] = int(average(average(a[c], b[c]), average(a[c + 4], b[c + 4])));
        chromaOf(mean[0], mean[1], mean[2], chroma + 2 * pair);
    }
}

#ifdef QUORVEL_BRIDGEROWS_X86

__attribute__((target("avx2"))) inline __m256i load(const std::uint8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

__attribute__((target("avx2"))) inline void put(std::uint8_t *p, __m256i v, bool stream)
{
    if (stream)
        _mm256_stream_si256(reinterpret_cast<__m256i *>(p), v);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

bool streams(const std::uint8_t *out, Store store)
{
    return store == Store::streamed && (reinterpret_cast<std::uintptr_t>(out) & 31) == 0;
}

// Pixels 0–3 and 8–11 of two registers' pixels from the first, 4–7 and
// 12–15 from the second, picked even and odd: the pair averages of pixel
// pairs 0, 1, 4, 5 | 2, 3, 6, 7 (the halves of the registers).
__attribute__((target("avx2"))) inline __m256i pairAverages(__m256i first, __m256i second)
{
    const __m256 a = _mm256_castsi256_ps(first), b = _mm256_castsi256_ps(second);
    const __m256i even = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88));
    const __m256i odd = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xdd));
    return _mm256_avg_epu8(even, odd);
}

// Y of sixteen pixels as 16-bit words, in the order of pairAverages:
// pixels 0–3, 8–11 | 4–7, 12–15. The pixels are made signed so that G's
// factor 129 fits the multiply; the bias puts the offset back.
__attribute__((target("avx2"))) inline __m256i lumaWords(__m256i first, __m256i second)
{
    const __m256i factors = _mm256_set1_epi32(0x00428119); // B 25, G 129, R 66, A 0
    const __m256i flip = _mm256_set1_epi8(char(0x80));
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i a = _mm256_madd_epi16(_mm256_maddubs_epi16(factors, _mm256_xor_si256(first, flip)), ones);
    const __m256i b = _mm256_madd_epi16(_mm256_maddubs_epi16(factors, _mm256_xor_si256(second, flip)), ones);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_packs_epi32(a, b), _mm256_set1_epi16(0x7e80)), 8);
}

// U and V of averaged pixels, as the words of each pixel's dword: U, V.
// One multiply gives U's B and G part and V's R part, the other V's B and
// G part and U's R part; the second's words swapped, the sums line up.
__attribute__((target("avx2"))) inline __m256i chromaWords(__m256i pixels)
{
    const __m256i first = _mm256_set1_epi32(0x0070'b670); // B 112, G −74, R 112, A 0
    const __m256i second = _mm256_set1_epi32(0x00da'a2ee); // B −18, G −94, R −38, A 0
    const __m256i swapped = _mm256_shuffle_epi8(_mm256_maddubs_epi16(pixels, second),
                                                _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13,
                                                                 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
    return _mm256_add_epi16(_mm256_maddubs_epi16(pixels, first), swapped);
}

// The cache line at `offset` from `row` asked for into the second-level
// cache. Kernels ask for the rows after theirs, line by line as they go, so
// that those arrive while they work: the hardware's own prefetching stops at
// every page, and the rows read together are several streams.
__attribute__((target("avx2"))) inline void prefetchLine(const std::uint8_t *row, std::size_t offset)
{
    _mm_prefetch(reinterpret_cast<const char *>(row + offset), _MM_HINT_T1);
}

__attribute__((target("avx2"))) void halveAVX2(const std::uint8_t *top, std::size_t stride, int outWidth,
                                               std::uint8_t *out, Store store)
{
    const bool stream = streams(out, store);
    const std::uint8_t *bottom = top + stride;
    int x = 0;
    for (; x + 8 <= outWidth; x += 8) {
        prefetchLine(top + 4 * stride, 8 * std::size_t(x));
        prefetchLine(top + 5 * stride, 8 * std::size_t(x));
        const __m256i first = _mm256_avg_epu8(load(top + 8 * x), load(bottom + 8 * x));
        const __m256i second = _mm256_avg_epu8(load(top + 8 * x + 32), load(bottom + 8 * x + 32));
        // Outputs 0, 1, 4, 5 | 2, 3, 6, 7 put in order.
        put(out + 4 * x, _mm256_permute4x64_epi64(pairAverages(first, second), 0xd8), stream);
    }
    halveScalar(top, stride, x, outWidth, out);
}

// Eight pixels of a mixed row to six: (3a + b + 2) >> 2 is avg(a, (a + b)
// >> 1) exactly, and (a + b) >> 1 is avg(a, b) less the bit avg rounded up
// with, so each output is a few byte averages of a pixel and its right-hand
// neighbour: no byte shuffles but the last. Outputs in dwords 0–5.
__attribute__((target("avx2"))) inline __m256i threeQuarterPixels(__m256i v)
{
    // Each pixel's right-hand neighbour in its half; the last one's is not needed.
    const __m256i next = _mm256_bsrli_epi128(v, 4);
    const __m256i even = _mm256_avg_epu8(v, next);
    const __m256i floor = _mm256_sub_epi8(even, _mm256_and_si256(_mm256_xor_si256(v, next), _mm256_set1_epi8(1)));
    // Per half: 3:1 of p0, p1; 1:1 of p1, p2; 1:3 of p2, p3.
    const __m256i three = _mm256_blend_epi32(_mm256_avg_epu8(v, floor), even, 0x22);
    return _mm256_permutevar8x32_epi32(_mm256_blend_epi32(three, _mm256_avg_epu8(next, floor), 0x44),
                                       _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

__attribute__((target("avx2"))) void threeQuarterAVX2(const std::uint8_t *source, std::size_t stride, int outWidth,
                                                      std::uint8_t *const out[3])
{
    // Held apart from `out`, which the stores could otherwise change.
    std::uint8_t *const first = out[0], *const second = out[1], *const third = out[2];
    const std::uint8_t *const ahead = source + 8 * stride;
    int x = 0;
    // Eight outputs stored, the last two written over by the next round
    // (or into the rows' room).
    for (int column = 0; x + 6 <= outWidth; x += 6, column += 32) {
        const std::uint8_t *p = source + column;
        if (column % 64 == 0)
            for (std::size_t row = 0; row < 4; ++row)
                prefetchLine(ahead + column, row * stride);
        const __m256i r0 = load(p), r1 = load(p + stride), r2 = load(p + 2 * stride), r3 = load(p + 3 * stride);
        put(first + 4 * x, threeQuarterPixels(_mm256_avg_epu8(r0, _mm256_avg_epu8(r0, r1))), false);
        put(second + 4 * x, threeQuarterPixels(_mm256_avg_epu8(r1, r2)), false);
        put(third + 4 * x, threeQuarterPixels(_mm256_avg_epu8(r3, _mm256_avg_epu8(r3, r2))), false);
    }
    threeQuarterScalar(source, stride, x / 3, outWidth / 3, out);
}

__attribute__((target("avx2"))) void yuy2AVX2(const std::uint8_t *bgra, int width, std::uint8_t *out, Store store)
{
    const bool stream = streams(out, store);
    // (c >> 8) + 128 in the high byte of each word, from the sum c.
    const __m256i bias = _mm256_set1_epi16(short(0x8000));
    const __m256i high = _mm256_set1_epi16(short(0xff00));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i first = load(bgra + 4 * x);
        const __m256i second = load(bgra + 4 * x + 32);
        // A pair's U and V lie under its two luma words.
        const __m256i chroma = _mm256_and_si256(_mm256_add_epi16(chromaWords(pairAverages(first, second)), bias), high);
        const __m256i words = _mm256_or_si256(lumaWords(first, second), chroma);
        put(out + 2 * x, _mm256_permute4x64_epi64(words, 0xd8), stream);
    }
    yuy2Scalar(bgra, x / 2, width / 2, out);
}

__attribute__((target("avx2"))) void nv12AVX2(const std::uint8_t *top, const std::uint8_t *bottom, int width,
                                              std::uint8_t *lumaTop, std::uint8_t *lumaBottom, std::uint8_t *chroma,
                                              Store store)
{
    const bool stream = streams(lumaTop, store) && streams(lumaBottom, store) && streams(chroma, store);
    // Dwords of four bytes in the order the halves of packing left them.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i bias = _mm256_set1_epi8(char(0x80));
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i t[4], b[4];
        for (int k = 0; k < 4; ++k) {
            t[k] = load(top + 4 * x + 32 * k);
            b[k] = load(bottom + 4 * x + 32 * k);
        }
        put(lumaTop + x,
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lumaWords(t[0], t[1]), lumaWords(t[2], t[3])), order),
            stream);
        put(lumaBottom + x,
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lumaWords(b[0], b[1]), lumaWords(b[2], b[3])), order),
            stream);
        // Pairs 0, 1, 4, 5 | 2, 3, 6, 7 and 8, 9, 12, 13 | 10, 11, 14, 15.
        const __m256i low = chromaWords(pairAverages(_mm256_avg_epu8(t[0], b[0]), _mm256_avg_epu8(t[1], b[1])));
        const __m256i high = chromaWords(pairAverages(_mm256_avg_epu8(t[2], b[2]), _mm256_avg_epu8(t[3], b[3])));
        const __m256i uv = _mm256_packs_epi16(_mm256_srai_epi16(low, 8), _mm256_srai_epi16(high, 8));
        put(chroma + x, _mm256_permutevar8x32_epi32(_mm256_add_epi8(uv, bias), order), stream);
    }
    nv12Scalar(top, bottom, x / 2, width / 2, lumaTop, lumaBottom, chroma);
}

__attribute__((target("avx2"))) void copyAVX2(const std::uint8_t *in, std::size_t bytes, std::uint8_t *out, Store store)
{
    if (!streams(out, store)) {
        std::memcpy(out, in, bytes);
        return;
    }
    std::size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        const __m256i a = load(in + i), b = load(in + i + 32);
        _mm256_stream_si256(reinterpret_cast<__m256i *>(out + i), a);
        _mm256_stream_si256(reinterpret_cast<__m256i *>(out + i + 32), b);
    }
    std::memcpy(out + i, in + i, bytes - i);
}

#endif

void halvePlain(const std::uint8_t *top, std::size_t stride, int outWidth, std::uint8_t *out, Store)
{
    halveScalar(top, stride, 0, outWidth, out);
}

void threeQuarterPlain(const std::uint8_t *source, std::size_t stride, int outWidth, std::uint8_t *const out[3])
{
    threeQuarterScalar(source, stride, 0, outWidth / 3, out);
}

void yuy2Plain(const std::uint8_t *bgra, int width, std::uint8_t *out, Store)
{
    yuy2Scalar(bgra, 0, width / 2, out);
}

void nv12Plain(const std::uint8_t *top, const std::uint8_t *bottom, int width, std::uint8_t *lumaTop,
               std::uint8_t *lumaBottom, std::uint8_t *chroma, Store)
{
    nv12Scalar(top, bottom, 0, width / 2, lumaTop, lumaBottom, chroma);
}

void copyPlain(const std::uint8_t *in, std::size_t bytes, std::uint8_t *out, Store)
{
    std::memcpy(out, in, bytes);
}

struct Kernels {
    decltype(&halvePlain) halve = halvePlain;
    decltype(&threeQuarterPlain) threeQuarter = threeQuarterPlain;
    decltype(&yuy2Plain) yuy2 = yuy2Plain;
    decltype(&nv12Plain) nv12 = nv12Plain;
    decltype(&copyPlain) copy = copyPlain;
};

Kernels chosenKernels()
{
    Kernels k;
#ifdef QUORVEL_BRIDGEROWS_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        k.halve = halveAVX2;
        k.threeQuarter = threeQuarterAVX2;
        k.yuy2 = yuy2AVX2;
        k.nv12 = nv12AVX2;
        k.copy = copyAVX2;
    }
#endif
    return k;
}

Kernels &kernels()
{
    static Kernels chosen = chosenKernels();
    return chosen;
}

} // namespace

void halveRows(const std::uint8_t *top, std::size_t stride, int outWidth, std::uint8_t *out, Store store)
{
    kernels().halve(top, stride, outWidth, out, store);
}

void threeQuarterRows(const std::uint8_t *source, std::size_t stride, int outWidth, std::uint8_t *const out[3])
{
    kernels().threeQuarter(source, stride, outWidth, out);
}

void toYuy2(const std::uint8_t *bgra, int width, std::uint8_t *out, Store store)
{
    kernels().yuy2(bgra, width, out, store);
}

void toNv12(const std::uint8_t *top, const std::uint8_t *bottom, int width, std::uint8_t *lumaTop,
            std::uint8_t *lumaBottom, std::uint8_t *chroma, Store store)
{
    kernels().nv12(top, bottom, width, lumaTop, lumaBottom, chroma, store);
}

void copy(const std::uint8_t *in, std::size_t bytes, std::uint8_t *out, Store store)
{
    kernels().copy(in, bytes, out, store);
}

void usePlainForms(bool plain)
{
    kernels() = plain ? Kernels() : chosenKernels();
}

void fence()
{
#ifdef QUORVEL_BRIDGEROWS_X86
    _mm_sfence();
#endif
}

} // namespace quorvel::bridgerows
