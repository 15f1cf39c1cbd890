/*
 * Converts between physical pixels and scaled units: logicalBounds divides a display's edges by
 * its scale, chooseDisplay ranks every display's logical rectangle against the requested size at
 * the origin, and the size helpers multiply by a scale or by dpi / 96. Both scale conversions
 * share one floor with a small tolerance, so a product just below an integer lands on that
 * integer.
 */
#include "shell/window/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace shell::geometry {
namespace {

// Scales come from dpi / 96 and are not exact in binary: 108 * (104 / 96.0) is 116.99999...
constexpr double kNoise = 1e-6;

// Floors after adding kNoise: 116.99999 gives 117, while 116.5 still gives 116.
int roundDown(double value) { return static_cast<int>(std::floor(value + kNoise)); }

std::int64_t gap(int lowA, int highA, int lowB, int highB) {
  // Distance between two intervals on one axis, zero when they overlap or touch: [0, 1280] against
  // [1300, 2600] gives 20. The 64-bit differences cannot overflow.
  return std::max<std::int64_t>({0, std::int64_t{lowB} - highA, std::int64_t{lowA} - highB});
}

}  // namespace

Rect Display::logicalBounds() const {
  const double s = scale > 0 ? scale : 1.0;
  return {roundDown(bounds.left / s), roundDown(bounds.top / s), roundDown(bounds.right / s),
          roundDown(bounds.bottom / s)};
}

std::size_t chooseDisplay(std::span<const Display> displays, int width, int height) {
  const Rect target{0, 0, width, height};
  std::size_t best = 0;
  std::int64_t bestRank = INT64_MAX;
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const Rect r = displays[i].logicalBounds();
    const bool overlaps = r.left < target.right && target.left < r.right && r.top < target.bottom &&
                          target.top < r.bottom;
    std::int64_t rank = 0;
    if (!overlaps) {
      const std::int64_t dx = gap(target.left, target.right, r.left, r.right);
      const std::int64_t dy = gap(target.top, target.bottom, r.top, r.bottom);
      // Overlap ranks 0, a display that only touches ranks 1, and one 20 logical units off to the
      // side ranks 401.
      rank = 1 + dx * dx + dy * dy;
    }
    if (rank < bestRank) best = i, bestRank = rank;
  }
  return best;
}

Size physicalSize(Size dips, double scale) {
  return {roundDown(dips.width * scale), roundDown(dips.height * scale)};
}

Point centre(Rect window, Rect workArea) {
  return {workArea.left + workArea.width() / 2 - window.width() / 2,
          workArea.top + workArea.height() / 2 - window.height() / 2};
}

Size minimumTrackSize(int minWidthDip, int minHeightDip, int dpi) {
  // The 64-bit product keeps a large minimum times dpi from overflowing before the division: 420
  // at 120 dpi is 50400 / 96 = 525.
  return {static_cast<int>(std::int64_t{minWidthDip} * dpi / 96),
          static_cast<int>(std::int64_t{minHeightDip} * dpi / 96)};
}

Size enforceMinimum(Size physical, Size minDip, int dpi) {
  const Size minimum = minimumTrackSize(minDip.width, minDip.height, dpi);
  return {std::max(physical.width, minimum.width), std::max(physical.height, minimum.height)};
}

}  // namespace shell::geometry
