// Sizes, labels and titles of the window commands. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamvo::app {

struct WindowSize {
  double width;
  double height;
  bool operator==(const WindowSize&) const = default;
};

struct SizeBounds {
  WindowSize fallback;  // when the page gives no number
  WindowSize min;
  WindowSize max;
};

// "size" of tamvo_window_ctl.
inline constexpr SizeBounds kResizeBounds{{1280, 800}, {320, 240}, {7680, 4320}};
// A new window of tamvo_open_window; its minimum is the main window's.
inline constexpr SizeBounds kNewWindowBounds{{1280, 800}, {480, 360}, {7680, 4320}};

inline constexpr std::string_view kDefaultWindowLabel = "tamvo-game";
inline constexpr std::size_t kWindowLabelLimit = 48;
// The maker's name in Persian script.
inline constexpr std::string_view kDefaultWindowTitle = "تاموو";

// Raised to `lo` first, then lowered to `hi`.
double clamp_dimension(double value, double lo, double hi);

WindowSize bounded_size(const SizeBounds& bounds, std::optional<double> width,
                        std::optional<double> height);

// The caller's label kept to ASCII letters, digits, '-' and '_', at most 48 of them;
// kDefaultWindowLabel when nothing is left.
std::string window_label(const std::optional<std::string>& label);

}  // namespace tamvo::app
