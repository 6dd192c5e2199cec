// Suites for the check of case names: two whose parameters print as raw bytes or an address, and
// one whose parameter prints as itself.
#include <gtest/gtest.h>

namespace {

struct Unprintable {
    int level;
    int coins;
    const void* owner;
};

const int kAnchor = 7;

class RawBytes : public testing::TestWithParam<Unprintable> { };
TEST_P(RawBytes, Runs)
{
    SUCCEED();
}
INSTANTIATE_TEST_SUITE_P(Named, RawBytes, testing::Values(Unprintable { 1, 2, nullptr }));

class Address : public testing::TestWithParam<const int*> { };
TEST_P(Address, Runs)
{
    SUCCEED();
}
INSTANTIATE_TEST_SUITE_P(Named, Address, testing::Values(&kAnchor));

class Printable : public testing::TestWithParam<int> { };
TEST_P(Printable, Runs)
{
    SUCCEED();
}
INSTANTIATE_TEST_SUITE_P(Named, Printable, testing::Values(3));

} // namespace
