// Sampling rows at other widths (see PixelRows.h): each output pixel mixes
// a pair of neighbouring source pixels.
#include "Quorvel/pipeline/PixelRows.h"
#include "Quorvel/pipeline/PixelRowsScalar.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set for x86 targets only. On other processors the scalar loop produces every row, and groups
// passed to sampleRow go unused.
#define QUORVEL_PIXELROWS_X86 1
#endif

namespace quorvel::pixelrows {

namespace {

// The form whose bytes the vector kernels must reproduce, and the one that finishes their tails.
// Callers then advance `samples` and `out` but not `in`, since each index counts from the start of
// the source row. A count of 0 does nothing.
void sampleScalar(const std::uint32_t *in, const Sample *samples, int count, std::uint32_t *out)
{
    for (int i = 0; i < count; ++i)
        out[i] = mixPixel(in[samples[i].index], in[samples[i].index + 1], samples[i].weight);
}

#ifdef QUORVEL_PIXELROWS_X86

// Needs no prepared groups: each output fetches its own source pair, so the indices may jump about
// freely. It is also the fallback behind the grouped kernels.
void sampleSSE2(const std::uint32_t *in, const Sample *samples, int count, std::uint32_t *out)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    // The 16-bit weights of two output pixels: (256 − w) for the first
    // source pixel's four bytes, w for the second's.
    const auto weights = [](std::uint32_t w) {
        const __m128i inverse = _mm_set1_epi16(short(256 - w)), weight = _mm_set1_epi16(short(w));
        return _mm_unpacklo_epi64(inverse, weight);
    };
    // Two output pixels as 16-bit sums.
    const auto pair = [&](const Sample &a, const Sample &b) {
        // Reads exactly eight bytes, the pixels `index` and `index + 1`, so a pair that ends the
        // row is still read within it.
        const __m128i pa = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + a.index));
        const __m128i pb = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + b.index));
        // Widened to 16 bits, the first pixel fills the low four lanes and the second the high
        // four, the layout weights() returns. A product is at most 255 × 256 = 65280, which fits
        // an unsigned lane.
        const __m128i ma = _mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), weights(a.weight));
        const __m128i mb = _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), weights(b.weight));
        // Adds each output's two halves, leaving output a in the low four lanes and b in the high
        // four. Bytes 100 and 200 at weight 64 give 19200 + 12800 = 32000, then (32000 + 128) >> 8
        // = 125. The shift must be the logical one, because sums can pass 32767 and would count as
        // negative in an arithmetic shift.
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(ma, mb), _mm_unpackhi_epi64(ma, mb));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i first = pair(samples[i], samples[i + 1]);
        const __m128i second = pair(samples[i + 2], samples[i + 3]);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(first, second));
    }
    // One to three outputs may remain, too few for a full store of four.
    sampleScalar(in, samples + i, count - i, out + i);
}

// One group: its four source pixels shuffled into the first and second
// pixel of each output, mixed in 16 bits, and four outputs stored; the
// outputs past the group's own are written over by the next group.
__attribute__((target("ssse3"))) inline __m128i groupSSSE3(const std::uint32_t *in, const SampleGroups &groups,
                                                           std::size_t g)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const auto at = [g](const auto &vector, std::size_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(vector.data() + 16 * g + offset));
    };
    // Reads 16 bytes whatever the group needs. groupSamples places the start at least four pixels
    // before the end of the source width it was given, so the row must be at least that wide.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + groups.starts[g]));
    const __m128i a = _mm_shuffle_epi8(v, at(groups.firsts, 0)), b = _mm_shuffle_epi8(v, at(groups.seconds, 0));
    // The offset passed to at() counts elements, not bytes: 0 finds the 16-bit weights of outputs
    // 0 and 1, and 8 those of outputs 2 and 3, matching the low and high unpacks.
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), at(groups.inverses, 0)),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), at(groups.weights, 0)));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), at(groups.inverses, 8)),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), at(groups.weights, 8)));
    return _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(lo, half), 8), _mm_srli_epi16(_mm_add_epi16(hi, half), 8));
}

// Groups must be stored in ascending order, since each store writes four pixels even when its
// group owns fewer. With a group of three at output 0 and the next at 3, the first store also
// writes output 3 and the second then corrects it. `count` must be the one the groups were made
// with, or the last store could pass the end of `out`.
__attribute__((target("ssse3"))) void groupsSSSE3(const std::uint32_t *in, const Sample *samples,
                                                  const SampleGroups &groups, int count, std::uint32_t *out)
{
    for (std::size_t g = 0; g < groups.starts.size(); ++g)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + groups.outputs[g]), groupSSSE3(in, groups, g));
    // Besides finishing the row, this replaces the surplus outputs of the last group, so it has to
    // come after the loop.
    sampleScalar(in, samples + groups.covered, count - groups.covered, out + groups.covered);
}

