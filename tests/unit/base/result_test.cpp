/*
 * Checks both outcomes of Result and Status, using two small helpers that succeed or fail on
 * request.
 */
#include "shared-signin/src/base/result.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

tamvo::Result<std::unique_ptr<int>> make(bool good) {
  if (!good) return tamvo::fail("no value");
  return std::make_unique<int>(7);
}

tamvo::Status check(bool good) {
  if (!good) return tamvo::fail("refused");
  return {};
}

}  // namespace

TEST(Result, HoldsAMoveOnlyValueOrAnError) {
  auto good = make(true);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(**good, 7);
  // A unique_ptr can't be copied, so the value has to be moved out of the result.
  auto owned = std::move(good).value();
  EXPECT_EQ(*owned, 7);

  auto bad = make(false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "no value");

  EXPECT_TRUE(check(true).ok());
  EXPECT_EQ(check(false).error(), "refused");
}
