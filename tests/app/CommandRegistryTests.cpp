/*
 * Checks that a command runs only if it is known, enabled and has an action, with lambdas that
 * capture locals by reference so that changing a local between calls changes the predicate's next
 * answer.
 */
#include "app/CommandRegistry.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

TEST(CommandRegistry, UnknownDisabledAndActionlessCommandsDoNotExecute) {
    CommandRegistry registry;
    int runs = 0;
    bool allowed = false;
    registry.AddCommand(
        1, L"Guarded", [&] { return allowed; }, [&] { ++runs; });
    registry.AddCommand(2, L"NoAction", nullptr, nullptr);

    EXPECT_FALSE(registry.IsEnabled(1037));
    EXPECT_FALSE(registry.Execute(1037));
    EXPECT_FALSE(registry.IsEnabled(1));
    EXPECT_FALSE(registry.Execute(1));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(registry.IsEnabled(2)); // no predicate: always enabled
    // Being enabled is not enough: Execute returns false when there is no action to run.
    EXPECT_FALSE(registry.Execute(2));

    allowed = true;
    EXPECT_TRUE(registry.Execute(1));
    EXPECT_EQ(runs, 1);
}

TEST(CommandRegistry, StandardPredicateAndReplacement) {
    CommandRegistry registry;
    bool saving = true;
    registry.SetStandardPredicate([&] { return !saving; });
    int first = 0, second = 0;
    // Added without a predicate of its own, so the standard one decides.
    registry.AddCommand(1035, L"FileExit", [&] { ++first; });
    EXPECT_FALSE(registry.Execute(1035));
    saving = false;
    EXPECT_TRUE(registry.Execute(1035));

    registry.AddCommand(1035, L"FileExit", [&] { ++second; });
    EXPECT_TRUE(registry.Execute(1035));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // Adding id 1035 again replaced its entry, so the count stays at one.
    EXPECT_EQ(registry.Count(), 1u);
    ASSERT_NE(registry.Find(1035), nullptr);
    EXPECT_EQ(registry.Find(1035)->name, L"FileExit");
}

} // namespace
} // namespace ztr
