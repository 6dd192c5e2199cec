/*
 * Pins the request signature to a digest written out by hand, then checks that verification
 * accepts a query carrying that signature and refuses altered ones. Both tests start from the same
 * seven-parameter query, and the second signs it with compute before changing one thing per copy.
 */
#include "RequestSignature.h"

#include "foundation/Md5.h"

#include <gtest/gtest.h>

namespace tessaly::devserver {
namespace {

constexpr const char* kSalt = "test-salt";

QueryParameters clientQuery()
{
    // In the order the client writes them (sorted), with the two unsigned ones.
    return {
        { "apn_cert_type", "200" },
        { "device_id", "dev-1" },
        { "locale", "zh_cn/" },
        { "mb_sig_time", "1300000000" },
        { "mb_sig_user", "user-7" },
        { "sn_type", "iphone" },
        { "tz", "8" },
    };
}

TEST(RequestSignatureTests, SignsTheSortedPairsWithoutLocaleAndFlag)
{
    QueryParameters query = clientQuery();
    query.emplace_back("initialAMFRequest", "1");
    // The pairs run together as name=value with no separator, and the salt follows the last value
    // directly, so "tz=8" and the salt hash as "tz=8test-salt".
    const std::string expected
        = md5Hex("apn_cert_type=200device_id=dev-1mb_sig_time=1300000000mb_sig_user=user-7sn_type=iphonetz=8test-salt");
    EXPECT_EQ(RequestSignature::compute(query, kSalt), expected);

    // Order on the wire does not matter; names sort ignoring case.
    QueryParameters shuffled(query.rbegin(), query.rend());
    EXPECT_EQ(RequestSignature::compute(shuffled, kSalt), expected);
}

TEST(RequestSignatureTests, VerifiesOnlyTheExactSignature)
{
    QueryParameters query = clientQuery();
    // Computed before it is appended, so the signature does not cover itself; verify has to leave
    // mb_sig_nonce out when it recomputes.
    query.emplace_back("mb_sig_nonce", RequestSignature::compute(query, kSalt));
    EXPECT_TRUE(RequestSignature::verify(query, kSalt));
    EXPECT_FALSE(RequestSignature::verify(query, "other-salt"));

    QueryParameters changedLocale = query;
    // Indexes 2 here and 4 below are positions in clientQuery(); reordering that list would change
    // the wrong parameters.
    changedLocale[2].second = "zh_tw/";
    EXPECT_TRUE(RequestSignature::verify(changedLocale, kSalt)) << "the locale is not signed";

    QueryParameters changedUser = query;
    changedUser[4].second = "user-8";
    EXPECT_FALSE(RequestSignature::verify(changedUser, kSalt));

    // With no mb_sig_nonce at all, verify returns false rather than letting the query through.
    QueryParameters unsigned_ = clientQuery();
    EXPECT_FALSE(RequestSignature::verify(unsigned_, kSalt));

    // A repeated name could be read two ways: refused.
    QueryParameters repeated = query;
    repeated.emplace_back("TZ", "8");
    EXPECT_FALSE(RequestSignature::verify(repeated, kSalt));
}

} // namespace
} // namespace tessaly::devserver
