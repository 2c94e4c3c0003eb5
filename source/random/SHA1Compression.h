#pragma once

// The SHA-1 block compressions behind SHA1.h; only SHA1.cpp calls them.

#include "random/SHA1.h"

// The SHA extensions are used with GCC-style compilers (GCC, clang, MinGW-w64) on x86-64;
// everywhere else the portable compression is the only one.
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
#define NOTEWEFT_SHA1_HAS_X86_EXTENSIONS 1
#else
#define NOTEWEFT_SHA1_HAS_X86_EXTENSIONS 0
#endif

namespace sha1::detail
{
/** Runs the 80 rounds over one block from the state `in` and writes the new state to `out`
    (which may be `in`). */
void compressPortable(const Words& in, const BlockWords& block, Words& out) noexcept;

#if NOTEWEFT_SHA1_HAS_X86_EXTENSIONS
/** The same with the SHA instructions; call only when shaExtensionsAvailable(). */
void compressWithShaExtensions(const Words& in, const BlockWords& block, Words& out) noexcept;

/** The same for `count` blocks (1 to maxMessagesSideBySide) at once, each from the state
    `in`: outs[i] is the compression of blocks[i]. The rounds of all blocks run interleaved,
    so that the CPU works on the others while each round instruction waits for the one
    before it. */
void compressSideBySideWithShaExtensions(const Words& in, const BlockWords* blocks, Words* outs,
                                         int count) noexcept;

/** CPUID: SHA (leaf 7, EBX bit 29) with SSSE3 and SSE4.1, which the code also uses. */
bool shaExtensionsAvailable() noexcept;
#endif
} // namespace sha1::detail
