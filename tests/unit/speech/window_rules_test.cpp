#include "main/window_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tamvo::app {
namespace {

struct SizeCase {
  std::optional<double> width;
  std::optional<double> height;
  WindowSize expected;
};

void expect_sizes(const SizeBounds& bounds, std::initializer_list<SizeCase> cases) {
  for (const auto& c : cases) {
    const WindowSize got = bounded_size(bounds, c.width, c.height);
    EXPECT_EQ(got, c.expected) << c.width.value_or(-1) << " x " << c.height.value_or(-1) << " gave "
                               << got.width << " x " << got.height;
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(WindowSizes, ResizeBounds) {
  expect_sizes(kResizeBounds, {
                                  {100, 100, {320, 240}},
                                  {10000, 10000, {7680, 4320}},
                                  {std::nullopt, std::nullopt, {1280, 800}},
                                  {-5, 100.7, {320, 240}},
                                  {1000.5, 700.25, {1000.5, 700.25}},
                                  {320, 4320, {320, 4320}},
                                  {kInf, -kInf, {7680, 240}},
                                  {std::nan(""), 500, {320, 500}},
                              });
}

TEST(WindowSizes, NewWindowBounds) {
  expect_sizes(kNewWindowBounds, {
                                     {100, 100, {480, 360}},
                                     {10000, 10000, {7680, 4320}},
                                     {std::nullopt, std::nullopt, {1280, 800}},
                                     {400, std::nullopt, {480, 800}},
                                     {std::nullopt, 300, {1280, 360}},
                                 });
}

TEST(WindowLabels, KeepAsciiLettersDigitsDashAndUnderscore) {
  const std::string sixty(60, 'x');
  const struct {
    std::optional<std::string> label;
    std::string expected;
  } cases[] = {
      {std::nullopt, "tamvo-game"},
      {"", "tamvo-game"},
      {"!@#$ %^&*().,;:/", "tamvo-game"},
      {"تاموو", "tamvo-game"},
      {"main", "main"},
      {"tamvo-vandor-1", "tamvo-vandor-1"},
      {"my game: level_2 (hard)!", "mygamelevel_2hard"},
      {"Ärger-ß_9", "rger-_9"},
      {sixty, std::string(48, 'x')},
      // The limit counts kept characters, so dropped ones do not use it up.
      {std::string(100, '.') + sixty, std::string(48, 'x')},
      {"a.b" + std::string(50, 'c'), "ab" + std::string(46, 'c')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window_label(c.label), c.expected) << c.label.value_or("(none)");
  }
}

}  // namespace
}  // namespace tamvo::app
