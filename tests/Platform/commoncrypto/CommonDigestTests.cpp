/*
 * Compares SHA-1 and MD5 digests, written as hex text, with known values, and checks that SHA-1
 * fed in pieces through Init, Update and Final equals the one-shot call on the same bytes.
 */
#include "Platform/commoncrypto/CommonDigest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
std::string Hex(const uint8_t* digest, int length)
{
    std::string text;
    char pair[3];
    for (int i = 0; i < length; ++i)
    {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}
} // namespace

TEST(CommonDigest, KnownDigestsOfEmptyAndShortBuffers)
{
    struct Case
    {
        const char* input;
        const char* sha1;
        // Null where an input is checked for SHA-1 alone.
        const char* md5;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72"},
        {"bundle.dat@3", "adf7f877764683ea37f9019fe55f33971925aa62", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        uint8_t sha1[CC_SHA1_DIGEST_LENGTH];
        EXPECT_EQ(c.sha1, Hex(CC_SHA1(c.input, std::string(c.input).size(), sha1), CC_SHA1_DIGEST_LENGTH));
        if (c.md5)
        {
            uint8_t md5[CC_MD5_DIGEST_LENGTH];
            EXPECT_EQ(c.md5, Hex(CC_MD5(c.input, std::string(c.input).size(), md5), CC_MD5_DIGEST_LENGTH));
        }
    }
}

TEST(CommonDigest, IncrementalSha1EqualsOneShotAcrossUpdates)
{
    std::string text(100000, 'x');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 7);
    CC_SHA1_CTX context;
    ASSERT_EQ(1, CC_SHA1_Init(&context));
    // SHA-1 works on blocks of 64 bytes. After an empty piece, 1 + 63 fills a block exactly, 64 is
    // a whole block, 65 leaves one byte over, and 99807 brings the sum of 193 to 100000. A new
    // piece size must keep that sum.
    size_t pieces[] = {0, 1, 63, 64, 65, 99807};
    size_t at = 0;
    for (size_t piece : pieces)
    {
        ASSERT_EQ(1, CC_SHA1_Update(&context, text.data() + at, piece));
        at += piece;
    }
    ASSERT_EQ(text.size(), at);
    uint8_t incremental[CC_SHA1_DIGEST_LENGTH];
    uint8_t oneShot[CC_SHA1_DIGEST_LENGTH];
    ASSERT_EQ(1, CC_SHA1_Final(incremental, &context));
    EXPECT_EQ(Hex(CC_SHA1(text.data(), text.size(), oneShot), 20), Hex(incremental, 20));
    // Final also has to clear the state pointer of the context.
    EXPECT_EQ(nullptr, context.state);
}
