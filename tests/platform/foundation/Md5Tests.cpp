/*
 * Checks md5Hex against known digests and its byte and text forms against each other.
 */
#include "foundation/Md5.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tessaly;

TEST(Md5Test, KnownVectors)
{
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(Md5Test, BytesAndTextAgreeIncludingNulAndHighBytes)
{
    std::vector<std::uint8_t> bytes { 'a', 0, 0xFF, 'b' };
    // The length is explicit because of the NUL, and the literal is split so that \xFF does not
    // take in the b.
    EXPECT_EQ(md5Hex(bytes),
        md5Hex(std::string_view("a\0\xFF"
                                "b",
            4)));
    EXPECT_NE(md5Hex(bytes), md5Hex("a"));
}
