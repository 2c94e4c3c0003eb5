#pragma once

#include "random/SHA1.h"

#include <gtest/gtest.h>

#include <string>

namespace noteweft
{

/** A fixture for tests that switch the SHA-1 compression: the one chosen at start-up is back
    in place after each test. */
template <typename Base> class RestoresCompression : public Base
{
protected:
    void TearDown() override { sha1::useCompression(startUpChoice); }

    const sha1::Compression startUpChoice = sha1::activeCompression();
};

using CompressionSwitchingTest = RestoresCompression<::testing::Test>;

/** A test run once with each SHA-1 compression: the portable code everywhere, the SHA
    extensions where the CPU has them (skipped, with a message, where it has not). */
class CompressionTest : public RestoresCompression<::testing::TestWithParam<sha1::Compression>>
{
protected:
    void SetUp() override
    {
        if (!sha1::useCompression(GetParam()))
            GTEST_SKIP() << "this CPU has no SHA extensions (CPUID leaf 7, EBX bit 29): only the "
                            "portable SHA-1 compression is tested here";
    }
};

inline const auto bothCompressions =
    ::testing::Values(sha1::Compression::portable, sha1::Compression::shaExtensions);

inline std::string compressionName(const ::testing::TestParamInfo<sha1::Compression>& info)
{
    return info.param == sha1::Compression::portable ? "Portable" : "ShaExtensions";
}

inline const char* const noShaExtensionsMessage =
    "this CPU has no SHA extensions (CPUID leaf 7, EBX bit 29): nothing to compare the portable "
    "SHA-1 compression with";
} // namespace noteweft
