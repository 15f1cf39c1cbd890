/*
 * Tests the window placement arithmetic: display bounds in logical units, the choice of display
 * for a new window at the origin, physical size from a logical size, centring on a work area, and
 * the minimum track size at a given DPI. Each test runs a table of cases through one free function
 * and compares exact integers, so the direction of rounding is part of what is checked.
 */
#include "shell/window/geometry.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace shell::geometry {
namespace {

// logicalBounds divides each edge by the scale and rounds toward minus infinity: 767 / 1.25 =
// 613.6 gives 613, and -1 / 1.25 = -0.8 gives -1. A scale of 0 leaves the bounds unchanged.
TEST(Geometry, LogicalBoundsDivideEveryEdgeByTheScale) {
  const struct {
    Display display;
    Rect logical;
  } cases[] = {
      {{{0, 0, 1920, 1080}, {}, 1.0}, {0, 0, 1920, 1080}},
      {{{0, 0, 1920, 1080}, {}, 1.25}, {0, 0, 1536, 864}},
      {{{-1920, 0, 0, 1080}, {}, 1.5}, {-1280, 0, 0, 720}},
      {{{1920, -1, 3286, 767}, {}, 1.25}, {1536, -1, 2628, 613}},  // rounded down, also below 0
      {{{0, 0, 2496, 1664}, {}, 104 / 96.0}, {0, 0, 2304, 1536}},
      {{{0, 0, 800, 600}, {}, 0.0}, {0, 0, 800, 600}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.display.logicalBounds(), c.logical) << c.display.scale;
  }
}

// The window is the logical rectangle from (0,0) to (width,height). A display that overlaps it
// beats one that only touches it; otherwise the smallest gap wins, ties keep the earliest display,
// and an empty list yields 0. For example, right is 2400 - 1280 = 1120 away and below is 1000 -
// 860 = 140 away, so below wins.
TEST(Geometry, ChoosesTheDisplayNearestToTheWindowAtTheOrigin) {
  const Display primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.25};
  const Display left{{-1920, 0, 0, 1080}, {-1920, 0, 0, 1040}, 1.0};
  const Display right{{2400, 0, 4320, 1080}, {}, 1.0};
  const Display below{{0, 1000, 1920, 2080}, {}, 1.0};
  const Display farBelow{{0, 2000, 1920, 3080}, {}, 1.0};
  const Display overlapping{{1000, 0, 2920, 1080}, {}, 1.0};
  const struct {
    std::vector<Display> displays;
    std::size_t chosen;
  } cases[] = {
      {{primary}, 0},
      {{left, primary}, 1},  // touching the window's edge is not overlapping it
      {{right, primary}, 1},
      {{primary, overlapping}, 0},  // both overlap: the first wins
      {{overlapping, primary}, 0},
      {{right, below}, 1},  // 1120 to the right, 140 below
      {{farBelow, right}, 1},
      {{right, right}, 0},
      {{left, right}, 0},  // touching beats a gap
      {{}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseDisplay(c.displays, 1280, 860), c.chosen);
  }
  // Logical coordinates decide: at 200 % the display at 2400 physical starts at 1200.
  const Display scaled{{2400, 0, 6240, 2160}, {}, 2.0};
  // At scale 2.0 the display starts at 1200 logical. A 1280-wide window overlaps it, while a
  // 1000-wide window leaves a gap of 200, which loses to below's 140.
  EXPECT_EQ(chooseDisplay(std::vector<Display>{below, scaled}, 1280, 860), 1u);
  EXPECT_EQ(chooseDisplay(std::vector<Display>{below, scaled}, 1000, 860), 0u);  // 200 vs 140
}

// physicalSize multiplies each side by the scale and rounds down, for example 1280 * 110 / 96 =
// 1466.67 gives 1466. Yet a product that is exactly an integer stays that integer.
TEST(Geometry, PhysicalSizeRoundsDown) {
  const struct {
    double scale;
    Size physical;
  } cases[] = {
      {1.0, {1280, 860}},  {1.25, {1600, 1075}}, {1.5, {1920, 1290}},       {1.75, {2240, 1505}},
      {2.0, {2560, 1720}}, {1.1, {1408, 946}},   {110 / 96.0, {1466, 985}}, {0.8, {1024, 688}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(physicalSize({1280, 860}, c.scale), c.physical) << c.scale;
  }
  EXPECT_EQ(physicalSize({1281, 861}, 1.25), (Size{1601, 1076}));
  // 108 * 104 / 96 is 117 exactly, though the double product falls just short of it.
  EXPECT_EQ(physicalSize({108, 240}, 104 / 96.0), (Size{117, 260}));
  // With 98/96, the sides 240 and 480 give exactly 245 and 490.
  EXPECT_EQ(physicalSize({240, 480}, 98 / 96.0), (Size{245, 490}));
}

TEST(Geometry, CentresOnTheWorkAreaWithoutClamping) {
  const Rect workArea{0, 0, 1920, 1040};
  const struct {
    Rect window;
    Rect workArea;
    Point position;
  } cases[] = {
      {{0, 0, 1280, 860}, workArea, {320, 90}},
      {{500, 700, 1780, 1560}, workArea, {320, 90}},  // only the size counts
      // 125 %: 1600 x 1075 on a 1080-pixel display rises above the work area.
      {{0, 0, 1600, 1075}, workArea, {160, -17}},
      {{0, 0, 2000, 1200}, workArea, {-40, -80}},
      {{0, 0, 1281, 861}, {0, 0, 1921, 1041}, {320, 90}},  // halves round toward zero
      {{0, 0, 1280, 860}, {-1920, 0, 0, 1040}, {-1600, 90}},
      {{0, 0, 1280, 860}, {1920, 40, 3840, 1080}, {2240, 130}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(centre(c.window, c.workArea), c.position);
  }
}

// minimumTrackSize scales the DIP size by dpi / 96 and rounds down: 420 * 110 / 96 = 481.25 gives
// 481, and 560 * 110 / 96 = 641.67 gives 641.
TEST(Geometry, MinimumTrackSizeScalesWithDpi) {
  const struct {
    int dpi;
    Size minimum;
  } cases[] = {
      {96, {420, 560}},  {110, {481, 641}},  {120, {525, 700}},
      {144, {630, 840}}, {192, {840, 1120}}, {288, {1260, 1680}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(minimumTrackSize(420, 560, c.dpi), c.minimum) << c.dpi;
  }
}

// Each side below the DPI-scaled minimum is raised to it, and larger sides are left alone. At 144
// DPI the minimum is 630 x 840, so 600 x 800 becomes 630 x 840 and 630 x 840 stays unchanged.
TEST(Geometry, EnforceMinimumRaisesOnlyTheShortSides) {
  const Size minDip{420, 560};
  EXPECT_EQ(enforceMinimum({400, 900}, minDip, 96), (Size{420, 900}));
  EXPECT_EQ(enforceMinimum({900, 500}, minDip, 96), (Size{900, 560}));
  EXPECT_EQ(enforceMinimum({600, 800}, minDip, 144), (Size{630, 840}));
  EXPECT_EQ(enforceMinimum({0, 0}, minDip, 192), (Size{840, 1120}));
  EXPECT_EQ(enforceMinimum({1600, 1075}, minDip, 120), (Size{1600, 1075}));
  EXPECT_EQ(enforceMinimum({630, 840}, minDip, 144), (Size{630, 840}));
}

}  // namespace
}  // namespace shell::geometry