// One group of halved weights: each output byte's two source bytes side by
// side, multiplied and added in one step (see mixHalved256).
__attribute__((target("ssse3"))) inline __m128i pairGroupSSSE3(const std::uint32_t *in, const SampleGroups &groups,
                                                               std::size_t g)
{
    const auto at = [g](const auto &vector) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(vector.data() + 16 * g));
    };
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + groups.starts[g]));
    // Multiplying by 256 with mulhrs computes (x + 64) >> 7, the halved form of (2x + 128) >> 8.
    // For bytes 100 and 200 at weight 64 the halves are 96 and 32: 9600 + 6400 = 16000, and 16064
    // >> 7 = 125, as in the full-weight form.
    const __m128i round = _mm_set1_epi16(256);
    // maddubs takes its first operand as unsigned and its second as signed, so pixels must come
    // first and weights second. The halves of a pair add up to 128, so a sum is at most 255 × 128
    // = 32640 and never saturates.
    const __m128i lo = _mm_maddubs_epi16(_mm_shuffle_epi8(v, at(groups.pairsLow)), at(groups.halvesLow));
    const __m128i hi = _mm_maddubs_epi16(_mm_shuffle_epi8(v, at(groups.pairsHigh)), at(groups.halvesHigh));
    return _mm_packus_epi16(_mm_mulhrs_epi16(lo, round), _mm_mulhrs_epi16(hi, round));
}

__attribute__((target("ssse3"))) void pairGroupsSSSE3(const std::uint32_t *in, const Sample *samples,
                                                      const SampleGroups &groups, int count, std::uint32_t *out)
{
    for (std::size_t g = 0; g < groups.starts.size(); ++g)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + groups.outputs[g]), pairGroupSSSE3(in, groups, g));
    sampleScalar(in, samples + groups.covered, count - groups.covered, out + groups.covered);
}

__attribute__((target("avx2"))) inline __m256i load(const void *p)
{
    return _mm256_loadu_si256(static_cast<const __m256i *>(p));
}

// The source pixels of groups g and g + 1, one per 128-bit half.
__attribute__((target("avx2"))) inline __m256i twoGroups(const std::uint32_t *in, const SampleGroups &groups,
                                                         std::size_t g)
{
    // Group g + 1 must exist, so callers loop while g + 2 <= n. The cast leaves the upper half
    // undefined until the insert fills it.
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + groups.starts[g]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + groups.starts[g + 1])), 1);
}

// The outputs of groups g and g + 1, in order: the second group's store
// covers what the first left over.
__attribute__((target("avx2"))) inline void storeTwoGroups(__m256i mixed, const SampleGroups &groups, std::size_t g,
                                                           std::uint32_t *out)
{
    // The lower half goes first: in the other order, its surplus pixels would overwrite outputs
    // that belong to group g + 1.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + groups.outputs[g]), _mm256_castsi256_si128(mixed));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + groups.outputs[g + 1]), _mm256_extracti128_si256(mixed, 1));
}

// Two groups of halved weights at a time, one per 128-bit half.
__attribute__((target("avx2"))) void pairGroupsAVX2(const std::uint32_t *in, const Sample *samples,
                                                    const SampleGroups &groups, int count, std::uint32_t *out)
{
    const __m256i round = _mm256_set1_epi16(256);
    const std::size_t n = groups.starts.size();
    std::size_t g = 0;
    for (; g + 2 <= n; g += 2) {
        const std::size_t at = 16 * g;
        const __m256i v = twoGroups(in, groups, g);
        // One 32-byte load takes the shuffle bytes of both groups. The 256-bit shuffle works
        // within each 128-bit half, so indices 0–15 still refer to that group's own four pixels.
        const __m256i lo = _mm256_maddubs_epi16(_mm256_shuffle_epi8(v, load(groups.pairsLow.data() + at)),
                                                load(groups.halvesLow.data() + at));
        const __m256i hi = _mm256_maddubs_epi16(_mm256_shuffle_epi8(v, load(groups.pairsHigh.data() + at)),
                                                load(groups.halvesHigh.data() + at));
        const __m256i mixed = _mm256_packus_epi16(_mm256_mulhrs_epi16(lo, round), _mm256_mulhrs_epi16(hi, round));
        storeTwoGroups(mixed, groups, g, out);
    }
    // An odd last group has no partner and goes through the 128-bit form, which gives the same
    // bytes.
    for (; g < n; ++g)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + groups.outputs[g]), pairGroupSSSE3(in, groups, g));
    sampleScalar(in, samples + groups.covered, count - groups.covered, out + groups.covered);
}

