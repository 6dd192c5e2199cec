/*
 * Checks percent-encoding in both directions: each of the 256 byte values is escaped, compared
 * with its expected form and decoded back. A table of strings and a set of malformed escapes then
 * cover multi-byte text, form pairs and decoding errors. The decoder's result is unwrapped with
 * value() for good input and tested as false for bad input.
 */
#include "foundation/UrlEncoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tessaly {
namespace {

TEST(UrlEncoding, OnlyTheUnreservedSetStaysEveryOtherByteIsUpperCaseHex)
{
    // The whole byte range, pinned: exactly 66 characters pass unchanged.
    const std::string unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    int kept = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const std::string escaped = UrlEncoding::escape(one);
        if (unreserved.find(static_cast<char>(byte)) != std::string::npos && byte != 0) {
            EXPECT_EQ(escaped, one) << byte;
            ++kept;
        } else {
            // Three characters and the terminator: byte 10 gives %0A, the doubled percent sign
            // printing one.
            char expected[4];
            std::snprintf(expected, sizeof expected, "%%%02X", byte);
            EXPECT_EQ(escaped, expected) << byte;
        }
        EXPECT_EQ(UrlEncoding::unescape(escaped).value(), one) << byte;
    }
    EXPECT_EQ(kept, 66);
}

TEST(UrlEncoding, Examples)
{
    const std::pair<std::string, std::string> cases[] = {
        { "", "" },
        { "a b", "a%20b" },
        { "k&v=1+2", "k%26v%3D1%2B2" },
        { "/path?q", "%2Fpath%3Fq" },
        { "100%", "100%25" },
        { "\xE9\x87\x91", "%E9%87%91" }, // UTF-8 of a CJK character
        { "snake_case-1.0~x", "snake_case-1.0~x" },
        { "*'()!", "%2A%27%28%29%21" },
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(UrlEncoding::escape(text), escaped) << text;
        EXPECT_EQ(UrlEncoding::unescape(escaped).value(), text) << escaped;
    }
    // A space becomes %20 here too, and the & inside a name is escaped, so bare & and = only
    // separate pairs.
    EXPECT_EQ(UrlEncoding::formEncode({ { "name", "Ann Lee" }, { "a&b", "=" } }), "name=Ann%20Lee&a%26b=%3D");
}

TEST(UrlEncoding, DecoderAcceptsEitherCaseKeepsPlusAndRejectsBrokenEscapes)
{
    EXPECT_EQ(UrlEncoding::unescape("%e9%87%91").value(), "\xE9\x87\x91");
    EXPECT_EQ(UrlEncoding::unescape("a+b").value(), "a+b");
    EXPECT_EQ(UrlEncoding::unescape("%00").value(), std::string(1, '\0'));
    // "%%41" fails because the first percent sign is followed by "%4", which is not two hex
    // digits.
    for (const char* broken : { "%", "%4", "abc%", "%G1", "%1G", "%%41", "x%2" })
        EXPECT_FALSE(UrlEncoding::unescape(broken)) << broken;
}

} // namespace
} // namespace tessaly
