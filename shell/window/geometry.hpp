#pragma once
// Window geometry on displays of different scale: which display a new window is sized for, its
// physical size, centring and the minimum tracking size. Pure arithmetic, no Windows header.

#include <cstddef>
#include <span>

namespace shell::geometry {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Display {
  Rect bounds;         // physical pixels
  Rect workArea;       // physical pixels
  double scale = 1.0;  // 1.0, 1.25, 1.5 ...

  // Every edge divided by the display's own scale and rounded down. A scale that is not
  // positive counts as 1.
  Rect logicalBounds() const;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The display whose logical rectangle lies nearest to width x height at the origin. Displays
// that overlap it with some area are nearest of all; the others rank by the distance between
// the two rectangles, so one that only touches comes right after them. The first display wins a
// tie. An empty list gives 0: the caller has no display to size for then.
std::size_t chooseDisplay(std::span<const Display> displays, int width, int height);

// Each side scaled and rounded down (1280 x 860 at 1.25: 1600 x 1075), ignoring the
// floating-point noise of scales such as 104 / 96.
Size physicalSize(Size dips, double scale);

// Where `window` goes to be centred on `workArea`: integer halves that round toward zero, no
// clamping, so a window larger than the work area gets a negative offset.
Point centre(Rect window, Rect workArea);

// Each minimum times dpi / 96, integer division: 420 x 560 at 144 dpi is 630 x 840.
Size minimumTrackSize(int minWidthDip, int minHeightDip, int dpi);

// `physical` with a side below the minimum at `dpi` raised to it.
Size enforceMinimum(Size physical, Size minDip, int dpi);

}  // namespace shell::geometry