// Two groups at a time, one per 128-bit half.
__attribute__((target("avx2"))) void groupsAVX2(const std::uint32_t *in, const Sample *samples,
                                                const SampleGroups &groups, int count, std::uint32_t *out)
{
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128);
    const std::size_t n = groups.starts.size();
    std::size_t g = 0;
    for (; g + 2 <= n; g += 2) {
        const std::size_t at = 16 * g;
        const __m256i v = twoGroups(in, groups, g);
        const __m256i a = _mm256_shuffle_epi8(v, load(groups.firsts.data() + at));
        const __m256i b = _mm256_shuffle_epi8(v, load(groups.seconds.data() + at));
        // Per half: outputs 0, 1 unpack low and 2, 3 high; each group keeps
        // their weights in its two halves of 16 values.
        const __m256i inverses0 = load(groups.inverses.data() + at), inverses1 = load(groups.inverses.data() + at + 16);
        const __m256i weights0 = load(groups.weights.data() + at), weights1 = load(groups.weights.data() + at + 16);
        // Each group's 16-bit weights fill a whole 256-bit register, while the unpacked pixels
        // hold one group per half. Selector 0x20 joins the low halves of both registers (outputs
        // 0, 1 of each group), and 0x31 the high halves (outputs 2, 3).
        const __m256i lo = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_permute2x128_si256(inverses0, inverses1, 0x20)),
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), _mm256_permute2x128_si256(weights0, weights1, 0x20)));
        const __m256i hi = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_permute2x128_si256(inverses0, inverses1, 0x31)),
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), _mm256_permute2x128_si256(weights0, weights1, 0x31)));
        const __m256i mixed = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, half), 8),
                                                  _mm256_srli_epi16(_mm256_add_epi16(hi, half), 8));
        storeTwoGroups(mixed, groups, g, out);
    }
    for (; g < n; ++g)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + groups.outputs[g]), groupSSSE3(in, groups, g));
    sampleScalar(in, samples + groups.covered, count - groups.covered, out + groups.covered);
}

// Has the grouped signature but works from `samples` alone, which is why callers must pass the
// samples even when they have groups.
void groupsUnavailable(const std::uint32_t *in, const Sample *samples, const SampleGroups &, int count,
                       std::uint32_t *out)
{
    sampleSSE2(in, samples, count, out);
}

// Both pointers start at the fallback, so the table can be called even when neither instruction
// set is found.
struct Kernels {
    decltype(&groupsAVX2) groups = groupsUnavailable;
    decltype(&groupsAVX2) pairGroups = groupsUnavailable;
};

const Kernels &kernels()
{
    // Chosen once, on the first call; initialisation of a local static is thread-safe, and later
    // calls only read it.
    static const Kernels chosen = [] {
        Kernels k;
        __builtin_cpu_init();
        if (__builtin_cpu_supports("ssse3")) {
            k.groups = groupsSSSE3;
            k.pairGroups = pairGroupsSSSE3;
        }
        // Tested after SSSE3 so that the wider kernels replace the narrower ones when both are
        // present.
        if (__builtin_cpu_supports("avx2")) {
            k.groups = groupsAVX2;
            k.pairGroups = pairGroupsAVX2;
        }
        return k;
    }();
    return chosen;
}

#endif

} // namespace

void sampleRow(const std::uint32_t *in, const Sample *samples, int count, std::uint32_t *out)
{
#ifdef QUORVEL_PIXELROWS_X86
    sampleSSE2(in, samples, count, out);
#else
    sampleScalar(in, samples, count, out);
#endif
}

