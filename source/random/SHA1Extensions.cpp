#include "random/SHA1Compression.h"

#if NOTEWEFT_SHA1_HAS_X86_EXTENSIONS

#include <cpuid.h>
#include <immintrin.h>

#include <utility>

// Only these functions are compiled for the SHA instructions; the rest of the build keeps
// the baseline x86-64 target and the module loads on any x86-64 CPU.
#define NOTEWEFT_SHA_TARGET __attribute__((target("sha,sse4.1")))

namespace sha1::detail
{
namespace
{
/** The message words of a group of four rounds, from those of the four groups before it:
    W[t] = rotl1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]) for four t at once. */
NOTEWEFT_SHA_TARGET inline __m128i nextWords(__m128i minus4, __m128i minus3, __m128i minus2,
                                             __m128i minus1) noexcept
{
    return _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(minus4, minus3), minus2), minus1);
}

/** Four rounds of round function `function` (0..3 for rounds 0-19, 20-39, 40-59, 60-79).
    The e of these rounds is a of the state before the previous four, rotated: sha1nexte
    adds it to the words. `abcdBefore` then holds the state before these rounds. */
template <int function>
NOTEWEFT_SHA_TARGET inline void fourRounds(__m128i& abcd, __m128i& abcdBefore, __m128i words) noexcept
{
    const __m128i eWithWords = _mm_sha1nexte_epu32(abcdBefore, words);
    abcdBefore = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, eWithWords, function);
}

/** Message words 4i..4i+3, the first in the highest lane, where the SHA instructions keep a. */
NOTEWEFT_SHA_TARGET inline __m128i messageWords(const BlockWords& block, std::size_t i) noexcept
{
    // Read with two 8-byte loads, as the words were written: a 16-byte load across two
    // 8-byte stores cannot take its data from the store buffer and waits until the stores
    // reach the cache. The empty asm keeps the compiler from merging the two loads.
    std::uint64_t high = block[2 * i], low = block[2 * i + 1];
    asm("" : "+r"(high), "+r"(low));
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

/** The state of one block's compression while it runs side by side with others. */
struct Chain
{
    __m128i abcd;
    __m128i abcdBefore;
    __m128i words[4];
};

/** Four rounds of every chain: group `group` (0 to 19) covers rounds 4 * group to
    4 * group + 3. From group 4 on, each group's words are made from those of the four
    groups before it, in the slot the oldest of them leaves. */
template <int group, int count>
NOTEWEFT_SHA_TARGET inline __attribute__((always_inline)) void roundGroup(Chain (&chains)[count]) noexcept
{
    constexpr int slot = group % 4;
#pragma GCC unroll 8
    for (int j = 0; j < count; ++j)
    {
        auto& w = chains[j].words;
        if constexpr (group >= 4)
            w[slot] = nextWords(w[slot], w[(slot + 1) % 4], w[(slot + 2) % 4], w[(slot + 3) % 4]);
        fourRounds<group / 5>(chains[j].abcd, chains[j].abcdBefore, w[slot]);
    }
}

template <int count, int... groups>
NOTEWEFT_SHA_TARGET inline __attribute__((always_inline)) void
roundGroupsFrom1(Chain (&chains)[count], std::integer_sequence<int, groups...>) noexcept
{
    (roundGroup<groups + 1>(chains), ...);
}

template <int count>
NOTEWEFT_SHA_TARGET void compressSideBySide(const Words& in, const BlockWords* blocks, Words* outs) noexcept
{
    const __m128i abcdStart =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data())), 0x1b);
    const __m128i eStart = _mm_set_epi32(static_cast<int>(in[4]), 0, 0, 0);

    Chain chains[count];
#pragma GCC unroll 8
    for (int j = 0; j < count; ++j)
    {
        for (std::size_t i = 0; i < 4; ++i)
            chains[j].words[i] = messageWords(blocks[j], i);
        chains[j].abcdBefore = abcdStart;
        chains[j].abcd = _mm_sha1rnds4_epu32(abcdStart, _mm_add_epi32(eStart, chains[j].words[0]), 0);
    }
    roundGroupsFrom1(chains, std::make_integer_sequence<int, 19>{});

#pragma GCC unroll 8
    for (int j = 0; j < count; ++j)
    {
        const __m128i e = _mm_sha1nexte_epu32(chains[j].abcdBefore, eStart);
        const __m128i abcd = _mm_shuffle_epi32(_mm_add_epi32(chains[j].abcd, abcdStart), 0x1b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(outs[j].data()), abcd);
        outs[j][4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
    }
}
} // namespace

