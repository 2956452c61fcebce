#include "main/window_rules.hpp"

namespace tamvo::app {

double clamp_dimension(double value, double lo, double hi) {
  // Written so that a NaN ends at the minimum instead of passing through.
  if (!(value >= lo)) value = lo;
  if (value > hi) value = hi;
  return value;
}

WindowSize bounded_size(const SizeBounds& bounds, std::optional<double> width,
                        std::optional<double> height) {
  return {
      clamp_dimension(width.value_or(bounds.fallback.width), bounds.min.width, bounds.max.width),
      clamp_dimension(height.value_or(bounds.fallback.height), bounds.min.height,
                      bounds.max.height)};
}

std::string window_label(const std::optional<std::string>& label) {
  std::string kept;
  if (label) {
    for (const char c : *label) {
      if (kept.size() == kWindowLabelLimit) break;
      const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
      if (allowed) kept.push_back(c);
    }
  }
  if (kept.empty()) return std::string(kDefaultWindowLabel);
  return kept;
}

}  // namespace tamvo::app
