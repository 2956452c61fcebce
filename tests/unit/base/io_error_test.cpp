/*
 * Checks that an errno value becomes its description followed by the number in parentheses.
 */
#include "shared-signin/src/base/io_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

TEST(IoErrorText, CarriesTheDescriptionAndTheNumber) {
  EXPECT_EQ(tamvo::os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(tamvo::os_error_text(EACCES), "Permission denied (os error 13)");
}