NOTEWEFT_SHA_TARGET void compressSideBySideWithShaExtensions(const Words& in, const BlockWords* blocks,
                                                             Words* outs, int count) noexcept
{
    // Five at most: beyond that the chains' registers no longer fit and more chains no
    // longer overlap better.
    switch (count)
    {
    case 1:
        return compressWithShaExtensions(in, blocks[0], outs[0]);
    case 2:
        return compressSideBySide<2>(in, blocks, outs);
    case 3:
        return compressSideBySide<3>(in, blocks, outs);
    case 4:
        return compressSideBySide<4>(in, blocks, outs);
    case 5:
        return compressSideBySide<5>(in, blocks, outs);
    default:
        for (int j = 0; j < count; ++j)
            compressWithShaExtensions(in, blocks[j], outs[j]);
    }
}

NOTEWEFT_SHA_TARGET void compressWithShaExtensions(const Words& in, const BlockWords& block,
                                                   Words& out) noexcept
{
    // a, b, c, d from the highest lane down; e alone in the highest lane of its own register.
    const __m128i abcdStart =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data())), 0x1b);
    const __m128i eStart = _mm_set_epi32(static_cast<int>(in[4]), 0, 0, 0);

    __m128i w0 = messageWords(block, 0);
    __m128i w1 = messageWords(block, 1);
    __m128i w2 = messageWords(block, 2);
    __m128i w3 = messageWords(block, 3);

    __m128i abcd = abcdStart;
    __m128i abcdBefore = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, _mm_add_epi32(eStart, w0), 0); // rounds 0-3
    fourRounds<0>(abcd, abcdBefore, w1);
    fourRounds<0>(abcd, abcdBefore, w2);
    fourRounds<0>(abcd, abcdBefore, w3);
    w0 = nextWords(w0, w1, w2, w3);
    fourRounds<0>(abcd, abcdBefore, w0); // rounds 16-19

    w1 = nextWords(w1, w2, w3, w0);
    fourRounds<1>(abcd, abcdBefore, w1);
    w2 = nextWords(w2, w3, w0, w1);
    fourRounds<1>(abcd, abcdBefore, w2);
    w3 = nextWords(w3, w0, w1, w2);
    fourRounds<1>(abcd, abcdBefore, w3);
    w0 = nextWords(w0, w1, w2, w3);
    fourRounds<1>(abcd, abcdBefore, w0);
    w1 = nextWords(w1, w2, w3, w0);
    fourRounds<1>(abcd, abcdBefore, w1); // rounds 36-39

    w2 = nextWords(w2, w3, w0, w1);
    fourRounds<2>(abcd, abcdBefore, w2);
    w3 = nextWords(w3, w0, w1, w2);
    fourRounds<2>(abcd, abcdBefore, w3);
    w0 = nextWords(w0, w1, w2, w3);
    fourRounds<2>(abcd, abcdBefore, w0);
    w1 = nextWords(w1, w2, w3, w0);
    fourRounds<2>(abcd, abcdBefore, w1);
    w2 = nextWords(w2, w3, w0, w1);
    fourRounds<2>(abcd, abcdBefore, w2); // rounds 56-59

    w3 = nextWords(w3, w0, w1, w2);
    fourRounds<3>(abcd, abcdBefore, w3);
    w0 = nextWords(w0, w1, w2, w3);
    fourRounds<3>(abcd, abcdBefore, w0);
    w1 = nextWords(w1, w2, w3, w0);
    fourRounds<3>(abcd, abcdBefore, w1);
    w2 = nextWords(w2, w3, w0, w1);
    fourRounds<3>(abcd, abcdBefore, w2);
    w3 = nextWords(w3, w0, w1, w2);
    fourRounds<3>(abcd, abcdBefore, w3); // rounds 76-79

    // After round 79, e is a from before round 76, rotated; sha1nexte adds it to e's start.
    const __m128i e = _mm_sha1nexte_epu32(abcdBefore, eStart);
    abcd = _mm_shuffle_epi32(_mm_add_epi32(abcd, abcdStart), 0x1b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data()), abcd);
    out[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

bool shaExtensionsAvailable() noexcept
{
    constexpr unsigned ssse3InEcx = 1u << 9, sse41InEcx = 1u << 19; // leaf 1
    constexpr unsigned shaInEbx = 1u << 29;                         // leaf 7, subleaf 0

    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & ssse3InEcx) == 0 || (ecx & sse41InEcx) == 0)
        return false;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0)
        return false;
    return (ebx & shaInEbx) != 0;
}
} // namespace sha1::detail

#endif