// Takes outputs greedily from left to right. Each sample's index must lie between 0 and
// sourceWidth − 2. The result depends only on the samples, the count and the width, so it serves
// every row of the same geometry.
SampleGroups groupSamples(const Sample *samples, int count, int sourceWidth)
{
    SampleGroups groups;
    // A four-pixel load cannot fit in so short a row. With no groups, sampleRow falls back to the
    // ungrouped form.
    if (sourceWidth < 4)
        return groups;
    // The layout is chosen for the whole row: a single odd weight puts every group on the 16-bit
    // form.
    groups.halved = std::all_of(samples, samples + count, [](const Sample &s) { return s.weight % 2 == 0; });
    int i = 0;
    // Every group stores four outputs, so it must start four before the end.
    while (i + 4 <= count) {
        // As many outputs as find both their pixels among four neighbours.
        int low = samples[i].index, high = samples[i].index + 1;
        // Indices 0, 0, 1, 1 span pixels 0 to 2 and make one group of four. Indices 0, 2, 4, 6
        // stop at two, because the third output needs pixel 5, outside the four that start at 0.
        // The loop's bound keeps i + n below `count`.
        int n = 1;
        while (n < 4) {
            const int nextLow = std::min(low, samples[i + n].index);
            const int nextHigh = std::max(high, samples[i + n].index + 1);
            if (nextHigh - nextLow > 3)
                break;
            low = nextLow;
            high = nextHigh;
            ++n;
        }
        // The load stays in the row: near its end it starts earlier.
        const int start = std::min(low, sourceWidth - 4);
        // Every per-group vector in use grows by 16 elements per group, so this one offset
        // addresses them all.
        const std::size_t at = groups.starts.size() * 16;
        groups.outputs.push_back(i);
        groups.starts.push_back(start);
        if (groups.halved) {
            for (auto *vector : {&groups.pairsLow, &groups.pairsHigh})
                vector->resize(at + 16, 0);
            for (auto *vector : {&groups.halvesLow, &groups.halvesHigh})
                vector->resize(at + 16, 0);
        } else {
            for (auto *vector : {&groups.firsts, &groups.seconds})
                vector->resize(at + 16, 0);
            for (auto *vector : {&groups.inverses, &groups.weights})
                vector->resize(at + 16, 0);
        }
        for (int j = 0; j < 4; ++j) {
            // Outputs past the group's own are written over later; they
            // repeat its last one.
            const Sample &sample = samples[i + std::min(j, n - 1)];
            // Lies between 0 and 2, so the second pixel is at most 3 and the shuffle bytes at most
            // 15. In a row of 10 pixels, a group whose lowest pixel is 8 starts at 6, and index 8
            // becomes 2, bytes 8–11 and 12–15.
            const int a = sample.index - start;
            if (groups.halved) {
                // A weight of 0 or 256 takes one pixel twice, half each:
                // 128 does not fit a signed byte.
                const int first = sample.weight == 256 ? a + 1 : a;
                const int second = sample.weight == 0 ? a : a + 1;
                // Other even weights halve to 1–127, and so does their complement to 128. At
                // weight 256 a byte of 200 gives 64 × 200 twice, 25600, which rounds back to
                // exactly 200.
                const int half = sample.weight == 0 || sample.weight == 256 ? 64 : int(sample.weight / 2);
                auto &pairs = j < 2 ? groups.pairsLow : groups.pairsHigh;
                auto &halves = j < 2 ? groups.halvesLow : groups.halvesHigh;
                for (int byte = 0; byte < 4; ++byte) {
                    // Eight bytes per output, two per output byte: output 3, byte 2 lands at 8 + 4
                    // = 12 of the high vector. This order makes the packed result come out as
                    // consecutive pixels.
                    const std::size_t k = at + 8 * std::size_t(j % 2) + 2 * std::size_t(byte);
                    pairs[k] = std::uint8_t(4 * first + byte);
                    pairs[k + 1] = std::uint8_t(4 * second + byte);
                    halves[k] = std::int8_t(128 - half);
                    halves[k + 1] = std::int8_t(half);
                }
                continue;
            }
            for (int byte = 0; byte < 4; ++byte) {
                const std::size_t k = at + 4 * std::size_t(j) + std::size_t(byte);
                groups.firsts[k] = std::uint8_t(4 * a + byte);
                groups.seconds[k] = std::uint8_t(4 * (a + 1) + byte);
                groups.inverses[k] = std::int16_t(256 - sample.weight);
                groups.weights[k] = std::int16_t(sample.weight);
            }
        }
        // Advances by the group's own outputs only, so the next group starts on the first surplus
        // one.
        i += n;
    }
    groups.covered = i;
    return groups;
}

// The groups must come from these same samples and this count.
void sampleRow(const std::uint32_t *in, const Sample *samples, const SampleGroups &groups, int count,
               std::uint32_t *out)
{
#ifdef QUORVEL_PIXELROWS_X86
    // Empty groups mean fewer than four outputs or a source narrower than four pixels; both take
    // the plain path below.
    if (!groups.starts.empty()) {
        (groups.halved ? kernels().pairGroups : kernels().groups)(in, samples, groups, count, out);
        return;
    }
#else
    (void)groups;
#endif
    sampleRow(in, samples, count, out);
}

} // namespace quorvel::pixelrows
