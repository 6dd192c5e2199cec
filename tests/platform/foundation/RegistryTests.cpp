/*
 * Checks that a registry builds the subclass registered under a name, passing on create's
 * argument, and returns null for other names.
 */
#include "foundation/Registry.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {
struct Shape {
    virtual ~Shape() = default;
    virtual int sides() const = 0;
};
struct Triangle : Shape {
    explicit Triangle(int scale)
        : scale(scale)
    {
    }
    int sides() const override { return 3; }
    int scale;
};
} // namespace

TEST(Registry, CreatesOnlyRegisteredNames)
{
    Registry<Shape, int> registry;
    registry.add<Triangle>("Triangle");
    auto made = registry.create("Triangle", 4);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->sides(), 3);
    // The cast is valid because "Triangle" was registered with this very type.
    EXPECT_EQ(static_cast<Triangle*>(made.get())->scale, 4);
    EXPECT_EQ(registry.create("Square", 1), nullptr);
    EXPECT_EQ(registry.create("", 1), nullptr);
    EXPECT_FALSE(registry.contains("triangle")); // names are exact
}
